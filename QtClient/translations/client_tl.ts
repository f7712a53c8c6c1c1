<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tl">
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
        <translation>Patlang</translation>
    </message>
</context>
<context>
    <name>HX</name>
    <message>
        <source>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). filesize:%1. fileOffset:%2</source>
        <translation>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). laki ng file:%1. offset ng file:%2</translation>
    </message>
</context>
<context>
    <name>HX::Catalog</name>
    <message>
        <source>Current Model Number: %1

Filesets in Inventory:

</source>
        <translation>Kasalukuyang Numero ng Modelo: %1

Mga Fileset sa Imbentaryo:

</translation>
    </message>
    <message>
        <source>Filesets not meeting requirements:

</source>
        <translation>Mga Fileset na hindi tumutugon sa mga kinakailangan:

</translation>
    </message>
    <message>
        <source>
Worklist:

</source>
        <translation>
Listahan ng Gawain:

</translation>
    </message>
    <message>
        <source>&lt;Fileset name still unknown&gt; ID:%1, revision ID:%2</source>
        <translation>&lt;Hindi pa alam ang pangalan ng fileset&gt; ID:%1, ID ng rebisyon:%2</translation>
    </message>
    <message>
        <source>Checking for new model version</source>
        <translation>Tinitingnan kung may bagong bersyon ng modelo</translation>
    </message>
    <message>
        <source>Check for new model in %1 seconds</source>
        <translation>Titingnan ang bagong modelo sa loob ng %1 segundo</translation>
    </message>
    <message>
        <source>Downloading User Manifest</source>
        <translation>Dina-download ang user manifest</translation>
    </message>
    <message>
        <source>Downloading Smart Filter Manifests</source>
        <translation>Dina-download ang mga smart filter manifest</translation>
    </message>
    <message>
        <source>Downloading Imaging Manifest</source>
        <translation>Dina-download ang imaging manifest</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Tumatakbo</translation>
    </message>
    <message>
        <source>This computer will be shut down once its data is erased</source>
        <translation>Papatayin ang computer na ito kapag nabura na ang data nito</translation>
    </message>
    <message>
        <source>Executing Remote Wipe</source>
        <translation>Isinasagawa ang Remote Wipe</translation>
    </message>
    <message>
        <source>Activating %1</source>
        <translation>Ina-activate ang %1</translation>
    </message>
    <message>
        <source>Activating fileset %1 of %2</source>
        <translation>Ina-activate ang fileset %1 ng %2</translation>
    </message>
    <message>
        <source>%1 could not be installed by the package manager</source>
        <translation>Hindi ma-install ng package manager ang %1</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>Sinusuri ang mga file...</translation>
    </message>
    <message>
        <source>Verifying Files...</source>
        <translation>Bine-verify ang mga file...</translation>
    </message>
    <message>
        <source>Verifying %1 of %2 filesets</source>
        <translation>Bine-verify ang fileset %1 ng %2</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>Tumatakbo...</translation>
    </message>
    <message>
        <source>Finished Verifying Files...</source>
        <translation>Tapos na ang pag-verify ng mga file...</translation>
    </message>
    <message>
        <source>Downloading Fileset Container (%1)</source>
        <translation>Dina-download ang fileset container (%1)</translation>
    </message>
    <message>
        <source>Processing requirements of %1</source>
        <translation>Pinoproseso ang mga kinakailangan ng %1</translation>
    </message>
    <message>
        <source>No space left on device...Cannot download new Filesets.</source>
        <translation>Wala nang espasyo sa device...Hindi ma-download ang mga bagong fileset.</translation>
    </message>
    <message>
        <source>Downloading fileset %1 of %2</source>
        <translation>Dina-download ang fileset %1 ng %2</translation>
    </message>
    <message>
        <source> Installation Successful</source>
        <translation> Matagumpay ang pag-install</translation>
    </message>
    <message>
        <source> Installation Failed</source>
        <translation> Nabigo ang pag-install</translation>
    </message>
    <message>
        <source>Waiting for Dravik - %1</source>
        <translation>Naghihintay sa Dravik - %1</translation>
    </message>
    <message>
        <source>%1 (or one of its dependencies) not found on server</source>
        <translation>Hindi nahanap sa server ang %1 (o isa sa mga dependency nito)</translation>
    </message>
    <message>
        <source>Your computer needs to restart to finish updating the Halvex client.</source>
        <translation>Kailangang mag-restart ang iyong computer upang matapos ang pag-update ng Halvex client.</translation>
    </message>
    <message>
        <source>The update has been installed but cannot take effect until you restart.</source>
        <translation>Na-install na ang update ngunit hindi ito magkakabisa hangga&apos;t hindi ka nagre-restart.</translation>
    </message>
    <message>
        <source>Updating %1 to new version</source>
        <translation>Ina-update ang %1 sa bagong bersyon</translation>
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
        <translation>rebisyon </translation>
    </message>
    <message>
        <source>Processing %1</source>
        <translation>Pinoproseso ang %1</translation>
    </message>
    <message>
        <source>Executing %1...</source>
        <translation>Pinapatakbo ang %1...</translation>
    </message>
    <message>
        <source>Executing Files...</source>
        <translation>Pinapatakbo ang mga file...</translation>
    </message>
    <message>
        <source>Making %1 passive</source>
        <translation>Ginagawang passive ang %1</translation>
    </message>
    <message>
        <source>Deleting %1</source>
        <translation>Binubura ang %1</translation>
    </message>
    <message>
        <source>Deleting empty folders of %1</source>
        <translation>Binubura ang mga walang lamang folder ng %1</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>Sinusuri ang mga file...</translation>
    </message>
    <message>
        <source>Activating Files...</source>
        <translation>Ina-activate ang mga file...</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>Tumatakbo...</translation>
    </message>
