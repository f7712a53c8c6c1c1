<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name></name>
    <message>
        <source>checkRequirements</source>
        <comment>ActionRecord</comment>
        <translation>checkRequirements</translation>
    </message>
    <message>
        <source>downloadFiles</source>
        <comment>ActionRecord</comment>
        <translation>downloadFiles</translation>
    </message>
    <message>
        <source>activateFiles</source>
        <comment>ActionRecord</comment>
        <translation>activateFiles</translation>
    </message>
    <message>
        <source>makeFilesPassive</source>
        <comment>ActionRecord</comment>
        <translation>makeFilesPassive</translation>
    </message>
    <message>
        <source>deleteFiles</source>
        <comment>ActionRecord</comment>
        <translation>deleteFiles</translation>
    </message>
    <message>
        <source>updateFileset</source>
        <comment>ActionRecord</comment>
        <translation>updateFileset</translation>
    </message>
    <message>
        <source>updateFilesetDependencies</source>
        <comment>ActionRecord</comment>
        <translation>updateFilesetDependencies</translation>
    </message>
</context>
<context>
    <name>CustomField</name>
    <message>
        <source>Field</source>
        <translation>Champ</translation>
    </message>
</context>
<context>
    <name>HX</name>
    <message>
        <source>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). filesize:%1. fileOffset:%2</source>
        <translation>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). taille du fichier :%1. décalage dans le fichier :%2</translation>
    </message>
</context>
<context>
    <name>HX::Catalog</name>
    <message>
        <source>Current Model Number: %1

Filesets in Inventory:

</source>
        <translation>Numéro de modèle actuel : %1

Filesets de l&apos;inventaire :

</translation>
    </message>
    <message>
        <source>Filesets not meeting requirements:

</source>
        <translation>Filesets ne remplissant pas les conditions requises :

</translation>
    </message>
    <message>
        <source>
Worklist:

</source>
        <translation>
Liste de travail :

</translation>
    </message>
    <message>
        <source>&lt;Fileset name still unknown&gt; ID:%1, revision ID:%2</source>
        <translation>&lt;Nom du fileset encore inconnu&gt; ID :%1, ID de révision :%2</translation>
    </message>
    <message>
        <source>Checking for new model version</source>
        <translation>Recherche d&apos;une nouvelle version du modèle</translation>
    </message>
    <message>
        <source>Check for new model in %1 seconds</source>
        <translation>Recherche d&apos;un nouveau modèle dans %1 secondes</translation>
    </message>
    <message>
        <source>Downloading User Manifest</source>
        <translation>Téléchargement du manifeste utilisateur</translation>
    </message>
    <message>
        <source>Downloading Smart Filter Manifests</source>
        <translation>Téléchargement des manifestes de filtres intelligents</translation>
    </message>
    <message>
        <source>Downloading Imaging Manifest</source>
        <translation>Téléchargement du manifeste d&apos;imagerie</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>En cours d&apos;exécution</translation>
    </message>
    <message>
        <source>This computer will be shut down once its data is erased</source>
        <translation>Cet ordinateur sera éteint une fois ses données effacées</translation>
    </message>
    <message>
        <source>Executing Remote Wipe</source>
        <translation>Exécution de l&apos;effacement à distance</translation>
    </message>
    <message>
        <source>Activating %1</source>
        <translation>Activation de %1</translation>
    </message>
    <message>
        <source>Activating fileset %1 of %2</source>
        <translation>Activation du fileset %1 sur %2</translation>
    </message>
    <message>
        <source>%1 could not be installed by the package manager</source>
        <translation>%1 n’a pas pu être installé par le gestionnaire de paquets</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>Vérification des fichiers...</translation>
    </message>
    <message>
        <source>Verifying Files...</source>
        <translation>Vérification de l’intégrité des fichiers...</translation>
    </message>
    <message>
        <source>Verifying %1 of %2 filesets</source>
        <translation>Vérification du fileset %1 sur %2</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>En cours...</translation>
    </message>
    <message>
        <source>Finished Verifying Files...</source>
        <translation>Vérification des fichiers terminée...</translation>
    </message>
    <message>
        <source>Downloading Fileset Container (%1)</source>
        <translation>Téléchargement du conteneur de fileset (%1)</translation>
    </message>
    <message>
        <source>Processing requirements of %1</source>
        <translation>Traitement des prérequis de %1</translation>
    </message>
    <message>
        <source>No space left on device...Cannot download new Filesets.</source>
        <translation>Plus d’espace sur l’appareil...Impossible de télécharger de nouveaux filesets.</translation>
    </message>
    <message>
        <source>Downloading fileset %1 of %2</source>
        <translation>Téléchargement du fileset %1 sur %2</translation>
    </message>
    <message>
        <source> Installation Successful</source>
        <translation> Installation réussie</translation>
    </message>
    <message>
        <source> Installation Failed</source>
        <translation> Échec de l’installation</translation>
    </message>
    <message>
        <source>Waiting for Dravik - %1</source>
        <translation>En attente de Dravik - %1</translation>
    </message>
    <message>
        <source>%1 (or one of its dependencies) not found on server</source>
        <translation>%1 (ou l&apos;une de ses dépendances) est introuvable sur le serveur</translation>
    </message>
    <message>
        <source>Your computer needs to restart to finish updating the Halvex client.</source>
        <translation>Votre ordinateur doit redémarrer pour terminer la mise à jour du client Halvex.</translation>
    </message>
    <message>
        <source>The update has been installed but cannot take effect until you restart.</source>
        <translation>La mise à jour a été installée mais ne prendra effet qu&apos;après un redémarrage.</translation>
    </message>
    <message>
        <source>Updating %1 to new version</source>
        <translation>Mise à jour de %1 vers la nouvelle version</translation>
    </message>
