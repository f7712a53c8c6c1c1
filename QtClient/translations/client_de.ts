<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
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
        <translation>Feld</translation>
    </message>
</context>
<context>
    <name>HX</name>
    <message>
        <source>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). filesize:%1. fileOffset:%2</source>
        <translation>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). Dateigröße:%1. Datei-Offset:%2</translation>
    </message>
</context>
<context>
    <name>HX::Catalog</name>
    <message>
        <source>Current Model Number: %1

Filesets in Inventory:

</source>
        <translation>Aktuelle Modellnummer: %1

Filesets im Inventar:

</translation>
    </message>
    <message>
        <source>Filesets not meeting requirements:

</source>
        <translation>Filesets, die die Anforderungen nicht erfüllen:

</translation>
    </message>
    <message>
        <source>
Worklist:

</source>
        <translation>
Arbeitsliste:

</translation>
    </message>
    <message>
        <source>&lt;Fileset name still unknown&gt; ID:%1, revision ID:%2</source>
        <translation>&lt;Fileset-Name noch unbekannt&gt; ID:%1, Revisions-ID:%2</translation>
    </message>
    <message>
        <source>Checking for new model version</source>
        <translation>Suche nach neuer Modellversion</translation>
    </message>
    <message>
        <source>Check for new model in %1 seconds</source>
        <translation>Suche nach neuem Modell in %1 Sekunden</translation>
    </message>
    <message>
        <source>Downloading User Manifest</source>
        <translation>Benutzermanifest wird geladen</translation>
    </message>
    <message>
        <source>Downloading Smart Filter Manifests</source>
        <translation>Smart-Filter-Manifeste werden geladen</translation>
    </message>
    <message>
        <source>Downloading Imaging Manifest</source>
        <translation>Imaging-Manifest wird geladen</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Läuft</translation>
    </message>
    <message>
        <source>This computer will be shut down once its data is erased</source>
        <translation>Dieser Computer wird heruntergefahren, sobald seine Daten gelöscht sind</translation>
    </message>
    <message>
        <source>Executing Remote Wipe</source>
        <translation>Fernlöschung wird ausgeführt</translation>
    </message>
    <message>
        <source>Activating %1</source>
        <translation>%1 wird aktiviert</translation>
    </message>
    <message>
        <source>Activating fileset %1 of %2</source>
        <translation>Fileset %1 von %2 wird aktiviert</translation>
    </message>
    <message>
        <source>%1 could not be installed by the package manager</source>
        <translation>%1 konnte vom Paketmanager nicht installiert werden</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>Dateien werden geprüft...</translation>
    </message>
    <message>
        <source>Verifying Files...</source>
        <translation>Dateien werden überprüft...</translation>
    </message>
    <message>
        <source>Verifying %1 of %2 filesets</source>
        <translation>Fileset %1 von %2 wird überprüft</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>Läuft...</translation>
    </message>
    <message>
        <source>Finished Verifying Files...</source>
        <translation>Überprüfung der Dateien abgeschlossen...</translation>
    </message>
    <message>
        <source>Downloading Fileset Container (%1)</source>
        <translation>Fileset-Container wird geladen (%1)</translation>
    </message>
    <message>
        <source>Processing requirements of %1</source>
        <translation>Voraussetzungen von %1 werden verarbeitet</translation>
    </message>
    <message>
        <source>No space left on device...Cannot download new Filesets.</source>
        <translation>Kein Speicherplatz auf dem Gerät...Neue Filesets können nicht geladen werden.</translation>
    </message>
    <message>
        <source>Downloading fileset %1 of %2</source>
        <translation>Fileset %1 von %2 wird geladen</translation>
    </message>
    <message>
        <source> Installation Successful</source>
        <translation> Installation erfolgreich</translation>
    </message>
    <message>
        <source> Installation Failed</source>
        <translation> Installation fehlgeschlagen</translation>
    </message>
    <message>
        <source>Waiting for Dravik - %1</source>
        <translation>Warten auf Dravik - %1</translation>
    </message>
    <message>
        <source>%1 (or one of its dependencies) not found on server</source>
        <translation>%1 (oder eine seiner Abhängigkeiten) wurde auf dem Server nicht gefunden</translation>
    </message>
    <message>
        <source>Your computer needs to restart to finish updating the Halvex client.</source>
        <translation>Ihr Computer muss neu gestartet werden, um die Aktualisierung des Halvex-Clients abzuschließen.</translation>
    </message>
    <message>
        <source>The update has been installed but cannot take effect until you restart.</source>
        <translation>Die Aktualisierung wurde installiert, wird aber erst nach einem Neustart wirksam.</translation>
    </message>
    <message>
        <source>Updating %1 to new version</source>
        <translation>%1 wird auf die neue Version aktualisiert</translation>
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
        <translation>Revision </translation>
    </message>
    <message>
        <source>Processing %1</source>
        <translation>%1 wird verarbeitet</translation>
    </message>
    <message>
        <source>Executing %1...</source>
        <translation>%1 wird ausgeführt...</translation>
    </message>
    <message>
        <source>Executing Files...</source>
        <translation>Dateien werden ausgeführt...</translation>
    </message>
    <message>
        <source>Making %1 passive</source>
        <translation>%1 wird passiv gemacht</translation>
    </message>
    <message>
        <source>Deleting %1</source>
        <translation>%1 wird gelöscht</translation>
    </message>
    <message>
        <source>Deleting empty folders of %1</source>
        <translation>Leere Ordner von %1 werden gelöscht</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>Dateien werden geprüft...</translation>
    </message>
    <message>
        <source>Activating Files...</source>
        <translation>Dateien werden aktiviert...</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>Läuft...</translation>
    </message>