</context>
<context>
    <name>HX::MainController</name>
    <message>
        <source>Running...</source>
        <translation>Tumatakbo...</translation>
    </message>
    <message>
        <source>Client is archived.</source>
        <translation>Naka-archive ang client.</translation>
    </message>
    <message>
        <source>Blocked by local restriction</source>
        <translation>Hinarangan ng lokal na paghihigpit</translation>
    </message>
    <message>
        <source>Installing %1</source>
        <translation>Ini-install ang %1</translation>
    </message>
    <message>
        <source>Connecting to HX Server...</source>
        <translation>Kumokonekta sa HX Server...</translation>
    </message>
</context>
<context>
    <name>HX::ServerConnection</name>
    <message>
        <source>Building list of files to download...</source>
        <translation>Binubuo ang listahan ng mga file na ida-download...</translation>
    </message>
    <message>
        <source>Downloading %1</source>
        <translation>Dina-download ang %1</translation>
    </message>
    <message>
        <source>Downloading subset for %1</source>
        <translation>Dina-download ang bahagi ng %1</translation>
    </message>
    <message>
        <source>Sending download request to server...</source>
        <translation>Ipinapadala ang kahilingan sa pag-download sa server...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Nagda-download...</translation>
    </message>
</context>
<context>
    <name>HXIFieldChoice</name>
    <message>
        <source>true</source>
        <translation>totoo</translation>
    </message>
    <message>
        <source>false</source>
        <translation>hindi totoo</translation>
    </message>