</context>
<context>
    <name>HX::FilesetContainer</name>
    <message>
        <source>Fileset </source>
        <translation>Fileset </translation>
    </message>
    <message>
        <source>revision </source>
        <translation>révision </translation>
    </message>
    <message>
        <source>Processing %1</source>
        <translation>Traitement de %1</translation>
    </message>
    <message>
        <source>Executing %1...</source>
        <translation>Exécution de %1...</translation>
    </message>
    <message>
        <source>Executing Files...</source>
        <translation>Exécution des fichiers...</translation>
    </message>
    <message>
        <source>Making %1 passive</source>
        <translation>Désactivation de %1</translation>
    </message>
    <message>
        <source>Deleting %1</source>
        <translation>Suppression de %1</translation>
    </message>
    <message>
        <source>Deleting empty folders of %1</source>
        <translation>Suppression des dossiers vides de %1</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>Vérification des fichiers...</translation>
    </message>
    <message>
        <source>Activating Files...</source>
        <translation>Activation des fichiers...</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>En cours...</translation>
    </message>
</context>
<context>
    <name>HX::MainController</name>
    <message>
        <source>Running...</source>
        <translation>En cours d&apos;exécution...</translation>
    </message>
    <message>
        <source>Client is archived.</source>
        <translation>Le client est archivé.</translation>
    </message>
    <message>
        <source>Blocked by local restriction</source>
        <translation>Bloqué par une restriction locale</translation>
    </message>
    <message>
        <source>Installing %1</source>
        <translation>Installation de %1</translation>
    </message>
    <message>
        <source>Connecting to HX Server...</source>
        <translation>Connexion à HX Server...</translation>
    </message>
</context>
<context>
    <name>HX::ServerConnection</name>
    <message>
        <source>Building list of files to download...</source>
        <translation>Création de la liste des fichiers à télécharger...</translation>
    </message>
    <message>
        <source>Downloading %1</source>
        <translation>Téléchargement de %1</translation>
    </message>
    <message>
        <source>Downloading subset for %1</source>
        <translation>Téléchargement d’une partie de %1</translation>
    </message>
    <message>
        <source>Sending download request to server...</source>
        <translation>Envoi de la demande de téléchargement au serveur...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Téléchargement...</translation>
    </message>
</context>
<context>
    <name>HXIFieldChoice</name>
    <message>
        <source>true</source>
        <translation>vrai</translation>
    </message>
    <message>
        <source>false</source>
        <translation>faux</translation>
    </message>
