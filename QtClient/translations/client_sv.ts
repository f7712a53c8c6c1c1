<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sv">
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
        <translation>Fält</translation>
    </message>
</context>
<context>
    <name>HX</name>
    <message>
        <source>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). filesize:%1. fileOffset:%2</source>
        <translation>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). filstorlek:%1. filförskjutning:%2</translation>
    </message>
</context>
<context>
    <name>HX::Catalog</name>
    <message>
        <source>Current Model Number: %1

Filesets in Inventory:

</source>
        <translation>Aktuellt modellnummer: %1

Filesets i inventariet:

</translation>
    </message>
    <message>
        <source>Filesets not meeting requirements:

</source>
        <translation>Filesets som inte uppfyller kraven:

</translation>
    </message>
    <message>
        <source>
Worklist:

</source>
        <translation>
Arbetslista:

</translation>
    </message>
    <message>
        <source>&lt;Fileset name still unknown&gt; ID:%1, revision ID:%2</source>
        <translation>&lt;Filesetnamn ännu okänt&gt; ID:%1, revisions-ID:%2</translation>
    </message>
    <message>
        <source>Checking for new model version</source>
        <translation>Söker efter ny modellversion</translation>
    </message>
    <message>
        <source>Check for new model in %1 seconds</source>
        <translation>Söker efter ny modell om %1 sekunder</translation>
    </message>
    <message>
        <source>Downloading User Manifest</source>
        <translation>Hämtar användarmanifest</translation>
    </message>
    <message>
        <source>Downloading Smart Filter Manifests</source>
        <translation>Hämtar manifest för smarta filter</translation>
    </message>
    <message>
        <source>Downloading Imaging Manifest</source>
        <translation>Hämtar avbildningsmanifest</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Körs</translation>
    </message>
    <message>
        <source>This computer will be shut down once its data is erased</source>
        <translation>Datorn stängs av när dess data har raderats</translation>
    </message>
    <message>
        <source>Executing Remote Wipe</source>
        <translation>Fjärradering utförs</translation>
    </message>
    <message>
        <source>Activating %1</source>
        <translation>Aktiverar %1</translation>
    </message>
    <message>
        <source>Activating fileset %1 of %2</source>
        <translation>Aktiverar filuppsättning %1 av %2</translation>
    </message>
    <message>
        <source>%1 could not be installed by the package manager</source>
        <translation>%1 kunde inte installeras av pakethanteraren</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>Kontrollerar filer...</translation>
    </message>
    <message>
        <source>Verifying Files...</source>
        <translation>Verifierar filer...</translation>
    </message>
    <message>
        <source>Verifying %1 of %2 filesets</source>
        <translation>Verifierar filuppsättning %1 av %2</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>Körs...</translation>
    </message>
    <message>
        <source>Finished Verifying Files...</source>
        <translation>Verifieringen av filer är klar...</translation>
    </message>
    <message>
        <source>Downloading Fileset Container (%1)</source>
        <translation>Hämtar filuppsättningsbehållare (%1)</translation>
    </message>
    <message>
        <source>Processing requirements of %1</source>
        <translation>Bearbetar krav för %1</translation>
    </message>
    <message>
        <source>No space left on device...Cannot download new Filesets.</source>
        <translation>Inget utrymme kvar på enheten...Kan inte hämta nya filuppsättningar.</translation>
    </message>
    <message>
        <source>Downloading fileset %1 of %2</source>
        <translation>Hämtar filuppsättning %1 av %2</translation>
    </message>
    <message>
        <source> Installation Successful</source>
        <translation> Installationen lyckades</translation>
    </message>
    <message>
        <source> Installation Failed</source>
        <translation> Installationen misslyckades</translation>
    </message>
    <message>
        <source>Waiting for Dravik - %1</source>
        <translation>Väntar på Dravik - %1</translation>
    </message>
    <message>
        <source>%1 (or one of its dependencies) not found on server</source>
        <translation>%1 (eller något av dess beroenden) hittades inte på servern</translation>
    </message>
    <message>
        <source>Your computer needs to restart to finish updating the Halvex client.</source>
        <translation>Datorn måste startas om för att uppdateringen av Halvex-klienten ska slutföras.</translation>
    </message>
    <message>
        <source>The update has been installed but cannot take effect until you restart.</source>
        <translation>Uppdateringen har installerats men börjar inte gälla förrän du startar om.</translation>
    </message>
    <message>
        <source>Updating %1 to new version</source>
        <translation>Uppdaterar %1 till ny version</translation>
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
        <translation>revision </translation>
    </message>
    <message>
        <source>Processing %1</source>
        <translation>Bearbetar %1</translation>
    </message>
    <message>
        <source>Executing %1...</source>
        <translation>Kör %1...</translation>
    </message>
    <message>
        <source>Executing Files...</source>
        <translation>Kör filer...</translation>
    </message>
    <message>
        <source>Making %1 passive</source>
        <translation>Gör %1 passiv</translation>
    </message>
    <message>
        <source>Deleting %1</source>
        <translation>Tar bort %1</translation>
    </message>
    <message>
        <source>Deleting empty folders of %1</source>
        <translation>Tar bort tomma mappar i %1</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>Kontrollerar filer...</translation>
    </message>
    <message>
        <source>Activating Files...</source>
        <translation>Aktiverar filer...</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>Körs...</translation>
    </message>
