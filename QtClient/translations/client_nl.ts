<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl">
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
        <translation>Veld</translation>
    </message>
</context>
<context>
    <name>HX</name>
    <message>
        <source>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). filesize:%1. fileOffset:%2</source>
        <translation>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). bestandsgrootte:%1. bestandsoffset:%2</translation>
    </message>
</context>
<context>
    <name>HX::Catalog</name>
    <message>
        <source>Current Model Number: %1

Filesets in Inventory:

</source>
        <translation>Huidig modelnummer: %1

Filesets in inventaris:

</translation>
    </message>
    <message>
        <source>Filesets not meeting requirements:

</source>
        <translation>Filesets die niet aan de vereisten voldoen:

</translation>
    </message>
    <message>
        <source>
Worklist:

</source>
        <translation>
Werklijst:

</translation>
    </message>
    <message>
        <source>&lt;Fileset name still unknown&gt; ID:%1, revision ID:%2</source>
        <translation>&lt;Filesetnaam nog onbekend&gt; ID:%1, revisie-ID:%2</translation>
    </message>
    <message>
        <source>Checking for new model version</source>
        <translation>Controleren op nieuwe modelversie</translation>
    </message>
    <message>
        <source>Check for new model in %1 seconds</source>
        <translation>Controle op nieuw model over %1 seconden</translation>
    </message>
    <message>
        <source>Downloading User Manifest</source>
        <translation>Gebruikersmanifest downloaden</translation>
    </message>
    <message>
        <source>Downloading Smart Filter Manifests</source>
        <translation>Smartfiltermanifesten downloaden</translation>
    </message>
    <message>
        <source>Downloading Imaging Manifest</source>
        <translation>Imagingmanifest downloaden</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Actief</translation>
    </message>
    <message>
        <source>This computer will be shut down once its data is erased</source>
        <translation>Deze computer wordt uitgeschakeld zodra de gegevens zijn gewist</translation>
    </message>
    <message>
        <source>Executing Remote Wipe</source>
        <translation>Wissen op afstand wordt uitgevoerd</translation>
    </message>
    <message>
        <source>Activating %1</source>
        <translation>%1 wordt geactiveerd</translation>
    </message>
    <message>
        <source>Activating fileset %1 of %2</source>
        <translation>Fileset %1 van %2 wordt geactiveerd</translation>
    </message>
    <message>
        <source>%1 could not be installed by the package manager</source>
        <translation>%1 kon niet door de pakketbeheerder worden geïnstalleerd</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>Bestanden controleren...</translation>
    </message>
    <message>
        <source>Verifying Files...</source>
        <translation>Bestanden worden geverifieerd...</translation>
    </message>
    <message>
        <source>Verifying %1 of %2 filesets</source>
        <translation>Fileset %1 van %2 wordt geverifieerd</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>Actief...</translation>
    </message>
    <message>
        <source>Finished Verifying Files...</source>
        <translation>Verificatie van bestanden voltooid...</translation>
    </message>
    <message>
        <source>Downloading Fileset Container (%1)</source>
        <translation>Fileset-container wordt gedownload (%1)</translation>
    </message>
    <message>
        <source>Processing requirements of %1</source>
        <translation>Vereisten van %1 worden verwerkt</translation>
    </message>
    <message>
        <source>No space left on device...Cannot download new Filesets.</source>
        <translation>Geen ruimte meer op het apparaat...Nieuwe filesets kunnen niet worden gedownload.</translation>
    </message>
    <message>
        <source>Downloading fileset %1 of %2</source>
        <translation>Fileset %1 van %2 wordt gedownload</translation>
    </message>
    <message>
        <source> Installation Successful</source>
        <translation> Installatie geslaagd</translation>
    </message>
    <message>
        <source> Installation Failed</source>
        <translation> Installatie mislukt</translation>
    </message>
    <message>
        <source>Waiting for Dravik - %1</source>
        <translation>Wachten op Dravik - %1</translation>
    </message>
    <message>
        <source>%1 (or one of its dependencies) not found on server</source>
        <translation>%1 (of een van de afhankelijkheden) is niet gevonden op de server</translation>
    </message>
    <message>
        <source>Your computer needs to restart to finish updating the Halvex client.</source>
        <translation>Uw computer moet opnieuw worden opgestart om het bijwerken van de Halvex-client te voltooien.</translation>
    </message>
    <message>
        <source>The update has been installed but cannot take effect until you restart.</source>
        <translation>De update is geïnstalleerd, maar wordt pas actief nadat u opnieuw opstart.</translation>
    </message>
    <message>
        <source>Updating %1 to new version</source>
        <translation>%1 wordt bijgewerkt naar de nieuwe versie</translation>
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
        <translation>revisie </translation>
    </message>
    <message>
        <source>Processing %1</source>
        <translation>%1 wordt verwerkt</translation>
    </message>
    <message>
        <source>Executing %1...</source>
        <translation>%1 wordt uitgevoerd...</translation>
    </message>
    <message>
        <source>Executing Files...</source>
        <translation>Bestanden worden uitgevoerd...</translation>
    </message>
    <message>
        <source>Making %1 passive</source>
        <translation>%1 wordt passief gemaakt</translation>
    </message>
    <message>
        <source>Deleting %1</source>
        <translation>%1 wordt verwijderd</translation>
    </message>
    <message>
        <source>Deleting empty folders of %1</source>
        <translation>Lege mappen van %1 worden verwijderd</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>Bestanden controleren...</translation>
    </message>
    <message>
        <source>Activating Files...</source>
        <translation>Bestanden activeren...</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>Bezig...</translation>
    </message>