</context>
<context>
    <name>KioskServerController</name>
    <message>
        <source>Installing Software...</source>
        <translation>Installation du logiciel...</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>One of the parameters is invalid.</source>
        <translation>L&apos;un des paramètres n&apos;est pas valide.</translation>
    </message>
    <message>
        <source>Inventory server seems to be offline.</source>
        <translation>Le serveur d&apos;inventaire semble être hors ligne.</translation>
    </message>
    <message>
        <source>Restarting apache timed out.</source>
        <translation>Le redémarrage d&apos;apache a expiré.</translation>
    </message>
    <message>
        <source>Database Exception occurred.</source>
        <translation>Une exception de base de données s&apos;est produite.</translation>
    </message>
    <message>
        <source>The smart group cannot be deleted/modified because is managed by a deployment.</source>
        <translation>Le groupe intelligent ne peut pas être supprimé/modifié car il est géré par un déploiement.</translation>
    </message>
    <message>
        <source>Invalid Fileset container</source>
        <translation>Conteneur de fileset non valide</translation>
    </message>
    <message>
        <source>The group is not a smart group.</source>
        <translation>Le groupe n&apos;est pas un groupe intelligent.</translation>
    </message>
    <message>
        <source>Fileset is not complete.</source>
        <translation>Le fileset n&apos;est pas complet.</translation>
    </message>
    <message>
        <source>Item not found.</source>
        <translation>Élément introuvable.</translation>
    </message>
    <message>
        <source>The same item (or an item with the same name) already exists.</source>
        <translation>Le même élément (ou un élément portant le même nom) existe déjà.</translation>
    </message>
    <message>
        <source>One of the parameters of the request is wrong.</source>
        <translation>L&apos;un des paramètres de la requête est incorrect.</translation>
    </message>
    <message>
        <source>Invalid mobile association.</source>
        <translation>Association mobile non valide.</translation>
    </message>
    <message>
        <source>Unknown admin.</source>
        <translation>Administrateur inconnu.</translation>
    </message>
    <message>
        <source>Model update running.</source>
        <translation>Mise à jour du modèle en cours.</translation>
    </message>
    <message>
        <source>Not enough disk space.</source>
        <translation>Espace disque insuffisant.</translation>
    </message>
    <message>
        <source>Invalid CRC.</source>
        <translation>CRC non valide.</translation>
    </message>
    <message>
        <source>Revert model occurred.</source>
        <translation>Le modèle a été rétabli.</translation>
    </message>
    <message>
        <source>Lock or unlock command failed.</source>
        <translation>La commande de verrouillage ou de déverrouillage a échoué.</translation>
    </message>
    <message>
        <source>Permission denied.</source>
        <translation>Autorisation refusée.</translation>
    </message>
    <message>
        <source>Admin busy: action already in progress.</source>
        <translation>Administrateur occupé : action déjà en cours.</translation>
    </message>
    <message>
        <source>Unknown admin session</source>
        <translation>Session d&apos;administrateur inconnue</translation>
    </message>
    <message>
        <source>Illegal admin request.</source>
        <translation>Requête d&apos;administrateur non autorisée.</translation>
    </message>
    <message>
        <source>Internal error (%1).</source>
        <translation>Erreur interne (%1).</translation>
    </message>
    <message>
        <source>schedule LDAP extraction</source>
        <translation>planifier l&apos;extraction LDAP</translation>
    </message>
    <message>
        <source>set/remove wipe flag</source>
        <translation>définir/supprimer l&apos;indicateur d&apos;effacement</translation>
    </message>
    <message>
        <source>get iOS fileset report</source>
        <translation>obtenir le rapport de fileset iOS</translation>
    </message>
    <message>
        <source>schedule evaluation of smart groups after an auto enrollment</source>
        <translation>planifier l&apos;évaluation des groupes intelligents après une inscription automatique</translation>
    </message>
    <message>
        <source>get fileset report</source>
        <translation>obtenir le rapport de fileset</translation>
    </message>
    <message>
        <source>Failed CRC Validation</source>
        <translation>Échec de la validation CRC</translation>
    </message>
    <message>
        <source>Waiting for user to log out...</source>
        <translation>En attente de la déconnexion de l&apos;utilisateur...</translation>
    </message>
    <message>
        <source>Waiting for user to log in...</source>
        <translation>En attente de la connexion de l&apos;utilisateur...</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>Erreur réseau</translation>
    </message>
    <message>
        <source>Waiting for dravik...</source>
        <translation>En attente de Dravik...</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Inactif</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Téléchargement en cours</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Téléchargé</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Actif</translation>
    </message>
    <message>
        <source>Passive</source>
        <translation>Passif</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>Supprimé</translation>
    </message>
    <message>
        <source>Installed Successfully</source>
        <translation>Installé avec succès</translation>
    </message>
    <message>
        <source>Install failed</source>
        <translation>Échec de l&apos;installation</translation>
    </message>
    <message>
        <source>Disk Full!</source>
        <translation>Disque plein !</translation>
    </message>
    <message>
        <source>Installer running now</source>
        <translation>Programme d&apos;installation en cours d&apos;exécution</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Files were not found on the server</source>
        <translation>Les fichiers sont introuvables sur le serveur</translation>
    </message>
    <message>
        <source>Error while downloading from server</source>
        <translation>Erreur lors du téléchargement depuis le serveur</translation>
    </message>
    <message>
        <source>Associated</source>
        <translation>Associé</translation>
    </message>
    <message>
        <source>Dravik/Server Disk Full</source>
        <translation>Disque du Dravik/serveur plein</translation>
    </message>
    <message>
        <source>Installation cancelled by the user</source>
        <translation>Installation annulée par l&apos;utilisateur</translation>
    </message>
    <message>
        <source>Fileset install failed, a more recent version is installed</source>
        <translation>Échec de l&apos;installation du fileset, une version plus récente est installée</translation>
    </message>
    <message>
        <source>Uninstaller running now</source>
        <translation>Programme de désinstallation en cours d&apos;exécution</translation>
    </message>
    <message>
        <source>Uninstall failed</source>
        <translation>Échec de la désinstallation</translation>
    </message>
    <message>
        <source>Activating...</source>
        <translation>Activation...</translation>
    </message>
    <message>
        <source>Script execution failure</source>
        <translation>Échec de l&apos;exécution du script</translation>
    </message>
    <message>
        <source>Not installed: client is inventory only.</source>
        <translation>Non installé : le client est en mode inventaire uniquement.</translation>
    </message>
    <message>
        <source>In Conflict(s)</source>
        <translation>En conflit</translation>
    </message>
    <message>
        <source>Available in Kiosk</source>
        <translation>Disponible dans le Kiosk</translation>
    </message>
    <message>
        <source>Not available in Kiosk because a non Kiosk revision is installed</source>
        <translation>Non disponible dans le Kiosk car une révision hors Kiosk est installée</translation>
    </message>
    <message>
        <source>Halvex client is about to close.</source>
        <translation>Le client Halvex va se fermer.</translation>
    </message>
    <message>
        <source>Requirements Not Met: Winget</source>
        <translation>Conditions requises non remplies : Winget</translation>
    </message>
    <message>
        <source>Requirements Not Met: Script</source>
        <translation>Conditions requises non remplies : script</translation>
    </message>
    <message>
        <source>Requirements Not Met: Insufficient Memory</source>
        <translation>Conditions requises non remplies : mémoire insuffisante</translation>
    </message>
    <message>
        <source>Requirements Not Met: System Version</source>
        <translation>Conditions requises non remplies : version du système</translation>
    </message>
    <message>
        <source>Requirements Not Met: Architecture</source>
        <translation>Conditions requises non remplies : architecture</translation>
    </message>
    <message>
        <source>Waiting for higher priority Filesets...</source>
        <translation>En attente de filesets de priorité supérieure...</translation>
    </message>
    <message>
        <source>Mac App Store license fatal error</source>
        <translation>Erreur fatale de licence Mac App Store</translation>
    </message>
    <message>
        <source>Mac App Store license associated</source>
        <translation>Licence Mac App Store associée</translation>
    </message>
    <message>
        <source>Not Enough App Store VPP license</source>
        <translation>Licences VPP App Store insuffisantes</translation>
    </message>
    <message>
        <source>User needs to accept the invite to the organization with a valid iTunes account.</source>
        <translation>L&apos;utilisateur doit accepter l&apos;invitation de l&apos;organisation avec un compte iTunes valide.</translation>
    </message>
    <message>
        <source>No VPP license associated to this fileset</source>
        <translation>Aucune licence VPP associée à ce fileset</translation>
    </message>
    <message>
        <source>No VPP user for this application&apos;s VPP token associated to the device.</source>
        <translation>Aucun utilisateur VPP associé à l&apos;appareil pour le jeton VPP de cette application.</translation>
    </message>
    <message>
        <source>VPP user is retired.</source>
        <translation>L&apos;utilisateur VPP est retiré.</translation>
    </message>
    <message>
        <source>No VPP token associated to this fileset</source>
        <translation>Aucun jeton VPP associé à ce fileset</translation>
    </message>
    <message>
        <source>Installed via Mac App Store</source>
        <translation>Installé via le Mac App Store</translation>
    </message>
    <message>
        <source>Installing via Mac App Store (can take some time)</source>
        <translation>Installation via le Mac App Store (peut prendre un certain temps)</translation>
    </message>
    <message>
        <source>VPP License for asset can not be assigned to a device</source>
        <translation>La licence VPP de l&apos;élément ne peut pas être attribuée à un appareil</translation>
    </message>
    <message>
        <source>Application is not a VPP application.</source>
        <translation>L&apos;application n&apos;est pas une application VPP.</translation>
    </message>
    <message>
        <source>Apple MDM OS Update is not supported</source>
        <translation>La mise à jour du système via Apple MDM n&apos;est pas prise en charge</translation>
    </message>
    <message>
        <source>Preparing MDM OS Update scheduling</source>
        <translation>Préparation de la planification de la mise à jour du système via MDM</translation>
    </message>
    <message>
        <source>Download of dependency fileset failure</source>
        <translation>Échec du téléchargement d&apos;un fileset dépendant</translation>
    </message>
    <message>
        <source>Activation of dependency fileset failure</source>
        <translation>Échec de l&apos;activation d&apos;un fileset dépendant</translation>
    </message>
    <message>
        <source>Failed to make dependencies passive.</source>
        <translation>Impossible de rendre les dépendances passives.</translation>
    </message>
    <message>
        <source>Failed to delete dependencies.</source>
        <translation>Impossible de supprimer les dépendances.</translation>
    </message>
    <message>
        <source>Update of dependency fileset failure</source>
        <translation>Échec de la mise à jour d&apos;un fileset dépendant</translation>
    </message>
    <message>
        <source>Waiting for user to log out to install dependency...</source>
        <translation>En attente de la déconnexion de l&apos;utilisateur pour installer une dépendance...</translation>
    </message>
    <message>
        <source>Dependency fileset failed</source>
        <translation>Échec d&apos;un fileset dépendant</translation>
    </message>
    <message>
        <source>Dependency fileset has conflict(s)</source>
        <translation>Un fileset dépendant est en conflit</translation>
    </message>
    <message>
        <source>Superseded by another DDM Configuration of the same type</source>
        <translation>Remplacé par une autre configuration DDM du même type</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Ignoré</translation>
    </message>
    <message>
        <source>Requirements Not Met: Will Not Retry</source>
        <translation>Conditions requises non remplies : pas de nouvelle tentative</translation>
    </message>
    <message>
        <source>Excluded</source>
        <translation>Exclu</translation>
    </message>
    <message>
        <source>Remote Wipe Executed</source>
        <translation>Effacement à distance exécuté</translation>
    </message>
    <message>
        <source>Requirements Met</source>
        <translation>Conditions requises remplies</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>Installé</translation>
    </message>
    <message>
        <source>Handled via MDM</source>
        <translation>Géré via MDM</translation>
    </message>
    <message>
        <source>Profile installation failure</source>
        <translation>Échec de l&apos;installation du profil</translation>
    </message>
    <message>
        <source>Profiles cannot be managed via the profiles command since macOS 11</source>
        <translation>Les profils ne peuvent plus être gérés par la commande profiles depuis macOS 11</translation>
    </message>
    <message>
        <source>Profile is partially installed.</source>
        <translation>Le profil est partiellement installé.</translation>
    </message>
    <message>
        <source>Windows Profile requires an MDM device.</source>
        <translation>Un profil Windows nécessite un appareil MDM.</translation>
    </message>
    <message>
        <source>Application missing on the client.</source>
        <translation>Application absente du client.</translation>
    </message>
    <message>
        <source>Installed application is outdated.</source>
        <translation>L&apos;application installée est obsolète.</translation>
    </message>
    <message>
        <source>Software Update missing on the client.</source>
        <translation>Mise à jour logicielle absente du client.</translation>
    </message>
    <message>
        <source>Software Update is outdated.</source>
        <translation>La mise à jour logicielle est obsolète.</translation>
    </message>
    <message>
        <source>Policy applied: Application blocked</source>
        <translation>Stratégie appliquée : application bloquée</translation>
    </message>
    <message>
        <source>Policy applied at Google</source>
        <translation>Stratégie appliquée chez Google</translation>
    </message>
    <message>
        <source>Removal blocked at Google</source>
        <translation>Suppression bloquée chez Google</translation>
    </message>
    <message>
        <source>Policy removed at Google</source>
        <translation>Stratégie supprimée chez Google</translation>
    </message>
    <message>
        <source>Downloading: %1%</source>
        <translation>Téléchargement : %1 %</translation>
    </message>
    <message>
        <source>Installed via Kiosk</source>
        <translation>Installé via le Kiosk</translation>
    </message>
    <message>
        <source>Installed as dependency</source>
        <translation>Installé comme dépendance</translation>
    </message>
    <message>
        <source>Fileset Error</source>
        <translation>Erreur de fileset</translation>
    </message>
    <message>
        <source>B</source>
        <comment>bytes</comment>
        <translation>o</translation>
    </message>
    <message>
        <source>kB</source>
        <comment>kilobytes</comment>
        <translation>ko</translation>
    </message>
    <message>
        <source>MB</source>
        <comment>megabytes</comment>
        <translation>Mo</translation>
    </message>
    <message>
        <source>GB</source>
        <comment>gigabytes</comment>
        <translation>Go</translation>
    </message>
    <message>
        <source>TB</source>
        <comment>terabytes</comment>
        <translation>To</translation>
    </message>
    <message>
        <source>Hz</source>
        <comment>hertz</comment>
        <translation>Hz</translation>
    </message>
    <message>
        <source>kHz</source>
        <comment>kilohertz</comment>
        <translation>kHz</translation>
    </message>
    <message>
        <source>MHz</source>
        <comment>megahertz</comment>
        <translation>MHz</translation>
    </message>
    <message>
        <source>GHz</source>
        <comment>gigahertz</comment>
        <translation>GHz</translation>
    </message>
    <message>
        <source>THz</source>
        <comment>terahertz</comment>
        <translation>THz</translation>
    </message>
    <message>
        <source>macOS</source>
        <translation>macOS</translation>
    </message>
    <message>
        <source>macOS (Intel)</source>
        <translation>macOS (Intel)</translation>
    </message>
    <message>
        <source>macOS (PPC)</source>
        <translation>macOS (PPC)</translation>
    </message>
    <message>
        <source>macOS (Silicon)</source>
        <translation>macOS (Silicon)</translation>
    </message>
    <message>
        <source>Mac OS X 10.3 Panther (PPC)</source>
        <translation>Mac OS X 10.3 Panther (PPC)</translation>
    </message>
    <message>
        <source>Mac OS X 10.4 Tiger (PPC)</source>
        <translation>Mac OS X 10.4 Tiger (PPC)</translation>
    </message>
    <message>
        <source>Mac OS X 10.4 Tiger (Intel)</source>
        <translation>Mac OS X 10.4 Tiger (Intel)</translation>
    </message>
    <message>
        <source>Mac OS X 10.5 Leopard (PPC)</source>
        <translation>Mac OS X 10.5 Leopard (PPC)</translation>
    </message>
    <message>
        <source>Mac OS X 10.5 Leopard (Intel)</source>
        <translation>Mac OS X 10.5 Leopard (Intel)</translation>
    </message>
    <message>
        <source>Mac OS X 10.6 Snow Leopard</source>
        <translation>Mac OS X 10.6 Snow Leopard</translation>
    </message>
    <message>
        <source>Mac OS X 10.7 Lion</source>
        <translation>Mac OS X 10.7 Lion</translation>
    </message>
    <message>
        <source>Mac OS X 10.8 Mountain Lion</source>
        <translation>Mac OS X 10.8 Mountain Lion</translation>
    </message>
    <message>
        <source>Mac OS X 10.9 Mavericks</source>
        <translation>Mac OS X 10.9 Mavericks</translation>
    </message>
    <message>
        <source>Mac OS X 10.10 Yosemite</source>
        <translation>Mac OS X 10.10 Yosemite</translation>
    </message>
    <message>
        <source>Mac OS X 10.11 ElCapitan</source>
        <translation>Mac OS X 10.11 ElCapitan</translation>
    </message>
    <message>
        <source>macOS 10.12 Sierra</source>
        <translation>macOS 10.12 Sierra</translation>
    </message>
    <message>
        <source>macOS 10.13 High Sierra</source>
        <translation>macOS 10.13 High Sierra</translation>
    </message>
    <message>
        <source>macOS 10.14 Mojave</source>
        <translation>macOS 10.14 Mojave</translation>
    </message>
    <message>
        <source>macOS 10.15 Catalina</source>
        <translation>macOS 10.15 Catalina</translation>
    </message>
    <message>
        <source>macOS 11 Big Sur</source>
        <translation>macOS 11 Big Sur</translation>
    </message>
    <message>
        <source>macOS 12 Monterey</source>
        <translation>macOS 12 Monterey</translation>
    </message>
    <message>
        <source>macOS 13 Ventura</source>
        <translation>macOS 13 Ventura</translation>
    </message>
    <message>
        <source>macOS 14 Sonoma</source>
        <translation>macOS 14 Sonoma</translation>
    </message>
    <message>
        <source>macOS 15 Sequoia</source>
        <translation>macOS 15 Sequoia</translation>
    </message>
    <message>
        <source>macOS 26 Tahoe</source>
        <translation>macOS 26 Tahoe</translation>
    </message>
    <message>
        <source>macOS 27 Golden Gate</source>
        <translation>macOS 27 Golden Gate</translation>
    </message>
    <message>
        <source>Windows</source>
        <translation>Windows</translation>
    </message>
    <message>
        <source>Windows Dravik</source>
        <translation>Windows Dravik</translation>
    </message>
    <message>
        <source>Windows 2000</source>
        <translation>Windows 2000</translation>
    </message>
    <message>
        <source>Windows XP</source>
        <translation>Windows XP</translation>
    </message>
    <message>
        <source>Windows Vista</source>
        <translation>Windows Vista</translation>
    </message>
    <message>
        <source>Windows 7</source>
        <translation>Windows 7</translation>
    </message>
    <message>
        <source>Windows 8</source>
        <translation>Windows 8</translation>
    </message>
    <message>
        <source>Windows 8.1</source>
        <translation>Windows 8.1</translation>
    </message>
    <message>
        <source>Windows 10.0</source>
        <translation>Windows 10.0</translation>
    </message>
    <message>
        <source>Windows 11.0</source>
        <translation>Windows 11.0</translation>
    </message>
    <message>
        <source>Windows Server 2008 R2</source>
        <translation>Windows Server 2008 R2</translation>
    </message>
    <message>
        <source>Windows Server 2012</source>
        <translation>Windows Server 2012</translation>
    </message>
    <message>
        <source>Windows Server 2012 R2</source>
        <translation>Windows Server 2012 R2</translation>
    </message>
    <message>
        <source>Windows Server 2016</source>
        <translation>Windows Server 2016</translation>
    </message>
    <message>
        <source>Windows Server 2019</source>
        <translation>Windows Server 2019</translation>
    </message>
    <message>
        <source>Windows Server 2022</source>
        <translation>Windows Server 2022</translation>
    </message>
    <message>
        <source>Windows Server 2025</source>
        <translation>Windows Server 2025</translation>
    </message>
    <message>
        <source>Apple iOS</source>
        <translation>Apple iOS</translation>
    </message>
    <message>
        <source>Linux</source>
        <translation>Linux</translation>
    </message>
    <message>
        <source>Android</source>
        <translation>Android</translation>
    </message>
    <message>
        <source>ChromeOS</source>
        <translation>ChromeOS</translation>
    </message>
    <message>
        <source>Apple tvOS</source>
        <translation>Apple tvOS</translation>
    </message>
    <message>
        <source>Apple visionOS</source>
        <translation>Apple visionOS</translation>
    </message>
    <message>
        <source> (%1.%2)</source>
        <translation> (%1.%2)</translation>
    </message>
    <message>
        <source> (%1.%2.%3)</source>
        <translation> (%1.%2.%3)</translation>
    </message>
    <message>
        <source>Important system software is now being installed on your computer...</source>
        <translation>Des logiciels système importants sont en cours d&apos;installation sur votre ordinateur...</translation>
    </message>
    <message>
        <source>Do not shut down your computer.  It will automatically reboot when the installation is complete.</source>
        <translation>N&apos;éteignez pas votre ordinateur.  Il redémarrera automatiquement à la fin de l&apos;installation.</translation>
    </message>
    <message>
        <source>iOS Enterprise - </source>
        <translation>iOS Enterprise - </translation>
    </message>
    <message>
        <source>iOS Document - </source>
        <translation>Document iOS - </translation>
    </message>
    <message>
        <source>Winget - </source>
        <translation>Winget - </translation>
    </message>
    <message>
        <source>Initial Revision</source>
        <translation>Révision initiale</translation>
    </message>
    <message>
        <source>days</source>
        <translation>jours</translation>
    </message>
    <message>
        <source>hours</source>
        <translation>heures</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>minutes</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>secondes</translation>
    </message>
    <message>
        <source>ERROR: Body MUST contain the text &apos;%1&apos;.</source>
        <translation>ERREUR : le corps DOIT contenir le texte &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>WARNING: Subject can contain the text &apos;%1&apos;.</source>
        <translation>AVERTISSEMENT : l&apos;objet peut contenir le texte &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>WARNING: Body can contain the text &apos;%1&apos;.</source>
        <translation>AVERTISSEMENT : le corps peut contenir le texte &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Nom d&apos;utilisateur</translation>
    </message>
    <message>
        <source>EMail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>First Name</source>
        <translation>Prénom</translation>
    </message>
    <message>
        <source>Last Name</source>
        <translation>Nom de famille</translation>
    </message>
    <message>
        <source>Full Name</source>
        <translation>Nom complet</translation>
    </message>
    <message>
        <source>Text Literal</source>
        <translation>Texte littéral</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>Adresse IP</translation>
    </message>
    <message>
        <source>LDAP Spec</source>
        <translation>Spécification LDAP</translation>
    </message>
    <message>
        <source>LDAP Spec NonRec</source>
        <translation>Spécification LDAP non récursive</translation>
    </message>
    <message>
        <source>Text Replacement ID</source>
        <translation>ID de remplacement de texte</translation>
    </message>
    <message>
        <source>Query</source>
        <translation>Requête</translation>
    </message>
    <message>
        <source>iPad</source>
        <comment>IOSDeviceTypeField</comment>
        <translation>iPad</translation>
    </message>
    <message>
        <source>iPod</source>
        <comment>IOSDeviceTypeField</comment>
        <translation>iPod</translation>
    </message>
    <message>
        <source>iPhone</source>
        <comment>IOSDeviceTypeField</comment>
        <translation>iPhone</translation>
    </message>
    <message>
        <source>Any iOS Device</source>
        <comment>IOSDeviceTypeField</comment>
        <translation>Tout appareil iOS</translation>
    </message>
    <message>
        <source>Requirement Scripts</source>
        <translation>Scripts de prérequis</translation>
    </message>
    <message>
        <source>Preflight Scripts</source>
        <translation>Scripts préalables</translation>
    </message>
    <message>
        <source>Activation Scripts</source>
        <translation>Scripts d&apos;activation</translation>
    </message>
    <message>
        <source>Postflight Scripts</source>
        <translation>Scripts postérieurs</translation>
    </message>
    <message>
        <source>Verification Scripts</source>
        <translation>Scripts de vérification</translation>
    </message>
    <message>
        <source>Pre-Uninstallation Scripts</source>
        <translation>Scripts de pré-désinstallation</translation>
    </message>
    <message>
        <source>Post-Uninstallation Scripts</source>
        <translation>Scripts de post-désinstallation</translation>
    </message>
    <message>
        <source>Package Installer Script</source>
        <translation>Script du programme d&apos;installation de paquets</translation>
    </message>
    <message>
        <source>Unnamed</source>
        <translation>Sans nom</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Réussite</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>Échec</translation>
    </message>
    <message>
        <source>Conversion Error</source>
        <translation>Erreur de conversion</translation>
    </message>
    <message>
        <source>Value Not Acceptable</source>
        <translation>Valeur non acceptable</translation>
    </message>
    <message>
        <source>Attribute Does Not Exist In LDAP Schema</source>
        <translation>L'attribut n'existe pas dans le schéma LDAP</translation>
    </message>
    <message>
        <source>Matching LDAP User Not Found</source>
        <translation>Aucun utilisateur LDAP correspondant trouvé</translation>
    </message>
    <message>
        <source>An Expected LDAP Computer &apos;%1&apos; Was Not Found For This Client</source>
        <translation>L'ordinateur LDAP attendu '%1' est introuvable pour ce client</translation>
    </message>