</context>
<context>
    <name>KioskServerController</name>
    <message>
        <source>Installing Software...</source>
        <translation>Ini-install ang software...</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>One of the parameters is invalid.</source>
        <translation>Hindi wasto ang isa sa mga parameter.</translation>
    </message>
    <message>
        <source>Inventory server seems to be offline.</source>
        <translation>Mukhang offline ang inventory server.</translation>
    </message>
    <message>
        <source>Restarting apache timed out.</source>
        <translation>Nag-time out ang pag-restart ng apache.</translation>
    </message>
    <message>
        <source>Database Exception occurred.</source>
        <translation>Nagkaroon ng Database Exception.</translation>
    </message>
    <message>
        <source>The smart group cannot be deleted/modified because is managed by a deployment.</source>
        <translation>Hindi maaaring burahin/baguhin ang smart group dahil pinamamahalaan ito ng isang deployment.</translation>
    </message>
    <message>
        <source>Invalid Fileset container</source>
        <translation>Hindi wastong Fileset container</translation>
    </message>
    <message>
        <source>The group is not a smart group.</source>
        <translation>Hindi smart group ang grupo.</translation>
    </message>
    <message>
        <source>Fileset is not complete.</source>
        <translation>Hindi kumpleto ang fileset.</translation>
    </message>
    <message>
        <source>Item not found.</source>
        <translation>Hindi nahanap ang item.</translation>
    </message>
    <message>
        <source>The same item (or an item with the same name) already exists.</source>
        <translation>Umiiral na ang parehong item (o isang item na may parehong pangalan).</translation>
    </message>
    <message>
        <source>One of the parameters of the request is wrong.</source>
        <translation>Mali ang isa sa mga parameter ng request.</translation>
    </message>
    <message>
        <source>Invalid mobile association.</source>
        <translation>Hindi wastong mobile association.</translation>
    </message>
    <message>
        <source>Unknown admin.</source>
        <translation>Hindi kilalang admin.</translation>
    </message>
    <message>
        <source>Model update running.</source>
        <translation>Tumatakbo ang pag-update ng model.</translation>
    </message>
    <message>
        <source>Not enough disk space.</source>
        <translation>Kulang ang espasyo sa disk.</translation>
    </message>
    <message>
        <source>Invalid CRC.</source>
        <translation>Hindi wastong CRC.</translation>
    </message>
    <message>
        <source>Revert model occurred.</source>
        <translation>Naibalik ang model.</translation>
    </message>
    <message>
        <source>Lock or unlock command failed.</source>
        <translation>Nabigo ang utos na mag-lock o mag-unlock.</translation>
    </message>
    <message>
        <source>Permission denied.</source>
        <translation>Tinanggihan ang pahintulot.</translation>
    </message>
    <message>
        <source>Admin busy: action already in progress.</source>
        <translation>Abala ang admin: isinasagawa na ang aksyon.</translation>
    </message>
    <message>
        <source>Unknown admin session</source>
        <translation>Hindi kilalang admin session</translation>
    </message>
    <message>
        <source>Illegal admin request.</source>
        <translation>Hindi pinapayagang admin request.</translation>
    </message>
    <message>
        <source>Internal error (%1).</source>
        <translation>Panloob na error (%1).</translation>
    </message>
    <message>
        <source>schedule LDAP extraction</source>
        <translation>iiskedyul ang pagkuha mula sa LDAP</translation>
    </message>
    <message>
        <source>set/remove wipe flag</source>
        <translation>itakda/alisin ang flag ng pagbura</translation>
    </message>
    <message>
        <source>get iOS fileset report</source>
        <translation>kunin ang ulat ng iOS fileset</translation>
    </message>
    <message>
        <source>schedule evaluation of smart groups after an auto enrollment</source>
        <translation>iiskedyul ang pagsusuri ng mga smart group pagkatapos ng awtomatikong pag-enroll</translation>
    </message>
    <message>
        <source>get fileset report</source>
        <translation>kunin ang ulat ng fileset</translation>
    </message>
    <message>
        <source>Failed CRC Validation</source>
        <translation>Nabigo ang pagpapatunay ng CRC</translation>
    </message>
    <message>
        <source>Waiting for user to log out...</source>
        <translation>Hinihintay na mag-log out ang user...</translation>
    </message>
    <message>
        <source>Waiting for user to log in...</source>
        <translation>Hinihintay na mag-log in ang user...</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>Error sa network</translation>
    </message>
    <message>
        <source>Waiting for dravik...</source>
        <translation>Hinihintay ang Dravik...</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Walang ginagawa</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Dina-download</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Na-download</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Aktibo</translation>
    </message>
    <message>
        <source>Passive</source>
        <translation>Pasibo</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>Binura</translation>
    </message>
    <message>
        <source>Installed Successfully</source>
        <translation>Matagumpay na na-install</translation>
    </message>
    <message>
        <source>Install failed</source>
        <translation>Nabigo ang pag-install</translation>
    </message>
    <message>
        <source>Disk Full!</source>
        <translation>Puno na ang disk!</translation>
    </message>
    <message>
        <source>Installer running now</source>
        <translation>Tumatakbo na ngayon ang installer</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Files were not found on the server</source>
        <translation>Hindi nakita ang mga file sa server</translation>
    </message>
    <message>
        <source>Error while downloading from server</source>
        <translation>Nagkaroon ng error habang nagda-download mula sa server</translation>
    </message>
    <message>
        <source>Associated</source>
        <translation>Naiugnay</translation>
    </message>
    <message>
        <source>Dravik/Server Disk Full</source>
        <translation>Puno na ang disk ng Dravik/server</translation>
    </message>
    <message>
        <source>Installation cancelled by the user</source>
        <translation>Kinansela ng user ang pag-install</translation>
    </message>
    <message>
        <source>Fileset install failed, a more recent version is installed</source>
        <translation>Nabigo ang pag-install ng fileset, may naka-install na mas bagong bersyon</translation>
    </message>
    <message>
        <source>Uninstaller running now</source>
        <translation>Tumatakbo na ngayon ang uninstaller</translation>
    </message>
    <message>
        <source>Uninstall failed</source>
        <translation>Nabigo ang pag-uninstall</translation>
    </message>
    <message>
        <source>Activating...</source>
        <translation>Ina-activate...</translation>
    </message>
    <message>
        <source>Script execution failure</source>
        <translation>Nabigo ang pagpapatakbo ng script</translation>
    </message>
    <message>
        <source>Not installed: client is inventory only.</source>
        <translation>Hindi na-install: pang-imbentaryo lamang ang client.</translation>
    </message>
    <message>
        <source>In Conflict(s)</source>
        <translation>May salungatan</translation>
    </message>
    <message>
        <source>Available in Kiosk</source>
        <translation>Makukuha sa Kiosk</translation>
    </message>
    <message>
        <source>Not available in Kiosk because a non Kiosk revision is installed</source>
        <translation>Hindi makukuha sa Kiosk dahil may naka-install na rebisyong hindi mula sa Kiosk</translation>
    </message>
    <message>
        <source>Halvex client is about to close.</source>
        <translation>Malapit nang magsara ang Halvex client.</translation>
    </message>
    <message>
        <source>Requirements Not Met: Winget</source>
        <translation>Hindi natugunan ang mga kinakailangan: Winget</translation>
    </message>
    <message>
        <source>Requirements Not Met: Script</source>
        <translation>Hindi natugunan ang mga kinakailangan: Script</translation>
    </message>
    <message>
        <source>Requirements Not Met: Insufficient Memory</source>
        <translation>Hindi natugunan ang mga kinakailangan: Kulang ang memory</translation>
    </message>
    <message>
        <source>Requirements Not Met: System Version</source>
        <translation>Hindi natugunan ang mga kinakailangan: Bersyon ng system</translation>
    </message>
    <message>
        <source>Requirements Not Met: Architecture</source>
        <translation>Hindi natugunan ang mga kinakailangan: Arkitektura</translation>
    </message>
    <message>
        <source>Waiting for higher priority Filesets...</source>
        <translation>Hinihintay ang mga Fileset na mas mataas ang priyoridad...</translation>
    </message>
    <message>
        <source>Mac App Store license fatal error</source>
        <translation>Malubhang error sa lisensya ng Mac App Store</translation>
    </message>
    <message>
        <source>Mac App Store license associated</source>
        <translation>Naiugnay ang lisensya ng Mac App Store</translation>
    </message>
    <message>
        <source>Not Enough App Store VPP license</source>
        <translation>Kulang ang mga lisensya ng App Store VPP</translation>
    </message>
    <message>
        <source>User needs to accept the invite to the organization with a valid iTunes account.</source>
        <translation>Kailangang tanggapin ng user ang imbitasyon ng organisasyon gamit ang isang wastong iTunes account.</translation>
    </message>
    <message>
        <source>No VPP license associated to this fileset</source>
        <translation>Walang lisensya ng VPP na nakaugnay sa fileset na ito</translation>
    </message>
    <message>
        <source>No VPP user for this application&apos;s VPP token associated to the device.</source>
        <translation>Walang user ng VPP para sa VPP token ng application na ito na nakaugnay sa device.</translation>
    </message>
    <message>
        <source>VPP user is retired.</source>
        <translation>Retirado na ang user ng VPP.</translation>
    </message>
    <message>
        <source>No VPP token associated to this fileset</source>
        <translation>Walang VPP token na nakaugnay sa fileset na ito</translation>
    </message>
    <message>
        <source>Installed via Mac App Store</source>
        <translation>Na-install sa pamamagitan ng Mac App Store</translation>
    </message>
    <message>
        <source>Installing via Mac App Store (can take some time)</source>
        <translation>Ini-install sa pamamagitan ng Mac App Store (maaaring matagalan)</translation>
    </message>
    <message>
        <source>VPP License for asset can not be assigned to a device</source>
        <translation>Hindi maitatalaga sa isang device ang lisensya ng VPP para sa asset</translation>
    </message>
    <message>
        <source>Application is not a VPP application.</source>
        <translation>Hindi VPP application ang application.</translation>
    </message>
    <message>
        <source>Apple MDM OS Update is not supported</source>
        <translation>Hindi suportado ang Apple MDM OS Update</translation>
    </message>
    <message>
        <source>Preparing MDM OS Update scheduling</source>
        <translation>Inihahanda ang pag-iskedyul ng MDM OS Update</translation>
    </message>
    <message>
        <source>Download of dependency fileset failure</source>
        <translation>Nabigo ang pag-download ng dependency fileset</translation>
    </message>
    <message>
        <source>Activation of dependency fileset failure</source>
        <translation>Nabigo ang pag-activate ng dependency fileset</translation>
    </message>
    <message>
        <source>Failed to make dependencies passive.</source>
        <translation>Hindi magawang pasibo ang mga dependency.</translation>
    </message>
    <message>
        <source>Failed to delete dependencies.</source>
        <translation>Hindi mabura ang mga dependency.</translation>
    </message>
    <message>
        <source>Update of dependency fileset failure</source>
        <translation>Nabigo ang pag-update ng dependency fileset</translation>
    </message>
    <message>
        <source>Waiting for user to log out to install dependency...</source>
        <translation>Hinihintay na mag-log out ang user upang i-install ang dependency...</translation>
    </message>
    <message>
        <source>Dependency fileset failed</source>
        <translation>Nabigo ang dependency fileset</translation>
    </message>
    <message>
        <source>Dependency fileset has conflict(s)</source>
        <translation>May salungatan ang dependency fileset</translation>
    </message>
    <message>
        <source>Superseded by another DDM Configuration of the same type</source>
        <translation>Pinalitan ng ibang DDM Configuration na may parehong uri</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Nilaktawan</translation>
    </message>
    <message>
        <source>Requirements Not Met: Will Not Retry</source>
        <translation>Hindi natugunan ang mga kinakailangan: Hindi na susubukang muli</translation>
    </message>
    <message>
        <source>Excluded</source>
        <translation>Hindi isinama</translation>
    </message>
    <message>
        <source>Remote Wipe Executed</source>
        <translation>Naisagawa ang Remote Wipe</translation>
    </message>
    <message>
        <source>Requirements Met</source>
        <translation>Natugunan ang mga kinakailangan</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>Naka-install</translation>
    </message>
    <message>
        <source>Handled via MDM</source>
        <translation>Pinangasiwaan sa pamamagitan ng MDM</translation>
    </message>
    <message>
        <source>Profile installation failure</source>
        <translation>Nabigo ang pag-install ng profile</translation>
    </message>
    <message>
        <source>Profiles cannot be managed via the profiles command since macOS 11</source>
        <translation>Hindi na mapapamahalaan ang mga profile gamit ang command na profiles mula noong macOS 11</translation>
    </message>
    <message>
        <source>Profile is partially installed.</source>
        <translation>Bahagya lamang na naka-install ang profile.</translation>
    </message>
    <message>
        <source>Windows Profile requires an MDM device.</source>
        <translation>Nangangailangan ang Windows Profile ng isang MDM device.</translation>
    </message>
    <message>
        <source>Application missing on the client.</source>
        <translation>Wala sa client ang application.</translation>
    </message>
    <message>
        <source>Installed application is outdated.</source>
        <translation>Luma na ang naka-install na application.</translation>
    </message>
    <message>
        <source>Software Update missing on the client.</source>
        <translation>Wala sa client ang Software Update.</translation>
    </message>
    <message>
        <source>Software Update is outdated.</source>
        <translation>Luma na ang Software Update.</translation>
    </message>
    <message>
        <source>Policy applied: Application blocked</source>
        <translation>Nailapat ang patakaran: Hinarangan ang application</translation>
    </message>
    <message>
        <source>Policy applied at Google</source>
        <translation>Nailapat ang patakaran sa Google</translation>
    </message>
    <message>
        <source>Removal blocked at Google</source>
        <translation>Hinarangan ang pag-alis sa Google</translation>
    </message>
    <message>
        <source>Policy removed at Google</source>
        <translation>Inalis ang patakaran sa Google</translation>
    </message>
    <message>
        <source>Downloading: %1%</source>
        <translation>Dina-download: %1%</translation>
    </message>
    <message>
        <source>Installed via Kiosk</source>
        <translation>Na-install sa pamamagitan ng Kiosk</translation>
    </message>
    <message>
        <source>Installed as dependency</source>
        <translation>Na-install bilang dependency</translation>
    </message>
    <message>
        <source>Fileset Error</source>
        <translation>Error sa Fileset</translation>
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
        <translation>Mahalagang system software ang ini-install ngayon sa iyong computer...</translation>
    </message>
    <message>
        <source>Do not shut down your computer.  It will automatically reboot when the installation is complete.</source>
        <translation>Huwag i-shut down ang iyong computer.  Awtomatiko itong magre-reboot kapag tapos na ang pag-install.</translation>
    </message>
    <message>
        <source>iOS Enterprise - </source>
        <translation>iOS Enterprise - </translation>
    </message>
    <message>
        <source>iOS Document - </source>
        <translation>iOS Document - </translation>
    </message>
    <message>
        <source>Winget - </source>
        <translation>Winget - </translation>
    </message>
    <message>
        <source>Initial Revision</source>
        <translation>Unang Rebisyon</translation>
    </message>
    <message>
        <source>days</source>
        <translation>araw</translation>
    </message>
    <message>
        <source>hours</source>
        <translation>oras</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>minuto</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>segundo</translation>
    </message>
    <message>
        <source>ERROR: Body MUST contain the text &apos;%1&apos;.</source>
        <translation>ERROR: DAPAT maglaman ang Body ng tekstong &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>WARNING: Subject can contain the text &apos;%1&apos;.</source>
        <translation>BABALA: Maaaring maglaman ang Subject ng tekstong &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>WARNING: Body can contain the text &apos;%1&apos;.</source>
        <translation>BABALA: Maaaring maglaman ang Body ng tekstong &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Pangalan</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Username</translation>
    </message>
    <message>
        <source>EMail</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>First Name</source>
        <translation>Unang pangalan</translation>
    </message>
    <message>
        <source>Last Name</source>
        <translation>Apelyido</translation>
    </message>
    <message>
        <source>Full Name</source>
        <translation>Buong pangalan</translation>
    </message>
    <message>
        <source>Text Literal</source>
        <translation>Literal na teksto</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP address</translation>
    </message>
    <message>
        <source>LDAP Spec</source>
        <translation>LDAP Spec</translation>
    </message>
    <message>
        <source>LDAP Spec NonRec</source>
        <translation>LDAP Spec na hindi recursive</translation>
    </message>
    <message>
        <source>Text Replacement ID</source>
        <translation>ID ng pagpapalit ng teksto</translation>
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
        <translation>Anumang iOS device</translation>
    </message>
    <message>
        <source>Requirement Scripts</source>
        <translation>Mga Script ng Kinakailangan</translation>
    </message>
    <message>
        <source>Preflight Scripts</source>
        <translation>Mga Script Bago ang Pag-install</translation>
    </message>
    <message>
        <source>Activation Scripts</source>
        <translation>Mga Script ng Pag-activate</translation>
    </message>
    <message>
        <source>Postflight Scripts</source>
        <translation>Mga Script Pagkatapos ng Pag-install</translation>
    </message>
    <message>
        <source>Verification Scripts</source>
        <translation>Mga Script ng Pagpapatunay</translation>
    </message>
    <message>
        <source>Pre-Uninstallation Scripts</source>
        <translation>Mga Script Bago ang Pag-uninstall</translation>
    </message>
    <message>
        <source>Post-Uninstallation Scripts</source>
        <translation>Mga Script Pagkatapos ng Pag-uninstall</translation>
    </message>
    <message>
        <source>Package Installer Script</source>
        <translation>Script ng Installer ng Package</translation>
    </message>
    <message>
        <source>Unnamed</source>
        <translation>Walang pangalan</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Tagumpay</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>Nabigo</translation>
    </message>
    <message>
        <source>Conversion Error</source>
        <translation>Error sa Pag-convert</translation>
    </message>
    <message>
        <source>Value Not Acceptable</source>
        <translation>Hindi Katanggap-tanggap na Halaga</translation>
    </message>
    <message>
        <source>Attribute Does Not Exist In LDAP Schema</source>
        <translation>Walang Ganitong Attribute sa LDAP Schema</translation>
    </message>
    <message>
        <source>Matching LDAP User Not Found</source>
        <translation>Walang Nahanap na Katugmang LDAP User</translation>
    </message>
    <message>
        <source>An Expected LDAP Computer &apos;%1&apos; Was Not Found For This Client</source>
        <translation>Hindi Nahanap ang Inaasahang LDAP Computer na '%1' para sa Client na Ito</translation>
    </message>