</context>
<context>
    <name>HX::MainController</name>
    <message>
        <source>Running...</source>
        <translation>Actief...</translation>
    </message>
    <message>
        <source>Client is archived.</source>
        <translation>De client is gearchiveerd.</translation>
    </message>
    <message>
        <source>Blocked by local restriction</source>
        <translation>Geblokkeerd door een lokale beperking</translation>
    </message>
    <message>
        <source>Installing %1</source>
        <translation>%1 wordt geïnstalleerd</translation>
    </message>
    <message>
        <source>Connecting to HX Server...</source>
        <translation>Verbinding maken met HX Server...</translation>
    </message>
</context>
<context>
    <name>HX::ServerConnection</name>
    <message>
        <source>Building list of files to download...</source>
        <translation>Lijst met te downloaden bestanden wordt gemaakt...</translation>
    </message>
    <message>
        <source>Downloading %1</source>
        <translation>%1 wordt gedownload</translation>
    </message>
    <message>
        <source>Downloading subset for %1</source>
        <translation>Deel van %1 wordt gedownload</translation>
    </message>
    <message>
        <source>Sending download request to server...</source>
        <translation>Downloadverzoek wordt naar de server verzonden...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Bezig met downloaden...</translation>
    </message>
</context>
<context>
    <name>HXIFieldChoice</name>
    <message>
        <source>true</source>
        <translation>waar</translation>
    </message>
    <message>
        <source>false</source>
        <translation>onwaar</translation>
    </message>