</context>
<context>
    <name>HX::MainController</name>
    <message>
        <source>Running...</source>
        <translation>Läuft...</translation>
    </message>
    <message>
        <source>Client is archived.</source>
        <translation>Der Client ist archiviert.</translation>
    </message>
    <message>
        <source>Blocked by local restriction</source>
        <translation>Durch lokale Einschränkung blockiert</translation>
    </message>
    <message>
        <source>Installing %1</source>
        <translation>%1 wird installiert</translation>
    </message>
    <message>
        <source>Connecting to HX Server...</source>
        <translation>Verbindung zum HX Server wird hergestellt...</translation>
    </message>
</context>
<context>
    <name>HX::ServerConnection</name>
    <message>
        <source>Building list of files to download...</source>
        <translation>Liste der herunterzuladenden Dateien wird erstellt...</translation>
    </message>
    <message>
        <source>Downloading %1</source>
        <translation>%1 wird heruntergeladen</translation>
    </message>
    <message>
        <source>Downloading subset for %1</source>
        <translation>Teilmenge für %1 wird heruntergeladen</translation>
    </message>
    <message>
        <source>Sending download request to server...</source>
        <translation>Download-Anfrage wird an den Server gesendet...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Wird heruntergeladen...</translation>
    </message>
</context>
<context>
    <name>HXIFieldChoice</name>
    <message>
        <source>true</source>
        <translation>wahr</translation>
    </message>
    <message>
        <source>false</source>
        <translation>falsch</translation>
    </message>