</context>
<context>
    <name>HX::MainController</name>
    <message>
        <source>Running...</source>
        <translation>Körs...</translation>
    </message>
    <message>
        <source>Client is archived.</source>
        <translation>Klienten är arkiverad.</translation>
    </message>
    <message>
        <source>Blocked by local restriction</source>
        <translation>Blockerad av en lokal begränsning</translation>
    </message>
    <message>
        <source>Installing %1</source>
        <translation>Installerar %1</translation>
    </message>
    <message>
        <source>Connecting to HX Server...</source>
        <translation>Ansluter till HX Server...</translation>
    </message>
</context>
<context>
    <name>HX::ServerConnection</name>
    <message>
        <source>Building list of files to download...</source>
        <translation>Skapar listan över filer att hämta...</translation>
    </message>
    <message>
        <source>Downloading %1</source>
        <translation>Hämtar %1</translation>
    </message>
    <message>
        <source>Downloading subset for %1</source>
        <translation>Hämtar en del av %1</translation>
    </message>
    <message>
        <source>Sending download request to server...</source>
        <translation>Skickar hämtningsbegäran till servern...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Hämtar...</translation>
    </message>
</context>
<context>
    <name>HXIFieldChoice</name>
    <message>
        <source>true</source>
        <translation>sant</translation>
    </message>
    <message>
        <source>false</source>
        <translation>falskt</translation>
    </message>