</context>
<context>
    <name>QueryExecutor</name>
    <message>
        <source>Error while executing query: %1
%2</source>
        <translation>Erreur lors de l&apos;exécution de la requête : %1
%2</translation>
    </message>
    <message>
        <source>Error while getting report : %1
%2</source>
        <translation>Erreur lors de l&apos;obtention du rapport : %1
%2</translation>
    </message>
    <message>
        <source>Error while executing report: invalid report %1</source>
        <translation>Erreur lors de l&apos;exécution du rapport : rapport non valide %1</translation>
    </message>
</context>
<context>
    <name>RuleModel</name>
    <message>
        <source>Expression</source>
        <translation>Expression</translation>
    </message>
</context>
<context>
    <name>ZipArchiver</name>
    <message>
        <source>unknown libarchive error</source>
        <translation>erreur libarchive inconnue</translation>
    </message>
    <message>
        <source>Failed to read %1: %2</source>
        <translation>Impossible de lire %1 : %2</translation>
    </message>
    <message>
        <source>Refusing to extract %1 outside of %2</source>
        <translation>Refus d’extraire %1 en dehors de %2</translation>
    </message>
    <message>
        <source>Failed to create directory %1</source>
        <translation>Impossible de créer le dossier %1</translation>
    </message>
    <message>
        <source>Failed to extract file %1: %2</source>
        <translation>Impossible d’extraire le fichier %1 : %2</translation>
    </message>
    <message>
        <source>Failed to write file data for %1: %2</source>
        <translation>Impossible d’écrire les données du fichier %1 : %2</translation>
    </message>
    <message>
        <source>Failed to add %1 to the zip file: %2</source>
        <translation>Impossible d’ajouter %1 au fichier zip : %2</translation>
    </message>
    <message>
        <source>not a file, folder or link</source>
        <translation>ni un fichier, ni un dossier, ni un lien</translation>
    </message>
</context>
</TS>