</context>
<context>
    <name>KioskServerController</name>
    <message>
        <source>Installing Software...</source>
        <translation>Software wird installiert...</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>One of the parameters is invalid.</source>
        <translation>Einer der Parameter ist ungültig.</translation>
    </message>
    <message>
        <source>Inventory server seems to be offline.</source>
        <translation>Der Inventarserver scheint offline zu sein.</translation>
    </message>
    <message>
        <source>Restarting apache timed out.</source>
        <translation>Der Neustart von Apache hat das Zeitlimit überschritten.</translation>
    </message>
    <message>
        <source>Database Exception occurred.</source>
        <translation>Es ist eine Datenbankausnahme aufgetreten.</translation>
    </message>
    <message>
        <source>The smart group cannot be deleted/modified because is managed by a deployment.</source>
        <translation>Die Smart Group kann nicht gelöscht/geändert werden, da sie von einer Verteilung verwaltet wird.</translation>
    </message>
    <message>
        <source>Invalid Fileset container</source>
        <translation>Ungültiger Fileset-Container</translation>
    </message>
    <message>
        <source>The group is not a smart group.</source>
        <translation>Die Gruppe ist keine Smart Group.</translation>
    </message>
    <message>
        <source>Fileset is not complete.</source>
        <translation>Das Fileset ist nicht vollständig.</translation>
    </message>
    <message>
        <source>Item not found.</source>
        <translation>Element nicht gefunden.</translation>
    </message>
    <message>
        <source>The same item (or an item with the same name) already exists.</source>
        <translation>Dasselbe Element (oder ein Element mit demselben Namen) ist bereits vorhanden.</translation>
    </message>
    <message>
        <source>One of the parameters of the request is wrong.</source>
        <translation>Einer der Parameter der Anfrage ist falsch.</translation>
    </message>
    <message>
        <source>Invalid mobile association.</source>
        <translation>Ungültige Mobilzuordnung.</translation>
    </message>
    <message>
        <source>Unknown admin.</source>
        <translation>Unbekannter Administrator.</translation>
    </message>
    <message>
        <source>Model update running.</source>
        <translation>Modellaktualisierung läuft.</translation>
    </message>
    <message>
        <source>Not enough disk space.</source>
        <translation>Nicht genügend Speicherplatz.</translation>
    </message>
    <message>
        <source>Invalid CRC.</source>
        <translation>Ungültige CRC.</translation>
    </message>
    <message>
        <source>Revert model occurred.</source>
        <translation>Das Modell wurde zurückgesetzt.</translation>
    </message>
    <message>
        <source>Lock or unlock command failed.</source>
        <translation>Befehl zum Sperren oder Entsperren fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Permission denied.</source>
        <translation>Zugriff verweigert.</translation>
    </message>
    <message>
        <source>Admin busy: action already in progress.</source>
        <translation>Administrator beschäftigt: Aktion bereits in Bearbeitung.</translation>
    </message>
    <message>
        <source>Unknown admin session</source>
        <translation>Unbekannte Administratorsitzung</translation>
    </message>
    <message>
        <source>Illegal admin request.</source>
        <translation>Unzulässige Administratoranfrage.</translation>
    </message>
    <message>
        <source>Internal error (%1).</source>
        <translation>Interner Fehler (%1).</translation>
    </message>
    <message>
        <source>schedule LDAP extraction</source>
        <translation>LDAP-Extraktion planen</translation>
    </message>
    <message>
        <source>set/remove wipe flag</source>
        <translation>Löschkennzeichen setzen/entfernen</translation>
    </message>
    <message>
        <source>get iOS fileset report</source>
        <translation>iOS-Fileset-Bericht abrufen</translation>
    </message>
    <message>
        <source>schedule evaluation of smart groups after an auto enrollment</source>
        <translation>Auswertung der Smart Groups nach einer automatischen Registrierung planen</translation>
    </message>
    <message>
        <source>get fileset report</source>
        <translation>Fileset-Bericht abrufen</translation>
    </message>
    <message>
        <source>Failed CRC Validation</source>
        <translation>CRC-Prüfung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Waiting for user to log out...</source>
        <translation>Warten auf Abmeldung des Benutzers...</translation>
    </message>
    <message>
        <source>Waiting for user to log in...</source>
        <translation>Warten auf Anmeldung des Benutzers...</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>Netzwerkfehler</translation>
    </message>
    <message>
        <source>Waiting for dravik...</source>
        <translation>Warten auf Dravik...</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Leerlauf</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Wird heruntergeladen</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Heruntergeladen</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Aktiv</translation>
    </message>
    <message>
        <source>Passive</source>
        <translation>Passiv</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>Gelöscht</translation>
    </message>
    <message>
        <source>Installed Successfully</source>
        <translation>Erfolgreich installiert</translation>
    </message>
    <message>
        <source>Install failed</source>
        <translation>Installation fehlgeschlagen</translation>
    </message>
    <message>
        <source>Disk Full!</source>
        <translation>Festplatte voll!</translation>
    </message>
    <message>
        <source>Installer running now</source>
        <translation>Installationsprogramm läuft gerade</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Files were not found on the server</source>
        <translation>Die Dateien wurden auf dem Server nicht gefunden</translation>
    </message>
    <message>
        <source>Error while downloading from server</source>
        <translation>Fehler beim Herunterladen vom Server</translation>
    </message>
    <message>
        <source>Associated</source>
        <translation>Zugeordnet</translation>
    </message>
    <message>
        <source>Dravik/Server Disk Full</source>
        <translation>Dravik-/Server-Festplatte voll</translation>
    </message>
    <message>
        <source>Installation cancelled by the user</source>
        <translation>Installation vom Benutzer abgebrochen</translation>
    </message>
    <message>
        <source>Fileset install failed, a more recent version is installed</source>
        <translation>Fileset-Installation fehlgeschlagen, eine neuere Version ist installiert</translation>
    </message>
    <message>
        <source>Uninstaller running now</source>
        <translation>Deinstallationsprogramm läuft gerade</translation>
    </message>
    <message>
        <source>Uninstall failed</source>
        <translation>Deinstallation fehlgeschlagen</translation>
    </message>
    <message>
        <source>Activating...</source>
        <translation>Wird aktiviert...</translation>
    </message>
    <message>
        <source>Script execution failure</source>
        <translation>Fehler bei der Skriptausführung</translation>
    </message>
    <message>
        <source>Not installed: client is inventory only.</source>
        <translation>Nicht installiert: Der Client dient nur der Inventarisierung.</translation>
    </message>
    <message>
        <source>In Conflict(s)</source>
        <translation>In Konflikt</translation>
    </message>
    <message>
        <source>Available in Kiosk</source>
        <translation>Im Kiosk verfügbar</translation>
    </message>
    <message>
        <source>Not available in Kiosk because a non Kiosk revision is installed</source>
        <translation>Im Kiosk nicht verfügbar, da eine Nicht-Kiosk-Revision installiert ist</translation>
    </message>
    <message>
        <source>Halvex client is about to close.</source>
        <translation>Der Halvex-Client wird gleich beendet.</translation>
    </message>
    <message>
        <source>Requirements Not Met: Winget</source>
        <translation>Anforderungen nicht erfüllt: Winget</translation>
    </message>
    <message>
        <source>Requirements Not Met: Script</source>
        <translation>Anforderungen nicht erfüllt: Skript</translation>
    </message>
    <message>
        <source>Requirements Not Met: Insufficient Memory</source>
        <translation>Anforderungen nicht erfüllt: Zu wenig Arbeitsspeicher</translation>
    </message>
    <message>
        <source>Requirements Not Met: System Version</source>
        <translation>Anforderungen nicht erfüllt: Systemversion</translation>
    </message>
    <message>
        <source>Requirements Not Met: Architecture</source>
        <translation>Anforderungen nicht erfüllt: Architektur</translation>
    </message>
    <message>
        <source>Waiting for higher priority Filesets...</source>
        <translation>Warten auf Filesets mit höherer Priorität...</translation>
    </message>
    <message>
        <source>Mac App Store license fatal error</source>
        <translation>Schwerwiegender Fehler der Mac App Store-Lizenz</translation>
    </message>
    <message>
        <source>Mac App Store license associated</source>
        <translation>Mac App Store-Lizenz zugeordnet</translation>
    </message>
    <message>
        <source>Not Enough App Store VPP license</source>
        <translation>Nicht genügend App Store VPP-Lizenzen</translation>
    </message>
    <message>
        <source>User needs to accept the invite to the organization with a valid iTunes account.</source>
        <translation>Der Benutzer muss die Einladung der Organisation mit einem gültigen iTunes-Account annehmen.</translation>
    </message>
    <message>
        <source>No VPP license associated to this fileset</source>
        <translation>Diesem Fileset ist keine VPP-Lizenz zugeordnet</translation>
    </message>
    <message>
        <source>No VPP user for this application&apos;s VPP token associated to the device.</source>
        <translation>Dem Gerät ist kein VPP-Benutzer für das VPP-Token dieser Anwendung zugeordnet.</translation>
    </message>
    <message>
        <source>VPP user is retired.</source>
        <translation>Der VPP-Benutzer wurde deaktiviert.</translation>
    </message>
    <message>
        <source>No VPP token associated to this fileset</source>
        <translation>Diesem Fileset ist kein VPP-Token zugeordnet</translation>
    </message>
    <message>
        <source>Installed via Mac App Store</source>
        <translation>Über den Mac App Store installiert</translation>
    </message>
    <message>
        <source>Installing via Mac App Store (can take some time)</source>
        <translation>Installation über den Mac App Store (kann einige Zeit dauern)</translation>
    </message>
    <message>
        <source>VPP License for asset can not be assigned to a device</source>
        <translation>Die VPP-Lizenz für das Asset kann keinem Gerät zugewiesen werden</translation>
    </message>
    <message>
        <source>Application is not a VPP application.</source>
        <translation>Die Anwendung ist keine VPP-Anwendung.</translation>
    </message>
    <message>
        <source>Apple MDM OS Update is not supported</source>
        <translation>Apple MDM-Betriebssystemupdate wird nicht unterstützt</translation>
    </message>
    <message>
        <source>Preparing MDM OS Update scheduling</source>
        <translation>Planung des MDM-Betriebssystemupdates wird vorbereitet</translation>
    </message>
    <message>
        <source>Download of dependency fileset failure</source>
        <translation>Fehler beim Herunterladen eines abhängigen Filesets</translation>
    </message>
    <message>
        <source>Activation of dependency fileset failure</source>
        <translation>Fehler beim Aktivieren eines abhängigen Filesets</translation>
    </message>
    <message>
        <source>Failed to make dependencies passive.</source>
        <translation>Abhängigkeiten konnten nicht passiv gesetzt werden.</translation>
    </message>
    <message>
        <source>Failed to delete dependencies.</source>
        <translation>Abhängigkeiten konnten nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>Update of dependency fileset failure</source>
        <translation>Fehler beim Aktualisieren eines abhängigen Filesets</translation>
    </message>
    <message>
        <source>Waiting for user to log out to install dependency...</source>
        <translation>Warten auf Abmeldung des Benutzers, um eine Abhängigkeit zu installieren...</translation>
    </message>
    <message>
        <source>Dependency fileset failed</source>
        <translation>Abhängiges Fileset fehlgeschlagen</translation>
    </message>
    <message>
        <source>Dependency fileset has conflict(s)</source>
        <translation>Abhängiges Fileset hat Konflikte</translation>
    </message>
    <message>
        <source>Superseded by another DDM Configuration of the same type</source>
        <translation>Ersetzt durch eine andere DDM-Konfiguration desselben Typs</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Übersprungen</translation>
    </message>
    <message>
        <source>Requirements Not Met: Will Not Retry</source>
        <translation>Anforderungen nicht erfüllt: Kein erneuter Versuch</translation>
    </message>
    <message>
        <source>Excluded</source>
        <translation>Ausgeschlossen</translation>
    </message>
    <message>
        <source>Remote Wipe Executed</source>
        <translation>Fernlöschung ausgeführt</translation>
    </message>
    <message>
        <source>Requirements Met</source>
        <translation>Anforderungen erfüllt</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>Installiert</translation>
    </message>
    <message>
        <source>Handled via MDM</source>
        <translation>Über MDM abgewickelt</translation>
    </message>
    <message>
        <source>Profile installation failure</source>
        <translation>Fehler bei der Profilinstallation</translation>
    </message>
    <message>
        <source>Profiles cannot be managed via the profiles command since macOS 11</source>
        <translation>Profile können seit macOS 11 nicht mehr mit dem Befehl profiles verwaltet werden</translation>
    </message>
    <message>
        <source>Profile is partially installed.</source>
        <translation>Das Profil ist teilweise installiert.</translation>
    </message>
    <message>
        <source>Windows Profile requires an MDM device.</source>
        <translation>Ein Windows-Profil erfordert ein MDM-Gerät.</translation>
    </message>
    <message>
        <source>Application missing on the client.</source>
        <translation>Die Anwendung fehlt auf dem Client.</translation>
    </message>
    <message>
        <source>Installed application is outdated.</source>
        <translation>Die installierte Anwendung ist veraltet.</translation>
    </message>
    <message>
        <source>Software Update missing on the client.</source>
        <translation>Das Softwareupdate fehlt auf dem Client.</translation>
    </message>
    <message>
        <source>Software Update is outdated.</source>
        <translation>Das Softwareupdate ist veraltet.</translation>
    </message>
    <message>
        <source>Policy applied: Application blocked</source>
        <translation>Richtlinie angewendet: Anwendung blockiert</translation>
    </message>
    <message>
        <source>Policy applied at Google</source>
        <translation>Richtlinie bei Google angewendet</translation>
    </message>
    <message>
        <source>Removal blocked at Google</source>
        <translation>Entfernen bei Google blockiert</translation>
    </message>
    <message>
        <source>Policy removed at Google</source>
        <translation>Richtlinie bei Google entfernt</translation>
    </message>
    <message>
        <source>Downloading: %1%</source>
        <translation>Herunterladen: %1%</translation>
    </message>
    <message>
        <source>Installed via Kiosk</source>
        <translation>Über Kiosk installiert</translation>
    </message>
    <message>
        <source>Installed as dependency</source>
        <translation>Als Abhängigkeit installiert</translation>
    </message>
    <message>
        <source>Fileset Error</source>
        <translation>Fileset-Fehler</translation>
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
        <translation>Wichtige Systemsoftware wird jetzt auf Ihrem Computer installiert...</translation>
    </message>
    <message>
        <source>Do not shut down your computer.  It will automatically reboot when the installation is complete.</source>
        <translation>Schalten Sie Ihren Computer nicht aus.  Er startet automatisch neu, sobald die Installation abgeschlossen ist.</translation>
    </message>
    <message>
        <source>iOS Enterprise - </source>
        <translation>iOS Enterprise - </translation>
    </message>
    <message>
        <source>iOS Document - </source>
        <translation>iOS-Dokument - </translation>
    </message>
    <message>
        <source>Winget - </source>
        <translation>Winget - </translation>
    </message>
    <message>
        <source>Initial Revision</source>
        <translation>Erste Revision</translation>
    </message>
    <message>
        <source>days</source>
        <translation>Tage</translation>
    </message>
    <message>
        <source>hours</source>
        <translation>Stunden</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>ERROR: Body MUST contain the text &apos;%1&apos;.</source>
        <translation>FEHLER: Der Nachrichtentext MUSS den Text &apos;%1&apos; enthalten.</translation>
    </message>
    <message>
        <source>WARNING: Subject can contain the text &apos;%1&apos;.</source>
        <translation>WARNUNG: Der Betreff kann den Text &apos;%1&apos; enthalten.</translation>
    </message>
    <message>
        <source>WARNING: Body can contain the text &apos;%1&apos;.</source>
        <translation>WARNUNG: Der Nachrichtentext kann den Text &apos;%1&apos; enthalten.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>EMail</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>First Name</source>
        <translation>Vorname</translation>
    </message>
    <message>
        <source>Last Name</source>
        <translation>Nachname</translation>
    </message>
    <message>
        <source>Full Name</source>
        <translation>Vollständiger Name</translation>
    </message>
    <message>
        <source>Text Literal</source>
        <translation>Textliteral</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP-Adresse</translation>
    </message>
    <message>
        <source>LDAP Spec</source>
        <translation>LDAP-Angabe</translation>
    </message>
    <message>
        <source>LDAP Spec NonRec</source>
        <translation>LDAP-Angabe nicht rekursiv</translation>
    </message>
    <message>
        <source>Text Replacement ID</source>
        <translation>Textersetzungs-ID</translation>
    </message>
    <message>
        <source>Query</source>
        <translation>Abfrage</translation>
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
        <translation>Beliebiges iOS-Gerät</translation>
    </message>
    <message>
        <source>Requirement Scripts</source>
        <translation>Anforderungsskripte</translation>
    </message>
    <message>
        <source>Preflight Scripts</source>
        <translation>Preflight-Skripte</translation>
    </message>
    <message>
        <source>Activation Scripts</source>
        <translation>Aktivierungsskripte</translation>
    </message>
    <message>
        <source>Postflight Scripts</source>
        <translation>Postflight-Skripte</translation>
    </message>
    <message>
        <source>Verification Scripts</source>
        <translation>Überprüfungsskripte</translation>
    </message>
    <message>
        <source>Pre-Uninstallation Scripts</source>
        <translation>Skripte vor der Deinstallation</translation>
    </message>
    <message>
        <source>Post-Uninstallation Scripts</source>
        <translation>Skripte nach der Deinstallation</translation>
    </message>
    <message>
        <source>Package Installer Script</source>
        <translation>Skript des Paketinstallationsprogramms</translation>
    </message>
    <message>
        <source>Unnamed</source>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolgreich</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Conversion Error</source>
        <translation>Konvertierungsfehler</translation>
    </message>
    <message>
        <source>Value Not Acceptable</source>
        <translation>Wert nicht zulässig</translation>
    </message>
    <message>
        <source>Attribute Does Not Exist In LDAP Schema</source>
        <translation>Attribut existiert nicht im LDAP-Schema</translation>
    </message>
    <message>
        <source>Matching LDAP User Not Found</source>
        <translation>Kein passender LDAP-Benutzer gefunden</translation>
    </message>
    <message>
        <source>An Expected LDAP Computer &apos;%1&apos; Was Not Found For This Client</source>
        <translation>Der erwartete LDAP-Computer '%1' wurde für diesen Client nicht gefunden</translation>
    </message>