</context>
<context>
    <name>KioskServerController</name>
    <message>
        <source>Installing Software...</source>
        <translation>Installerar programvara...</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>One of the parameters is invalid.</source>
        <translation>En av parametrarna är ogiltig.</translation>
    </message>
    <message>
        <source>Inventory server seems to be offline.</source>
        <translation>Inventeringsservern verkar vara offline.</translation>
    </message>
    <message>
        <source>Restarting apache timed out.</source>
        <translation>Omstarten av apache tog för lång tid.</translation>
    </message>
    <message>
        <source>Database Exception occurred.</source>
        <translation>Ett databasundantag inträffade.</translation>
    </message>
    <message>
        <source>The smart group cannot be deleted/modified because is managed by a deployment.</source>
        <translation>Den smarta gruppen kan inte tas bort/ändras eftersom den hanteras av en distribution.</translation>
    </message>
    <message>
        <source>Invalid Fileset container</source>
        <translation>Ogiltig fileset-behållare</translation>
    </message>
    <message>
        <source>The group is not a smart group.</source>
        <translation>Gruppen är inte en smart grupp.</translation>
    </message>
    <message>
        <source>Fileset is not complete.</source>
        <translation>Filesetet är inte komplett.</translation>
    </message>
    <message>
        <source>Item not found.</source>
        <translation>Objektet hittades inte.</translation>
    </message>
    <message>
        <source>The same item (or an item with the same name) already exists.</source>
        <translation>Samma objekt (eller ett objekt med samma namn) finns redan.</translation>
    </message>
    <message>
        <source>One of the parameters of the request is wrong.</source>
        <translation>En av parametrarna i begäran är fel.</translation>
    </message>
    <message>
        <source>Invalid mobile association.</source>
        <translation>Ogiltig mobil koppling.</translation>
    </message>
    <message>
        <source>Unknown admin.</source>
        <translation>Okänd administratör.</translation>
    </message>
    <message>
        <source>Model update running.</source>
        <translation>Modelluppdatering pågår.</translation>
    </message>
    <message>
        <source>Not enough disk space.</source>
        <translation>Inte tillräckligt med diskutrymme.</translation>
    </message>
    <message>
        <source>Invalid CRC.</source>
        <translation>Ogiltig CRC.</translation>
    </message>
    <message>
        <source>Revert model occurred.</source>
        <translation>Modellen har återställts.</translation>
    </message>
    <message>
        <source>Lock or unlock command failed.</source>
        <translation>Kommandot för att låsa eller låsa upp misslyckades.</translation>
    </message>
    <message>
        <source>Permission denied.</source>
        <translation>Åtkomst nekad.</translation>
    </message>
    <message>
        <source>Admin busy: action already in progress.</source>
        <translation>Administratören är upptagen: åtgärden pågår redan.</translation>
    </message>
    <message>
        <source>Unknown admin session</source>
        <translation>Okänd administratörssession</translation>
    </message>
    <message>
        <source>Illegal admin request.</source>
        <translation>Otillåten administratörsbegäran.</translation>
    </message>
    <message>
        <source>Internal error (%1).</source>
        <translation>Internt fel (%1).</translation>
    </message>
    <message>
        <source>schedule LDAP extraction</source>
        <translation>schemalägg LDAP-extrahering</translation>
    </message>
    <message>
        <source>set/remove wipe flag</source>
        <translation>ange/ta bort raderingsflagga</translation>
    </message>
    <message>
        <source>get iOS fileset report</source>
        <translation>hämta iOS-filsetsrapport</translation>
    </message>
    <message>
        <source>schedule evaluation of smart groups after an auto enrollment</source>
        <translation>schemalägg utvärdering av smarta grupper efter en automatisk registrering</translation>
    </message>
    <message>
        <source>get fileset report</source>
        <translation>hämta filsetsrapport</translation>
    </message>
    <message>
        <source>Failed CRC Validation</source>
        <translation>CRC-validering misslyckades</translation>
    </message>
    <message>
        <source>Waiting for user to log out...</source>
        <translation>Väntar på att användaren loggar ut...</translation>
    </message>
    <message>
        <source>Waiting for user to log in...</source>
        <translation>Väntar på att användaren loggar in...</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>Nätverksfel</translation>
    </message>
    <message>
        <source>Waiting for dravik...</source>
        <translation>Väntar på Dravik...</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Inaktiv</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Hämtar</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Hämtad</translation>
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
        <translation>Borttagen</translation>
    </message>
    <message>
        <source>Installed Successfully</source>
        <translation>Installationen lyckades</translation>
    </message>
    <message>
        <source>Install failed</source>
        <translation>Installationen misslyckades</translation>
    </message>
    <message>
        <source>Disk Full!</source>
        <translation>Disken är full!</translation>
    </message>
    <message>
        <source>Installer running now</source>
        <translation>Installationsprogrammet körs</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fel</translation>
    </message>
    <message>
        <source>Files were not found on the server</source>
        <translation>Filerna hittades inte på servern</translation>
    </message>
    <message>
        <source>Error while downloading from server</source>
        <translation>Fel vid hämtning från servern</translation>
    </message>
    <message>
        <source>Associated</source>
        <translation>Kopplad</translation>
    </message>
    <message>
        <source>Dravik/Server Disk Full</source>
        <translation>Disken på Dravik/servern är full</translation>
    </message>
    <message>
        <source>Installation cancelled by the user</source>
        <translation>Installationen avbröts av användaren</translation>
    </message>
    <message>
        <source>Fileset install failed, a more recent version is installed</source>
        <translation>Installationen av filsetet misslyckades, en nyare version är installerad</translation>
    </message>
    <message>
        <source>Uninstaller running now</source>
        <translation>Avinstallationsprogrammet körs</translation>
    </message>
    <message>
        <source>Uninstall failed</source>
        <translation>Avinstallationen misslyckades</translation>
    </message>
    <message>
        <source>Activating...</source>
        <translation>Aktiverar...</translation>
    </message>
    <message>
        <source>Script execution failure</source>
        <translation>Skriptet kunde inte köras</translation>
    </message>
    <message>
        <source>Not installed: client is inventory only.</source>
        <translation>Inte installerad: klienten är endast för inventering.</translation>
    </message>
    <message>
        <source>In Conflict(s)</source>
        <translation>I konflikt</translation>
    </message>
    <message>
        <source>Available in Kiosk</source>
        <translation>Tillgänglig i Kiosk</translation>
    </message>
    <message>
        <source>Not available in Kiosk because a non Kiosk revision is installed</source>
        <translation>Inte tillgänglig i Kiosk eftersom en revision utanför Kiosk är installerad</translation>
    </message>
    <message>
        <source>Halvex client is about to close.</source>
        <translation>Halvex-klienten stängs snart.</translation>
    </message>
    <message>
        <source>Requirements Not Met: Winget</source>
        <translation>Krav ej uppfyllda: Winget</translation>
    </message>
    <message>
        <source>Requirements Not Met: Script</source>
        <translation>Krav ej uppfyllda: skript</translation>
    </message>
    <message>
        <source>Requirements Not Met: Insufficient Memory</source>
        <translation>Krav ej uppfyllda: otillräckligt minne</translation>
    </message>
    <message>
        <source>Requirements Not Met: System Version</source>
        <translation>Krav ej uppfyllda: systemversion</translation>
    </message>
    <message>
        <source>Requirements Not Met: Architecture</source>
        <translation>Krav ej uppfyllda: arkitektur</translation>
    </message>
    <message>
        <source>Waiting for higher priority Filesets...</source>
        <translation>Väntar på filset med högre prioritet...</translation>
    </message>
    <message>
        <source>Mac App Store license fatal error</source>
        <translation>Allvarligt fel i Mac App Store-licensen</translation>
    </message>
    <message>
        <source>Mac App Store license associated</source>
        <translation>Mac App Store-licens kopplad</translation>
    </message>
    <message>
        <source>Not Enough App Store VPP license</source>
        <translation>Inte tillräckligt med App Store VPP-licenser</translation>
    </message>
    <message>
        <source>User needs to accept the invite to the organization with a valid iTunes account.</source>
        <translation>Användaren måste acceptera organisationens inbjudan med ett giltigt iTunes-konto.</translation>
    </message>
    <message>
        <source>No VPP license associated to this fileset</source>
        <translation>Ingen VPP-licens kopplad till detta filset</translation>
    </message>
    <message>
        <source>No VPP user for this application&apos;s VPP token associated to the device.</source>
        <translation>Ingen VPP-användare för appens VPP-token är kopplad till enheten.</translation>
    </message>
    <message>
        <source>VPP user is retired.</source>
        <translation>VPP-användaren är avvecklad.</translation>
    </message>
    <message>
        <source>No VPP token associated to this fileset</source>
        <translation>Ingen VPP-token kopplad till detta filset</translation>
    </message>
    <message>
        <source>Installed via Mac App Store</source>
        <translation>Installerad via Mac App Store</translation>
    </message>
    <message>
        <source>Installing via Mac App Store (can take some time)</source>
        <translation>Installerar via Mac App Store (kan ta en stund)</translation>
    </message>
    <message>
        <source>VPP License for asset can not be assigned to a device</source>
        <translation>VPP-licensen för tillgången kan inte tilldelas en enhet</translation>
    </message>
    <message>
        <source>Application is not a VPP application.</source>
        <translation>Programmet är inte ett VPP-program.</translation>
    </message>
    <message>
        <source>Apple MDM OS Update is not supported</source>
        <translation>Apple MDM-systemuppdatering stöds inte</translation>
    </message>
    <message>
        <source>Preparing MDM OS Update scheduling</source>
        <translation>Förbereder schemaläggning av MDM-systemuppdatering</translation>
    </message>
    <message>
        <source>Download of dependency fileset failure</source>
        <translation>Hämtning av beroende filset misslyckades</translation>
    </message>
    <message>
        <source>Activation of dependency fileset failure</source>
        <translation>Aktivering av beroende filset misslyckades</translation>
    </message>
    <message>
        <source>Failed to make dependencies passive.</source>
        <translation>Det gick inte att göra beroenden passiva.</translation>
    </message>
    <message>
        <source>Failed to delete dependencies.</source>
        <translation>Det gick inte att ta bort beroenden.</translation>
    </message>
    <message>
        <source>Update of dependency fileset failure</source>
        <translation>Uppdatering av beroende filset misslyckades</translation>
    </message>
    <message>
        <source>Waiting for user to log out to install dependency...</source>
        <translation>Väntar på att användaren loggar ut för att installera ett beroende...</translation>
    </message>
    <message>
        <source>Dependency fileset failed</source>
        <translation>Beroende filset misslyckades</translation>
    </message>
    <message>
        <source>Dependency fileset has conflict(s)</source>
        <translation>Beroende filset har konflikter</translation>
    </message>
    <message>
        <source>Superseded by another DDM Configuration of the same type</source>
        <translation>Ersatt av en annan DDM-konfiguration av samma typ</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Överhoppad</translation>
    </message>
    <message>
        <source>Requirements Not Met: Will Not Retry</source>
        <translation>Krav ej uppfyllda: inget nytt försök</translation>
    </message>
    <message>
        <source>Excluded</source>
        <translation>Undantagen</translation>
    </message>
    <message>
        <source>Remote Wipe Executed</source>
        <translation>Fjärradering utförd</translation>
    </message>
    <message>
        <source>Requirements Met</source>
        <translation>Kraven uppfyllda</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>Installerad</translation>
    </message>
    <message>
        <source>Handled via MDM</source>
        <translation>Hanterad via MDM</translation>
    </message>
    <message>
        <source>Profile installation failure</source>
        <translation>Installationen av profilen misslyckades</translation>
    </message>
    <message>
        <source>Profiles cannot be managed via the profiles command since macOS 11</source>
        <translation>Profiler kan inte hanteras med kommandot profiles sedan macOS 11</translation>
    </message>
    <message>
        <source>Profile is partially installed.</source>
        <translation>Profilen är delvis installerad.</translation>
    </message>
    <message>
        <source>Windows Profile requires an MDM device.</source>
        <translation>En Windows-profil kräver en MDM-enhet.</translation>
    </message>
    <message>
        <source>Application missing on the client.</source>
        <translation>Programmet saknas på klienten.</translation>
    </message>
    <message>
        <source>Installed application is outdated.</source>
        <translation>Det installerade programmet är föråldrat.</translation>
    </message>
    <message>
        <source>Software Update missing on the client.</source>
        <translation>Programuppdateringen saknas på klienten.</translation>
    </message>
    <message>
        <source>Software Update is outdated.</source>
        <translation>Programuppdateringen är föråldrad.</translation>
    </message>
    <message>
        <source>Policy applied: Application blocked</source>
        <translation>Policy tillämpad: programmet blockerat</translation>
    </message>
    <message>
        <source>Policy applied at Google</source>
        <translation>Policy tillämpad hos Google</translation>
    </message>
    <message>
        <source>Removal blocked at Google</source>
        <translation>Borttagning blockerad hos Google</translation>
    </message>
    <message>
        <source>Policy removed at Google</source>
        <translation>Policy borttagen hos Google</translation>
    </message>
    <message>
        <source>Downloading: %1%</source>
        <translation>Hämtar: %1%</translation>
    </message>
    <message>
        <source>Installed via Kiosk</source>
        <translation>Installerad via Kiosk</translation>
    </message>
    <message>
        <source>Installed as dependency</source>
        <translation>Installerad som beroende</translation>
    </message>
    <message>
        <source>Fileset Error</source>
        <translation>Filsetsfel</translation>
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
        <translation>Viktig systemprogramvara installeras nu på datorn...</translation>
    </message>
    <message>
        <source>Do not shut down your computer.  It will automatically reboot when the installation is complete.</source>
        <translation>Stäng inte av datorn.  Den startas om automatiskt när installationen är klar.</translation>
    </message>
    <message>
        <source>iOS Enterprise - </source>
        <translation>iOS Enterprise - </translation>
    </message>
    <message>
        <source>iOS Document - </source>
        <translation>iOS-dokument - </translation>
    </message>
    <message>
        <source>Winget - </source>
        <translation>Winget - </translation>
    </message>
    <message>
        <source>Initial Revision</source>
        <translation>Första revisionen</translation>
    </message>
    <message>
        <source>days</source>
        <translation>dagar</translation>
    </message>
    <message>
        <source>hours</source>
        <translation>timmar</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>minuter</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>sekunder</translation>
    </message>
    <message>
        <source>ERROR: Body MUST contain the text &apos;%1&apos;.</source>
        <translation>FEL: Brödtexten MÅSTE innehålla texten &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>WARNING: Subject can contain the text &apos;%1&apos;.</source>
        <translation>VARNING: Ämnet kan innehålla texten &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>WARNING: Body can contain the text &apos;%1&apos;.</source>
        <translation>VARNING: Brödtexten kan innehålla texten &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Namn</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Användarnamn</translation>
    </message>
    <message>
        <source>EMail</source>
        <translation>E-post</translation>
    </message>
    <message>
        <source>First Name</source>
        <translation>Förnamn</translation>
    </message>
    <message>
        <source>Last Name</source>
        <translation>Efternamn</translation>
    </message>
    <message>
        <source>Full Name</source>
        <translation>Fullständigt namn</translation>
    </message>
    <message>
        <source>Text Literal</source>
        <translation>Textliteral</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP-adress</translation>
    </message>
    <message>
        <source>LDAP Spec</source>
        <translation>LDAP-specifikation</translation>
    </message>
    <message>
        <source>LDAP Spec NonRec</source>
        <translation>LDAP-specifikation icke-rekursiv</translation>
    </message>
    <message>
        <source>Text Replacement ID</source>
        <translation>Textersättnings-ID</translation>
    </message>
    <message>
        <source>Query</source>
        <translation>Fråga</translation>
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
        <translation>Valfri iOS-enhet</translation>
    </message>
    <message>
        <source>Requirement Scripts</source>
        <translation>Kravskript</translation>
    </message>
    <message>
        <source>Preflight Scripts</source>
        <translation>Förberedande skript</translation>
    </message>
    <message>
        <source>Activation Scripts</source>
        <translation>Aktiveringsskript</translation>
    </message>
    <message>
        <source>Postflight Scripts</source>
        <translation>Avslutande skript</translation>
    </message>
    <message>
        <source>Verification Scripts</source>
        <translation>Verifieringsskript</translation>
    </message>
    <message>
        <source>Pre-Uninstallation Scripts</source>
        <translation>Skript före avinstallation</translation>
    </message>
    <message>
        <source>Post-Uninstallation Scripts</source>
        <translation>Skript efter avinstallation</translation>
    </message>
    <message>
        <source>Package Installer Script</source>
        <translation>Paketinstallerarens skript</translation>
    </message>
    <message>
        <source>Unnamed</source>
        <translation>Namnlös</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Lyckades</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>Misslyckades</translation>
    </message>
    <message>
        <source>Conversion Error</source>
        <translation>Konverteringsfel</translation>
    </message>
    <message>
        <source>Value Not Acceptable</source>
        <translation>Värdet godtas inte</translation>
    </message>
    <message>
        <source>Attribute Does Not Exist In LDAP Schema</source>
        <translation>Attributet finns inte i LDAP-schemat</translation>
    </message>
    <message>
        <source>Matching LDAP User Not Found</source>
        <translation>Ingen matchande LDAP-användare hittades</translation>
    </message>
    <message>
        <source>An Expected LDAP Computer &apos;%1&apos; Was Not Found For This Client</source>
        <translation>Den förväntade LDAP-datorn '%1' hittades inte för den här klienten</translation>
    </message>