</context>
<context>
    <name>KioskServerController</name>
    <message>
        <source>Installing Software...</source>
        <translation>Software wordt geïnstalleerd...</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>One of the parameters is invalid.</source>
        <translation>Een van de parameters is ongeldig.</translation>
    </message>
    <message>
        <source>Inventory server seems to be offline.</source>
        <translation>De inventarisserver lijkt offline te zijn.</translation>
    </message>
    <message>
        <source>Restarting apache timed out.</source>
        <translation>Het herstarten van apache duurde te lang.</translation>
    </message>
    <message>
        <source>Database Exception occurred.</source>
        <translation>Er is een database-uitzondering opgetreden.</translation>
    </message>
    <message>
        <source>The smart group cannot be deleted/modified because is managed by a deployment.</source>
        <translation>De slimme groep kan niet worden verwijderd/gewijzigd omdat deze door een implementatie wordt beheerd.</translation>
    </message>
    <message>
        <source>Invalid Fileset container</source>
        <translation>Ongeldige fileset-container</translation>
    </message>
    <message>
        <source>The group is not a smart group.</source>
        <translation>De groep is geen slimme groep.</translation>
    </message>
    <message>
        <source>Fileset is not complete.</source>
        <translation>De fileset is niet volledig.</translation>
    </message>
    <message>
        <source>Item not found.</source>
        <translation>Item niet gevonden.</translation>
    </message>
    <message>
        <source>The same item (or an item with the same name) already exists.</source>
        <translation>Hetzelfde item (of een item met dezelfde naam) bestaat al.</translation>
    </message>
    <message>
        <source>One of the parameters of the request is wrong.</source>
        <translation>Een van de parameters van het verzoek is onjuist.</translation>
    </message>
    <message>
        <source>Invalid mobile association.</source>
        <translation>Ongeldige mobiele koppeling.</translation>
    </message>
    <message>
        <source>Unknown admin.</source>
        <translation>Onbekende beheerder.</translation>
    </message>
    <message>
        <source>Model update running.</source>
        <translation>Modelupdate wordt uitgevoerd.</translation>
    </message>
    <message>
        <source>Not enough disk space.</source>
        <translation>Onvoldoende schijfruimte.</translation>
    </message>
    <message>
        <source>Invalid CRC.</source>
        <translation>Ongeldige CRC.</translation>
    </message>
    <message>
        <source>Revert model occurred.</source>
        <translation>Het model is teruggezet.</translation>
    </message>
    <message>
        <source>Lock or unlock command failed.</source>
        <translation>Vergrendel- of ontgrendelopdracht mislukt.</translation>
    </message>
    <message>
        <source>Permission denied.</source>
        <translation>Toegang geweigerd.</translation>
    </message>
    <message>
        <source>Admin busy: action already in progress.</source>
        <translation>Beheerder bezet: actie is al bezig.</translation>
    </message>
    <message>
        <source>Unknown admin session</source>
        <translation>Onbekende beheerderssessie</translation>
    </message>
    <message>
        <source>Illegal admin request.</source>
        <translation>Ongeoorloofd beheerdersverzoek.</translation>
    </message>
    <message>
        <source>Internal error (%1).</source>
        <translation>Interne fout (%1).</translation>
    </message>
    <message>
        <source>schedule LDAP extraction</source>
        <translation>LDAP-extractie plannen</translation>
    </message>
    <message>
        <source>set/remove wipe flag</source>
        <translation>wisvlag instellen/verwijderen</translation>
    </message>
    <message>
        <source>get iOS fileset report</source>
        <translation>iOS-filesetrapport ophalen</translation>
    </message>
    <message>
        <source>schedule evaluation of smart groups after an auto enrollment</source>
        <translation>evaluatie van slimme groepen na een automatische inschrijving plannen</translation>
    </message>
    <message>
        <source>get fileset report</source>
        <translation>filesetrapport ophalen</translation>
    </message>
    <message>
        <source>Failed CRC Validation</source>
        <translation>CRC-validatie mislukt</translation>
    </message>
    <message>
        <source>Waiting for user to log out...</source>
        <translation>Wachten tot de gebruiker zich afmeldt...</translation>
    </message>
    <message>
        <source>Waiting for user to log in...</source>
        <translation>Wachten tot de gebruiker zich aanmeldt...</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>Netwerkfout</translation>
    </message>
    <message>
        <source>Waiting for dravik...</source>
        <translation>Wachten op Dravik...</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Inactief</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Bezig met downloaden</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Gedownload</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Actief</translation>
    </message>
    <message>
        <source>Passive</source>
        <translation>Passief</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>Verwijderd</translation>
    </message>
    <message>
        <source>Installed Successfully</source>
        <translation>Installatie geslaagd</translation>
    </message>
    <message>
        <source>Install failed</source>
        <translation>Installatie mislukt</translation>
    </message>
    <message>
        <source>Disk Full!</source>
        <translation>Schijf vol!</translation>
    </message>
    <message>
        <source>Installer running now</source>
        <translation>Installatieprogramma wordt uitgevoerd</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fout</translation>
    </message>
    <message>
        <source>Files were not found on the server</source>
        <translation>Bestanden zijn niet gevonden op de server</translation>
    </message>
    <message>
        <source>Error while downloading from server</source>
        <translation>Fout bij het downloaden van de server</translation>
    </message>
    <message>
        <source>Associated</source>
        <translation>Gekoppeld</translation>
    </message>
    <message>
        <source>Dravik/Server Disk Full</source>
        <translation>Schijf van Dravik/server vol</translation>
    </message>
    <message>
        <source>Installation cancelled by the user</source>
        <translation>Installatie geannuleerd door de gebruiker</translation>
    </message>
    <message>
        <source>Fileset install failed, a more recent version is installed</source>
        <translation>Installatie van fileset mislukt, er is een recentere versie geïnstalleerd</translation>
    </message>
    <message>
        <source>Uninstaller running now</source>
        <translation>Verwijderprogramma wordt uitgevoerd</translation>
    </message>
    <message>
        <source>Uninstall failed</source>
        <translation>Verwijderen mislukt</translation>
    </message>
    <message>
        <source>Activating...</source>
        <translation>Bezig met activeren...</translation>
    </message>
    <message>
        <source>Script execution failure</source>
        <translation>Fout bij het uitvoeren van het script</translation>
    </message>
    <message>
        <source>Not installed: client is inventory only.</source>
        <translation>Niet geïnstalleerd: client is alleen voor inventarisatie.</translation>
    </message>
    <message>
        <source>In Conflict(s)</source>
        <translation>In conflict</translation>
    </message>
    <message>
        <source>Available in Kiosk</source>
        <translation>Beschikbaar in Kiosk</translation>
    </message>
    <message>
        <source>Not available in Kiosk because a non Kiosk revision is installed</source>
        <translation>Niet beschikbaar in Kiosk omdat er een revisie buiten Kiosk is geïnstalleerd</translation>
    </message>
    <message>
        <source>Halvex client is about to close.</source>
        <translation>De Halvex-client wordt zo afgesloten.</translation>
    </message>
    <message>
        <source>Requirements Not Met: Winget</source>
        <translation>Niet voldaan aan vereisten: Winget</translation>
    </message>
    <message>
        <source>Requirements Not Met: Script</source>
        <translation>Niet voldaan aan vereisten: script</translation>
    </message>
    <message>
        <source>Requirements Not Met: Insufficient Memory</source>
        <translation>Niet voldaan aan vereisten: onvoldoende geheugen</translation>
    </message>
    <message>
        <source>Requirements Not Met: System Version</source>
        <translation>Niet voldaan aan vereisten: systeemversie</translation>
    </message>
    <message>
        <source>Requirements Not Met: Architecture</source>
        <translation>Niet voldaan aan vereisten: architectuur</translation>
    </message>
    <message>
        <source>Waiting for higher priority Filesets...</source>
        <translation>Wachten op filesets met een hogere prioriteit...</translation>
    </message>
    <message>
        <source>Mac App Store license fatal error</source>
        <translation>Fatale fout in Mac App Store-licentie</translation>
    </message>
    <message>
        <source>Mac App Store license associated</source>
        <translation>Mac App Store-licentie gekoppeld</translation>
    </message>
    <message>
        <source>Not Enough App Store VPP license</source>
        <translation>Onvoldoende App Store VPP-licenties</translation>
    </message>
    <message>
        <source>User needs to accept the invite to the organization with a valid iTunes account.</source>
        <translation>De gebruiker moet de uitnodiging van de organisatie accepteren met een geldig iTunes-account.</translation>
    </message>
    <message>
        <source>No VPP license associated to this fileset</source>
        <translation>Geen VPP-licentie gekoppeld aan deze fileset</translation>
    </message>
    <message>
        <source>No VPP user for this application&apos;s VPP token associated to the device.</source>
        <translation>Geen VPP-gebruiker voor het VPP-token van deze app gekoppeld aan het apparaat.</translation>
    </message>
    <message>
        <source>VPP user is retired.</source>
        <translation>VPP-gebruiker is buiten gebruik gesteld.</translation>
    </message>
    <message>
        <source>No VPP token associated to this fileset</source>
        <translation>Geen VPP-token gekoppeld aan deze fileset</translation>
    </message>
    <message>
        <source>Installed via Mac App Store</source>
        <translation>Geïnstalleerd via de Mac App Store</translation>
    </message>
    <message>
        <source>Installing via Mac App Store (can take some time)</source>
        <translation>Bezig met installeren via de Mac App Store (kan even duren)</translation>
    </message>
    <message>
        <source>VPP License for asset can not be assigned to a device</source>
        <translation>VPP-licentie voor het item kan niet aan een apparaat worden toegewezen</translation>
    </message>
    <message>
        <source>Application is not a VPP application.</source>
        <translation>De applicatie is geen VPP-applicatie.</translation>
    </message>
    <message>
        <source>Apple MDM OS Update is not supported</source>
        <translation>Apple MDM-systeemupdate wordt niet ondersteund</translation>
    </message>
    <message>
        <source>Preparing MDM OS Update scheduling</source>
        <translation>Planning van MDM-systeemupdate wordt voorbereid</translation>
    </message>
    <message>
        <source>Download of dependency fileset failure</source>
        <translation>Downloaden van afhankelijke fileset mislukt</translation>
    </message>
    <message>
        <source>Activation of dependency fileset failure</source>
        <translation>Activeren van afhankelijke fileset mislukt</translation>
    </message>
    <message>
        <source>Failed to make dependencies passive.</source>
        <translation>Kan afhankelijkheden niet passief maken.</translation>
    </message>
    <message>
        <source>Failed to delete dependencies.</source>
        <translation>Kan afhankelijkheden niet verwijderen.</translation>
    </message>
    <message>
        <source>Update of dependency fileset failure</source>
        <translation>Bijwerken van afhankelijke fileset mislukt</translation>
    </message>
    <message>
        <source>Waiting for user to log out to install dependency...</source>
        <translation>Wachten tot de gebruiker zich afmeldt om een afhankelijkheid te installeren...</translation>
    </message>
    <message>
        <source>Dependency fileset failed</source>
        <translation>Afhankelijke fileset mislukt</translation>
    </message>
    <message>
        <source>Dependency fileset has conflict(s)</source>
        <translation>Afhankelijke fileset heeft conflicten</translation>
    </message>
    <message>
        <source>Superseded by another DDM Configuration of the same type</source>
        <translation>Vervangen door een andere DDM-configuratie van hetzelfde type</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Overgeslagen</translation>
    </message>
    <message>
        <source>Requirements Not Met: Will Not Retry</source>
        <translation>Niet voldaan aan vereisten: wordt niet opnieuw geprobeerd</translation>
    </message>
    <message>
        <source>Excluded</source>
        <translation>Uitgesloten</translation>
    </message>
    <message>
        <source>Remote Wipe Executed</source>
        <translation>Wissen op afstand uitgevoerd</translation>
    </message>
    <message>
        <source>Requirements Met</source>
        <translation>Voldaan aan vereisten</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>Geïnstalleerd</translation>
    </message>
    <message>
        <source>Handled via MDM</source>
        <translation>Afgehandeld via MDM</translation>
    </message>
    <message>
        <source>Profile installation failure</source>
        <translation>Installatie van profiel mislukt</translation>
    </message>
    <message>
        <source>Profiles cannot be managed via the profiles command since macOS 11</source>
        <translation>Profielen kunnen sinds macOS 11 niet meer met de opdracht profiles worden beheerd</translation>
    </message>
    <message>
        <source>Profile is partially installed.</source>
        <translation>Het profiel is gedeeltelijk geïnstalleerd.</translation>
    </message>
    <message>
        <source>Windows Profile requires an MDM device.</source>
        <translation>Een Windows-profiel vereist een MDM-apparaat.</translation>
    </message>
    <message>
        <source>Application missing on the client.</source>
        <translation>Applicatie ontbreekt op de client.</translation>
    </message>
    <message>
        <source>Installed application is outdated.</source>
        <translation>Geïnstalleerde applicatie is verouderd.</translation>
    </message>
    <message>
        <source>Software Update missing on the client.</source>
        <translation>Software-update ontbreekt op de client.</translation>
    </message>
    <message>
        <source>Software Update is outdated.</source>
        <translation>Software-update is verouderd.</translation>
    </message>
    <message>
        <source>Policy applied: Application blocked</source>
        <translation>Beleid toegepast: applicatie geblokkeerd</translation>
    </message>
    <message>
        <source>Policy applied at Google</source>
        <translation>Beleid toegepast bij Google</translation>
    </message>
    <message>
        <source>Removal blocked at Google</source>
        <translation>Verwijderen geblokkeerd bij Google</translation>
    </message>
    <message>
        <source>Policy removed at Google</source>
        <translation>Beleid verwijderd bij Google</translation>
    </message>
    <message>
        <source>Downloading: %1%</source>
        <translation>Bezig met downloaden: %1%</translation>
    </message>
    <message>
        <source>Installed via Kiosk</source>
        <translation>Geïnstalleerd via Kiosk</translation>
    </message>
    <message>
        <source>Installed as dependency</source>
        <translation>Geïnstalleerd als afhankelijkheid</translation>
    </message>
    <message>
        <source>Fileset Error</source>
        <translation>Filesetfout</translation>
    </message>
    <message>
        <source>B</source>
        <comment>bytes</comment>
        <translation>B</translation>
    </message>
    <message>
        <source>kB</source>
        <comment>kilobytes</comment>
        <translation>kB</translation>
    </message>
    <message>
        <source>MB</source>
        <comment>megabytes</comment>
        <translation>MB</translation>
    </message>
    <message>
        <source>GB</source>
        <comment>gigabytes</comment>
        <translation>GB</translation>
    </message>
    <message>
        <source>TB</source>
        <comment>terabytes</comment>
        <translation>TB</translation>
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
        <translation>Er wordt nu belangrijke systeemsoftware op uw computer geïnstalleerd...</translation>
    </message>
    <message>
        <source>Do not shut down your computer.  It will automatically reboot when the installation is complete.</source>
        <translation>Schakel uw computer niet uit.  Hij start automatisch opnieuw op wanneer de installatie is voltooid.</translation>
    </message>
    <message>
        <source>iOS Enterprise - </source>
        <translation>iOS Enterprise - </translation>
    </message>
    <message>
        <source>iOS Document - </source>
        <translation>iOS-document - </translation>
    </message>
    <message>
        <source>Winget - </source>
        <translation>Winget - </translation>
    </message>
    <message>
        <source>Initial Revision</source>
        <translation>Eerste revisie</translation>
    </message>
    <message>
        <source>days</source>
        <translation>dagen</translation>
    </message>
    <message>
        <source>hours</source>
        <translation>uur</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>minuten</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>seconden</translation>
    </message>
    <message>
        <source>ERROR: Body MUST contain the text &apos;%1&apos;.</source>
        <translation>FOUT: de berichttekst MOET de tekst &apos;%1&apos; bevatten.</translation>
    </message>
    <message>
        <source>WARNING: Subject can contain the text &apos;%1&apos;.</source>
        <translation>WAARSCHUWING: het onderwerp mag de tekst &apos;%1&apos; bevatten.</translation>
    </message>
    <message>
        <source>WARNING: Body can contain the text &apos;%1&apos;.</source>
        <translation>WAARSCHUWING: de berichttekst mag de tekst &apos;%1&apos; bevatten.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Naam</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Gebruikersnaam</translation>
    </message>
    <message>
        <source>EMail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>First Name</source>
        <translation>Voornaam</translation>
    </message>
    <message>
        <source>Last Name</source>
        <translation>Achternaam</translation>
    </message>
    <message>
        <source>Full Name</source>
        <translation>Volledige naam</translation>
    </message>
    <message>
        <source>Text Literal</source>
        <translation>Letterlijke tekst</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP-adres</translation>
    </message>
    <message>
        <source>LDAP Spec</source>
        <translation>LDAP-specificatie</translation>
    </message>
    <message>
        <source>LDAP Spec NonRec</source>
        <translation>LDAP-specificatie niet-recursief</translation>
    </message>
    <message>
        <source>Text Replacement ID</source>
        <translation>Tekstvervangings-ID</translation>
    </message>
    <message>
        <source>Query</source>
        <translation>Query</translation>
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
        <translation>Elk iOS-apparaat</translation>
    </message>
    <message>
        <source>Requirement Scripts</source>
        <translation>Vereistenscripts</translation>
    </message>
    <message>
        <source>Preflight Scripts</source>
        <translation>Preflight-scripts</translation>
    </message>
    <message>
        <source>Activation Scripts</source>
        <translation>Activeringsscripts</translation>
    </message>
    <message>
        <source>Postflight Scripts</source>
        <translation>Postflight-scripts</translation>
    </message>
    <message>
        <source>Verification Scripts</source>
        <translation>Verificatiescripts</translation>
    </message>
    <message>
        <source>Pre-Uninstallation Scripts</source>
        <translation>Scripts vóór verwijdering</translation>
    </message>
    <message>
        <source>Post-Uninstallation Scripts</source>
        <translation>Scripts na verwijdering</translation>
    </message>
    <message>
        <source>Package Installer Script</source>
        <translation>Script van het pakketinstallatieprogramma</translation>
    </message>
    <message>
        <source>Unnamed</source>
        <translation>Naamloos</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Geslaagd</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>Mislukt</translation>
    </message>
    <message>
        <source>Conversion Error</source>
        <translation>Conversiefout</translation>
    </message>
    <message>
        <source>Value Not Acceptable</source>
        <translation>Waarde niet toegestaan</translation>
    </message>
    <message>
        <source>Attribute Does Not Exist In LDAP Schema</source>
        <translation>Attribuut bestaat niet in LDAP-schema</translation>
    </message>
    <message>
        <source>Matching LDAP User Not Found</source>
        <translation>Geen overeenkomende LDAP-gebruiker gevonden</translation>
    </message>
    <message>
        <source>An Expected LDAP Computer &apos;%1&apos; Was Not Found For This Client</source>
        <translation>De verwachte LDAP-computer '%1' is niet gevonden voor deze client</translation>
    </message>