</context>
<context>
    <name>QueryExecutor</name>
    <message>
        <source>Error while executing query: %1
%2</source>
        <translation>Fehler beim Ausführen der Abfrage: %1
%2</translation>
    </message>
    <message>
        <source>Error while getting report : %1
%2</source>
        <translation>Fehler beim Abrufen des Berichts: %1
%2</translation>
    </message>
    <message>
        <source>Error while executing report: invalid report %1</source>
        <translation>Fehler beim Ausführen des Berichts: ungültiger Bericht %1</translation>
    </message>
</context>
<context>
    <name>RuleModel</name>
    <message>
        <source>Expression</source>
        <translation>Ausdruck</translation>
    </message>
</context>
<context>
    <name>ZipArchiver</name>
    <message>
        <source>unknown libarchive error</source>
        <translation>unbekannter libarchive-Fehler</translation>
    </message>
    <message>
        <source>Failed to read %1: %2</source>
        <translation>%1 konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Refusing to extract %1 outside of %2</source>
        <translation>%1 wird nicht außerhalb von %2 entpackt</translation>
    </message>
    <message>
        <source>Failed to create directory %1</source>
        <translation>Ordner %1 konnte nicht erstellt werden</translation>
    </message>
    <message>
        <source>Failed to extract file %1: %2</source>
        <translation>Datei %1 konnte nicht entpackt werden: %2</translation>
    </message>
    <message>
        <source>Failed to write file data for %1: %2</source>
        <translation>Dateidaten für %1 konnten nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Failed to add %1 to the zip file: %2</source>
        <translation>%1 konnte nicht zur ZIP-Datei hinzugefügt werden: %2</translation>
    </message>
    <message>
        <source>not a file, folder or link</source>
        <translation>keine Datei, kein Ordner und kein Link</translation>
    </message>
</context>
</TS>