</context>
<context>
    <name>QueryExecutor</name>
    <message>
        <source>Error while executing query: %1
%2</source>
        <translation>Fel när frågan kördes: %1
%2</translation>
    </message>
    <message>
        <source>Error while getting report : %1
%2</source>
        <translation>Fel när rapporten hämtades: %1
%2</translation>
    </message>
    <message>
        <source>Error while executing report: invalid report %1</source>
        <translation>Fel när rapporten kördes: ogiltig rapport %1</translation>
    </message>
</context>
<context>
    <name>RuleModel</name>
    <message>
        <source>Expression</source>
        <translation>Uttryck</translation>
    </message>
</context>
<context>
    <name>ZipArchiver</name>
    <message>
        <source>unknown libarchive error</source>
        <translation>okänt libarchive-fel</translation>
    </message>
    <message>
        <source>Failed to read %1: %2</source>
        <translation>Det gick inte att läsa %1: %2</translation>
    </message>
    <message>
        <source>Refusing to extract %1 outside of %2</source>
        <translation>Vägrar att packa upp %1 utanför %2</translation>
    </message>
    <message>
        <source>Failed to create directory %1</source>
        <translation>Det gick inte att skapa mappen %1</translation>
    </message>
    <message>
        <source>Failed to extract file %1: %2</source>
        <translation>Det gick inte att packa upp filen %1: %2</translation>
    </message>
    <message>
        <source>Failed to write file data for %1: %2</source>
        <translation>Det gick inte att skriva fildata för %1: %2</translation>
    </message>
    <message>
        <source>Failed to add %1 to the zip file: %2</source>
        <translation>Det gick inte att lägga till %1 i zip-filen: %2</translation>
    </message>
    <message>
        <source>not a file, folder or link</source>
        <translation>inte en fil, mapp eller länk</translation>
    </message>
</context>
</TS>