</context>
<context>
    <name>QueryExecutor</name>
    <message>
        <source>Error while executing query: %1
%2</source>
        <translation>Fout bij het uitvoeren van de query: %1
%2</translation>
    </message>
    <message>
        <source>Error while getting report : %1
%2</source>
        <translation>Fout bij het ophalen van het rapport: %1
%2</translation>
    </message>
    <message>
        <source>Error while executing report: invalid report %1</source>
        <translation>Fout bij het uitvoeren van het rapport: ongeldig rapport %1</translation>
    </message>
</context>
<context>
    <name>RuleModel</name>
    <message>
        <source>Expression</source>
        <translation>Expressie</translation>
    </message>
</context>
<context>
    <name>ZipArchiver</name>
    <message>
        <source>unknown libarchive error</source>
        <translation>onbekende libarchive-fout</translation>
    </message>
    <message>
        <source>Failed to read %1: %2</source>
        <translation>Kan %1 niet lezen: %2</translation>
    </message>
    <message>
        <source>Refusing to extract %1 outside of %2</source>
        <translation>%1 wordt niet buiten %2 uitgepakt</translation>
    </message>
    <message>
        <source>Failed to create directory %1</source>
        <translation>Kan map %1 niet maken</translation>
    </message>
    <message>
        <source>Failed to extract file %1: %2</source>
        <translation>Kan bestand %1 niet uitpakken: %2</translation>
    </message>
    <message>
        <source>Failed to write file data for %1: %2</source>
        <translation>Kan bestandsgegevens voor %1 niet schrijven: %2</translation>
    </message>
    <message>
        <source>Failed to add %1 to the zip file: %2</source>
        <translation>Kan %1 niet aan het zip-bestand toevoegen: %2</translation>
    </message>
    <message>
        <source>not a file, folder or link</source>
        <translation>geen bestand, map of koppeling</translation>
    </message>
</context>
</TS>