</context>
<context>
    <name>QueryExecutor</name>
    <message>
        <source>Error while executing query: %1
%2</source>
        <translation>Error habang pinapatakbo ang query: %1
%2</translation>
    </message>
    <message>
        <source>Error while getting report : %1
%2</source>
        <translation>Error habang kinukuha ang report: %1
%2</translation>
    </message>
    <message>
        <source>Error while executing report: invalid report %1</source>
        <translation>Error habang pinapatakbo ang report: hindi wastong report %1</translation>
    </message>
</context>
<context>
    <name>RuleModel</name>
    <message>
        <source>Expression</source>
        <translation>Ekspresyon</translation>
    </message>
</context>
<context>
    <name>ZipArchiver</name>
    <message>
        <source>unknown libarchive error</source>
        <translation>hindi kilalang error ng libarchive</translation>
    </message>
    <message>
        <source>Failed to read %1: %2</source>
        <translation>Hindi nabasa ang %1: %2</translation>
    </message>
    <message>
        <source>Refusing to extract %1 outside of %2</source>
        <translation>Tinatanggihang i-extract ang %1 sa labas ng %2</translation>
    </message>
    <message>
        <source>Failed to create directory %1</source>
        <translation>Hindi nagawa ang folder na %1</translation>
    </message>
    <message>
        <source>Failed to extract file %1: %2</source>
        <translation>Hindi na-extract ang file na %1: %2</translation>
    </message>
    <message>
        <source>Failed to write file data for %1: %2</source>
        <translation>Hindi naisulat ang data ng file para sa %1: %2</translation>
    </message>
    <message>
        <source>Failed to add %1 to the zip file: %2</source>
        <translation>Hindi naidagdag ang %1 sa zip file: %2</translation>
    </message>
    <message>
        <source>not a file, folder or link</source>
        <translation>hindi file, folder, o link</translation>
    </message>
</context>
</TS>
