<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="th">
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
        <translation>ฟิลด์</translation>
    </message>
</context>
<context>
    <name>HX</name>
    <message>
        <source>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). filesize:%1. fileOffset:%2</source>
        <translation>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). ขนาดไฟล์:%1. ออฟเซ็ตไฟล์:%2</translation>
    </message>
</context>
<context>
    <name>HX::Catalog</name>
    <message>
        <source>Current Model Number: %1

Filesets in Inventory:

</source>
        <translation>หมายเลขโมเดลปัจจุบัน: %1

ชุดไฟล์ในรายการ:

</translation>
    </message>
    <message>
        <source>Filesets not meeting requirements:

</source>
        <translation>ชุดไฟล์ที่ไม่ตรงตามข้อกำหนด:

</translation>
    </message>
    <message>
        <source>
Worklist:

</source>
        <translation>
รายการงาน:

</translation>
    </message>
    <message>
        <source>&lt;Fileset name still unknown&gt; ID:%1, revision ID:%2</source>
        <translation>&lt;ยังไม่ทราบชื่อชุดไฟล์&gt; ID:%1, ID รุ่น:%2</translation>
    </message>
    <message>
        <source>Checking for new model version</source>
        <translation>กำลังตรวจสอบเวอร์ชันโมเดลใหม่</translation>
    </message>
    <message>
        <source>Check for new model in %1 seconds</source>
        <translation>ตรวจสอบโมเดลใหม่ในอีก %1 วินาที</translation>
    </message>
    <message>
        <source>Downloading User Manifest</source>
        <translation>กำลังดาวน์โหลดแมนิเฟสต์ผู้ใช้</translation>
    </message>
    <message>
        <source>Downloading Smart Filter Manifests</source>
        <translation>กำลังดาวน์โหลดแมนิเฟสต์ตัวกรองอัจฉริยะ</translation>
    </message>
    <message>
        <source>Downloading Imaging Manifest</source>
        <translation>กำลังดาวน์โหลดแมนิเฟสต์อิมเมจ</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>กำลังทำงาน</translation>
    </message>
    <message>
        <source>This computer will be shut down once its data is erased</source>
        <translation>คอมพิวเตอร์เครื่องนี้จะปิดลงเมื่อลบข้อมูลเสร็จ</translation>
    </message>
    <message>
        <source>Executing Remote Wipe</source>
        <translation>กำลังล้างข้อมูลจากระยะไกล</translation>
    </message>
    <message>
        <source>Activating %1</source>
        <translation>กำลังเปิดใช้งาน %1</translation>
    </message>
    <message>
        <source>Activating fileset %1 of %2</source>
        <translation>กำลังเปิดใช้งานชุดไฟล์ %1 จาก %2</translation>
    </message>
    <message>
        <source>%1 could not be installed by the package manager</source>
        <translation>ตัวจัดการแพ็กเกจไม่สามารถติดตั้ง %1 ได้</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>กำลังตรวจสอบไฟล์...</translation>
    </message>
    <message>
        <source>Verifying Files...</source>
        <translation>กำลังยืนยันไฟล์...</translation>
    </message>
    <message>
        <source>Verifying %1 of %2 filesets</source>
        <translation>กำลังยืนยันชุดไฟล์ %1 จาก %2</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>กำลังทำงาน...</translation>
    </message>
    <message>
        <source>Finished Verifying Files...</source>
        <translation>ยืนยันไฟล์เสร็จแล้ว...</translation>
    </message>
    <message>
        <source>Downloading Fileset Container (%1)</source>
        <translation>กำลังดาวน์โหลดคอนเทนเนอร์ชุดไฟล์ (%1)</translation>
    </message>
    <message>
        <source>Processing requirements of %1</source>
        <translation>กำลังประมวลผลข้อกำหนดของ %1</translation>
    </message>
    <message>
        <source>No space left on device...Cannot download new Filesets.</source>
        <translation>ไม่มีพื้นที่เหลือบนอุปกรณ์...ไม่สามารถดาวน์โหลดชุดไฟล์ใหม่ได้</translation>
    </message>
    <message>
        <source>Downloading fileset %1 of %2</source>
        <translation>กำลังดาวน์โหลดชุดไฟล์ %1 จาก %2</translation>
    </message>
    <message>
        <source> Installation Successful</source>
        <translation> ติดตั้งสำเร็จ</translation>
    </message>
    <message>
        <source> Installation Failed</source>
        <translation> ติดตั้งไม่สำเร็จ</translation>
    </message>
    <message>
        <source>Waiting for Dravik - %1</source>
        <translation>กำลังรอ Dravik - %1</translation>
    </message>
    <message>
        <source>%1 (or one of its dependencies) not found on server</source>
        <translation>ไม่พบ %1 (หรือหนึ่งในส่วนที่ต้องพึ่งพา) บนเซิร์ฟเวอร์</translation>
    </message>
    <message>
        <source>Your computer needs to restart to finish updating the Halvex client.</source>
        <translation>คอมพิวเตอร์ของคุณต้องรีสตาร์ทเพื่อให้การอัปเดตไคลเอนต์ Halvex เสร็จสมบูรณ์</translation>
    </message>
    <message>
        <source>The update has been installed but cannot take effect until you restart.</source>
        <translation>ติดตั้งการอัปเดตแล้ว แต่จะมีผลหลังจากคุณรีสตาร์ทเท่านั้น</translation>
    </message>
    <message>
        <source>Updating %1 to new version</source>
        <translation>กำลังอัปเดต %1 เป็นเวอร์ชันใหม่</translation>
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
        <translation>รุ่น </translation>
    </message>
    <message>
        <source>Processing %1</source>
        <translation>กำลังประมวลผล %1</translation>
    </message>
    <message>
        <source>Executing %1...</source>
        <translation>กำลังเรียกใช้ %1...</translation>
    </message>
    <message>
        <source>Executing Files...</source>
        <translation>กำลังเรียกใช้ไฟล์...</translation>
    </message>
    <message>
        <source>Making %1 passive</source>
        <translation>กำลังทำให้ %1 เป็นแบบพาสซีฟ</translation>
    </message>
    <message>
        <source>Deleting %1</source>
        <translation>กำลังลบ %1</translation>
    </message>
    <message>
        <source>Deleting empty folders of %1</source>
        <translation>กำลังลบโฟลเดอร์ว่างของ %1</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>กำลังตรวจสอบไฟล์...</translation>
    </message>
    <message>
        <source>Activating Files...</source>
        <translation>กำลังเปิดใช้งานไฟล์...</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>กำลังทำงาน...</translation>
    </message>
</context>
<context>
    <name>HX::MainController</name>
    <message>
        <source>Running...</source>
        <translation>กำลังทำงาน...</translation>
    </message>
    <message>
        <source>Client is archived.</source>
        <translation>ไคลเอนต์ถูกเก็บถาวรแล้ว</translation>
    </message>
    <message>
        <source>Blocked by local restriction</source>
        <translation>ถูกบล็อกโดยข้อจำกัดภายในเครื่อง</translation>
    </message>
    <message>
        <source>Installing %1</source>
        <translation>กำลังติดตั้ง %1</translation>
    </message>
    <message>
        <source>Connecting to HX Server...</source>
        <translation>กำลังเชื่อมต่อกับ HX Server...</translation>
    </message>
</context>
<context>
    <name>HX::ServerConnection</name>
    <message>
        <source>Building list of files to download...</source>
        <translation>กำลังสร้างรายการไฟล์ที่จะดาวน์โหลด...</translation>
    </message>
    <message>
        <source>Downloading %1</source>
        <translation>กำลังดาวน์โหลด %1</translation>
    </message>
    <message>
        <source>Downloading subset for %1</source>
        <translation>กำลังดาวน์โหลดบางส่วนของ %1</translation>
    </message>
    <message>
        <source>Sending download request to server...</source>
        <translation>กำลังส่งคำขอดาวน์โหลดไปยังเซิร์ฟเวอร์...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>กำลังดาวน์โหลด...</translation>
    </message>
</context>
<context>
    <name>HXIFieldChoice</name>
    <message>
        <source>true</source>
        <translation>จริง</translation>
    </message>
    <message>
        <source>false</source>
        <translation>เท็จ</translation>
    </message>
</context>
<context>
    <name>KioskServerController</name>
    <message>
        <source>Installing Software...</source>
        <translation>กำลังติดตั้งซอฟต์แวร์...</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>One of the parameters is invalid.</source>
        <translation>พารามิเตอร์ตัวหนึ่งไม่ถูกต้อง</translation>
    </message>
    <message>
        <source>Inventory server seems to be offline.</source>
        <translation>ดูเหมือนว่าเซิร์ฟเวอร์สินค้าคงคลังจะออฟไลน์อยู่</translation>
    </message>
    <message>
        <source>Restarting apache timed out.</source>
        <translation>การเริ่ม apache ใหม่หมดเวลา</translation>
    </message>
    <message>
        <source>Database Exception occurred.</source>
        <translation>เกิดข้อยกเว้นของฐานข้อมูล</translation>
    </message>
    <message>
        <source>The smart group cannot be deleted/modified because is managed by a deployment.</source>
        <translation>ไม่สามารถลบ/แก้ไขกลุ่มอัจฉริยะได้ เนื่องจากถูกจัดการโดยการปรับใช้</translation>
    </message>
    <message>
        <source>Invalid Fileset container</source>
        <translation>คอนเทนเนอร์ไฟล์เซ็ตไม่ถูกต้อง</translation>
    </message>
    <message>
        <source>The group is not a smart group.</source>
        <translation>กลุ่มนี้ไม่ใช่กลุ่มอัจฉริยะ</translation>
    </message>
    <message>
        <source>Fileset is not complete.</source>
        <translation>ไฟล์เซ็ตไม่สมบูรณ์</translation>
    </message>
    <message>
        <source>Item not found.</source>
        <translation>ไม่พบรายการ</translation>
    </message>
    <message>
        <source>The same item (or an item with the same name) already exists.</source>
        <translation>มีรายการเดียวกัน (หรือรายการที่มีชื่อเดียวกัน) อยู่แล้ว</translation>
    </message>
    <message>
        <source>One of the parameters of the request is wrong.</source>
        <translation>พารามิเตอร์ตัวหนึ่งของคำขอไม่ถูกต้อง</translation>
    </message>
    <message>
        <source>Invalid mobile association.</source>
        <translation>การเชื่อมโยงอุปกรณ์มือถือไม่ถูกต้อง</translation>
    </message>
    <message>
        <source>Unknown admin.</source>
        <translation>ไม่รู้จักผู้ดูแลระบบ</translation>
    </message>
    <message>
        <source>Model update running.</source>
        <translation>กำลังอัปเดตโมเดล</translation>
    </message>
    <message>
        <source>Not enough disk space.</source>
        <translation>พื้นที่ดิสก์ไม่เพียงพอ</translation>
    </message>
    <message>
        <source>Invalid CRC.</source>
        <translation>CRC ไม่ถูกต้อง</translation>
    </message>
    <message>
        <source>Revert model occurred.</source>
        <translation>โมเดลถูกย้อนกลับแล้ว</translation>
    </message>
    <message>
        <source>Lock or unlock command failed.</source>
        <translation>คำสั่งล็อกหรือปลดล็อกล้มเหลว</translation>
    </message>
    <message>
        <source>Permission denied.</source>
        <translation>การเข้าถึงถูกปฏิเสธ</translation>
    </message>
    <message>
        <source>Admin busy: action already in progress.</source>
        <translation>ผู้ดูแลระบบไม่ว่าง: การดำเนินการกำลังดำเนินอยู่แล้ว</translation>
    </message>
    <message>
        <source>Unknown admin session</source>
        <translation>ไม่รู้จักเซสชันผู้ดูแลระบบ</translation>
    </message>
    <message>
        <source>Illegal admin request.</source>
        <translation>คำขอของผู้ดูแลระบบไม่ได้รับอนุญาต</translation>
    </message>
    <message>
        <source>Internal error (%1).</source>
        <translation>ข้อผิดพลาดภายใน (%1)</translation>
    </message>
    <message>
        <source>schedule LDAP extraction</source>
        <translation>กำหนดเวลาการดึงข้อมูล LDAP</translation>
    </message>
    <message>
        <source>set/remove wipe flag</source>
        <translation>ตั้งค่า/ลบแฟล็กการล้างข้อมูล</translation>
    </message>
    <message>
        <source>get iOS fileset report</source>
        <translation>รับรายงาน Fileset ของ iOS</translation>
    </message>
    <message>
        <source>schedule evaluation of smart groups after an auto enrollment</source>
        <translation>กำหนดเวลาการประเมินกลุ่มอัจฉริยะหลังการลงทะเบียนอัตโนมัติ</translation>
    </message>
    <message>
        <source>get fileset report</source>
        <translation>รับรายงาน Fileset</translation>
    </message>
    <message>
        <source>Failed CRC Validation</source>
        <translation>การตรวจสอบ CRC ล้มเหลว</translation>
    </message>
    <message>
        <source>Waiting for user to log out...</source>
        <translation>กำลังรอให้ผู้ใช้ออกจากระบบ...</translation>
    </message>
    <message>
        <source>Waiting for user to log in...</source>
        <translation>กำลังรอให้ผู้ใช้เข้าสู่ระบบ...</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>ข้อผิดพลาดของเครือข่าย</translation>
    </message>
    <message>
        <source>Waiting for dravik...</source>
        <translation>กำลังรอ Dravik...</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>ว่าง</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>กำลังดาวน์โหลด</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>ดาวน์โหลดแล้ว</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>ใช้งานอยู่</translation>
    </message>
    <message>
        <source>Passive</source>
        <translation>พาสซีฟ</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>ลบแล้ว</translation>
    </message>
    <message>
        <source>Installed Successfully</source>
        <translation>ติดตั้งสำเร็จ</translation>
    </message>
    <message>
        <source>Install failed</source>
        <translation>การติดตั้งล้มเหลว</translation>
    </message>
    <message>
        <source>Disk Full!</source>
        <translation>ดิสก์เต็ม!</translation>
    </message>
    <message>
        <source>Installer running now</source>
        <translation>ตัวติดตั้งกำลังทำงาน</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>ข้อผิดพลาด</translation>
    </message>
    <message>
        <source>Files were not found on the server</source>
        <translation>ไม่พบไฟล์บนเซิร์ฟเวอร์</translation>
    </message>
    <message>
        <source>Error while downloading from server</source>
        <translation>เกิดข้อผิดพลาดขณะดาวน์โหลดจากเซิร์ฟเวอร์</translation>
    </message>
    <message>
        <source>Associated</source>
        <translation>เชื่อมโยงแล้ว</translation>
    </message>
    <message>
        <source>Dravik/Server Disk Full</source>
        <translation>ดิสก์ของ Dravik/เซิร์ฟเวอร์เต็ม</translation>
    </message>
    <message>
        <source>Installation cancelled by the user</source>
        <translation>ผู้ใช้ยกเลิกการติดตั้ง</translation>
    </message>
    <message>
        <source>Fileset install failed, a more recent version is installed</source>
        <translation>การติดตั้ง Fileset ล้มเหลว มีการติดตั้งเวอร์ชันที่ใหม่กว่าอยู่แล้ว</translation>
    </message>
    <message>
        <source>Uninstaller running now</source>
        <translation>ตัวถอนการติดตั้งกำลังทำงาน</translation>
    </message>
    <message>
        <source>Uninstall failed</source>
        <translation>การถอนการติดตั้งล้มเหลว</translation>
    </message>
    <message>
        <source>Activating...</source>
        <translation>กำลังเปิดใช้งาน...</translation>
    </message>
    <message>
        <source>Script execution failure</source>
        <translation>การเรียกใช้สคริปต์ล้มเหลว</translation>
    </message>
    <message>
        <source>Not installed: client is inventory only.</source>
        <translation>ไม่ได้ติดตั้ง: ไคลเอนต์ใช้สำหรับสำรวจทรัพย์สินเท่านั้น</translation>
    </message>
    <message>
        <source>In Conflict(s)</source>
        <translation>มีความขัดแย้ง</translation>
    </message>
    <message>
        <source>Available in Kiosk</source>
        <translation>มีให้ใช้ใน Kiosk</translation>
    </message>
    <message>
        <source>Not available in Kiosk because a non Kiosk revision is installed</source>
        <translation>ไม่มีให้ใช้ใน Kiosk เนื่องจากมีการติดตั้งรีวิชันที่ไม่ใช่ของ Kiosk</translation>
    </message>
    <message>
        <source>Halvex client is about to close.</source>
        <translation>ไคลเอนต์ Halvex กำลังจะปิด</translation>
    </message>
    <message>
        <source>Requirements Not Met: Winget</source>
        <translation>ไม่ตรงตามข้อกำหนด: Winget</translation>
    </message>
    <message>
        <source>Requirements Not Met: Script</source>
        <translation>ไม่ตรงตามข้อกำหนด: สคริปต์</translation>
    </message>
    <message>
        <source>Requirements Not Met: Insufficient Memory</source>
        <translation>ไม่ตรงตามข้อกำหนด: หน่วยความจำไม่เพียงพอ</translation>
    </message>
    <message>
        <source>Requirements Not Met: System Version</source>
        <translation>ไม่ตรงตามข้อกำหนด: เวอร์ชันของระบบ</translation>
    </message>
    <message>
        <source>Requirements Not Met: Architecture</source>
        <translation>ไม่ตรงตามข้อกำหนด: สถาปัตยกรรม</translation>
    </message>
    <message>
        <source>Waiting for higher priority Filesets...</source>
        <translation>กำลังรอ Fileset ที่มีลำดับความสำคัญสูงกว่า...</translation>
    </message>
    <message>
        <source>Mac App Store license fatal error</source>
        <translation>ข้อผิดพลาดร้ายแรงของสิทธิ์การใช้งาน Mac App Store</translation>
    </message>
    <message>
        <source>Mac App Store license associated</source>
        <translation>เชื่อมโยงสิทธิ์การใช้งาน Mac App Store แล้ว</translation>
    </message>
    <message>
        <source>Not Enough App Store VPP license</source>
        <translation>สิทธิ์การใช้งาน App Store VPP ไม่เพียงพอ</translation>
    </message>
    <message>
        <source>User needs to accept the invite to the organization with a valid iTunes account.</source>
        <translation>ผู้ใช้ต้องยอมรับคำเชิญขององค์กรด้วยบัญชี iTunes ที่ถูกต้อง</translation>
    </message>
    <message>
        <source>No VPP license associated to this fileset</source>
        <translation>ไม่มีสิทธิ์การใช้งาน VPP ที่เชื่อมโยงกับ Fileset นี้</translation>
    </message>
    <message>
        <source>No VPP user for this application&apos;s VPP token associated to the device.</source>
        <translation>ไม่มีผู้ใช้ VPP สำหรับโทเค็น VPP ของแอปพลิเคชันนี้ที่เชื่อมโยงกับอุปกรณ์</translation>
    </message>
    <message>
        <source>VPP user is retired.</source>
        <translation>ผู้ใช้ VPP ถูกเลิกใช้แล้ว</translation>
    </message>
    <message>
        <source>No VPP token associated to this fileset</source>
        <translation>ไม่มีโทเค็น VPP ที่เชื่อมโยงกับ Fileset นี้</translation>
    </message>
    <message>
        <source>Installed via Mac App Store</source>
        <translation>ติดตั้งผ่าน Mac App Store แล้ว</translation>
    </message>
    <message>
        <source>Installing via Mac App Store (can take some time)</source>
        <translation>กำลังติดตั้งผ่าน Mac App Store (อาจใช้เวลาสักครู่)</translation>
    </message>
    <message>
        <source>VPP License for asset can not be assigned to a device</source>
        <translation>ไม่สามารถกำหนดสิทธิ์การใช้งาน VPP ของแอสเซ็ตให้กับอุปกรณ์ได้</translation>
    </message>
    <message>
        <source>Application is not a VPP application.</source>
        <translation>แอปพลิเคชันนี้ไม่ใช่แอปพลิเคชัน VPP</translation>
    </message>
    <message>
        <source>Apple MDM OS Update is not supported</source>
        <translation>ไม่รองรับการอัปเดตระบบปฏิบัติการผ่าน Apple MDM</translation>
    </message>
    <message>
        <source>Preparing MDM OS Update scheduling</source>
        <translation>กำลังเตรียมกำหนดเวลาการอัปเดตระบบปฏิบัติการผ่าน MDM</translation>
    </message>
    <message>
        <source>Download of dependency fileset failure</source>
        <translation>การดาวน์โหลด Fileset ที่ขึ้นต่อกันล้มเหลว</translation>
    </message>
    <message>
        <source>Activation of dependency fileset failure</source>
        <translation>การเปิดใช้งาน Fileset ที่ขึ้นต่อกันล้มเหลว</translation>
    </message>
    <message>
        <source>Failed to make dependencies passive.</source>
        <translation>ไม่สามารถทำให้รายการที่ขึ้นต่อกันเป็นแบบพาสซีฟได้</translation>
    </message>
    <message>
        <source>Failed to delete dependencies.</source>
        <translation>ไม่สามารถลบรายการที่ขึ้นต่อกันได้</translation>
    </message>
    <message>
        <source>Update of dependency fileset failure</source>
        <translation>การอัปเดต Fileset ที่ขึ้นต่อกันล้มเหลว</translation>
    </message>
    <message>
        <source>Waiting for user to log out to install dependency...</source>
        <translation>กำลังรอให้ผู้ใช้ออกจากระบบเพื่อติดตั้งรายการที่ขึ้นต่อกัน...</translation>
    </message>
    <message>
        <source>Dependency fileset failed</source>
        <translation>Fileset ที่ขึ้นต่อกันล้มเหลว</translation>
    </message>
    <message>
        <source>Dependency fileset has conflict(s)</source>
        <translation>Fileset ที่ขึ้นต่อกันมีความขัดแย้ง</translation>
    </message>
    <message>
        <source>Superseded by another DDM Configuration of the same type</source>
        <translation>ถูกแทนที่ด้วยการกำหนดค่า DDM อื่นที่เป็นประเภทเดียวกัน</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>ข้ามแล้ว</translation>
    </message>
    <message>
        <source>Requirements Not Met: Will Not Retry</source>
        <translation>ไม่ตรงตามข้อกำหนด: จะไม่ลองใหม่</translation>
    </message>
    <message>
        <source>Excluded</source>
        <translation>ยกเว้นแล้ว</translation>
    </message>
    <message>
        <source>Remote Wipe Executed</source>
        <translation>ล้างข้อมูลจากระยะไกลแล้ว</translation>
    </message>
    <message>
        <source>Requirements Met</source>
        <translation>ตรงตามข้อกำหนด</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>ติดตั้งแล้ว</translation>
    </message>
    <message>
        <source>Handled via MDM</source>
        <translation>จัดการผ่าน MDM</translation>
    </message>
    <message>
        <source>Profile installation failure</source>
        <translation>การติดตั้งโปรไฟล์ล้มเหลว</translation>
    </message>
    <message>
        <source>Profiles cannot be managed via the profiles command since macOS 11</source>
        <translation>ไม่สามารถจัดการโปรไฟล์ด้วยคำสั่ง profiles ได้ตั้งแต่ macOS 11</translation>
    </message>
    <message>
        <source>Profile is partially installed.</source>
        <translation>โปรไฟล์ติดตั้งไว้เพียงบางส่วน</translation>
    </message>
    <message>
        <source>Windows Profile requires an MDM device.</source>
        <translation>โปรไฟล์ Windows ต้องใช้อุปกรณ์ MDM</translation>
    </message>
    <message>
        <source>Application missing on the client.</source>
        <translation>ไม่มีแอปพลิเคชันบนไคลเอนต์</translation>
    </message>
    <message>
        <source>Installed application is outdated.</source>
        <translation>แอปพลิเคชันที่ติดตั้งล้าสมัย</translation>
    </message>
    <message>
        <source>Software Update missing on the client.</source>
        <translation>ไม่มีการอัปเดตซอฟต์แวร์บนไคลเอนต์</translation>
    </message>
    <message>
        <source>Software Update is outdated.</source>
        <translation>การอัปเดตซอฟต์แวร์ล้าสมัย</translation>
    </message>
    <message>
        <source>Policy applied: Application blocked</source>
        <translation>ใช้นโยบายแล้ว: บล็อกแอปพลิเคชัน</translation>
    </message>
    <message>
        <source>Policy applied at Google</source>
        <translation>ใช้นโยบายที่ Google แล้ว</translation>
    </message>
    <message>
        <source>Removal blocked at Google</source>
        <translation>บล็อกการลบที่ Google</translation>
    </message>
    <message>
        <source>Policy removed at Google</source>
        <translation>ลบนโยบายที่ Google แล้ว</translation>
    </message>
    <message>
        <source>Downloading: %1%</source>
        <translation>กำลังดาวน์โหลด: %1%</translation>
    </message>
    <message>
        <source>Installed via Kiosk</source>
        <translation>ติดตั้งผ่าน Kiosk แล้ว</translation>
    </message>
    <message>
        <source>Installed as dependency</source>
        <translation>ติดตั้งเป็นรายการที่ขึ้นต่อกัน</translation>
    </message>
    <message>
        <source>Fileset Error</source>
        <translation>ข้อผิดพลาดของ Fileset</translation>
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
        <translation>กำลังติดตั้งซอฟต์แวร์ระบบที่สำคัญบนคอมพิวเตอร์ของคุณ...</translation>
    </message>
    <message>
        <source>Do not shut down your computer.  It will automatically reboot when the installation is complete.</source>
        <translation>อย่าปิดคอมพิวเตอร์ของคุณ  คอมพิวเตอร์จะรีบูตโดยอัตโนมัติเมื่อการติดตั้งเสร็จสมบูรณ์</translation>
    </message>
    <message>
        <source>iOS Enterprise - </source>
        <translation>iOS Enterprise - </translation>
    </message>
    <message>
        <source>iOS Document - </source>
        <translation>เอกสาร iOS - </translation>
    </message>
    <message>
        <source>Winget - </source>
        <translation>Winget - </translation>
    </message>
    <message>
        <source>Initial Revision</source>
        <translation>รีวิชันเริ่มต้น</translation>
    </message>
    <message>
        <source>days</source>
        <translation>วัน</translation>
    </message>
    <message>
        <source>hours</source>
        <translation>ชั่วโมง</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>นาที</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>วินาที</translation>
    </message>
    <message>
        <source>ERROR: Body MUST contain the text &apos;%1&apos;.</source>
        <translation>ข้อผิดพลาด: เนื้อความต้องมีข้อความ &apos;%1&apos;</translation>
    </message>
    <message>
        <source>WARNING: Subject can contain the text &apos;%1&apos;.</source>
        <translation>คำเตือน: หัวเรื่องสามารถมีข้อความ &apos;%1&apos; ได้</translation>
    </message>
    <message>
        <source>WARNING: Body can contain the text &apos;%1&apos;.</source>
        <translation>คำเตือน: เนื้อความสามารถมีข้อความ &apos;%1&apos; ได้</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>ชื่อ</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>ชื่อผู้ใช้</translation>
    </message>
    <message>
        <source>EMail</source>
        <translation>อีเมล</translation>
    </message>
    <message>
        <source>First Name</source>
        <translation>ชื่อจริง</translation>
    </message>
    <message>
        <source>Last Name</source>
        <translation>นามสกุล</translation>
    </message>
    <message>
        <source>Full Name</source>
        <translation>ชื่อเต็ม</translation>
    </message>
    <message>
        <source>Text Literal</source>
        <translation>ข้อความตามตัวอักษร</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>ที่อยู่ IP</translation>
    </message>
    <message>
        <source>LDAP Spec</source>
        <translation>ข้อกำหนด LDAP</translation>
    </message>
    <message>
        <source>LDAP Spec NonRec</source>
        <translation>ข้อกำหนด LDAP แบบไม่เรียกซ้ำ</translation>
    </message>
    <message>
        <source>Text Replacement ID</source>
        <translation>ID การแทนที่ข้อความ</translation>
    </message>
    <message>
        <source>Query</source>
        <translation>คิวรี</translation>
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
        <translation>อุปกรณ์ iOS ใดก็ได้</translation>
    </message>
    <message>
        <source>Requirement Scripts</source>
        <translation>สคริปต์ข้อกำหนด</translation>
    </message>
    <message>
        <source>Preflight Scripts</source>
        <translation>สคริปต์ก่อนติดตั้ง</translation>
    </message>
    <message>
        <source>Activation Scripts</source>
        <translation>สคริปต์การเปิดใช้งาน</translation>
    </message>
    <message>
        <source>Postflight Scripts</source>
        <translation>สคริปต์หลังติดตั้ง</translation>
    </message>
    <message>
        <source>Verification Scripts</source>
        <translation>สคริปต์การตรวจสอบ</translation>
    </message>
    <message>
        <source>Pre-Uninstallation Scripts</source>
        <translation>สคริปต์ก่อนถอนการติดตั้ง</translation>
    </message>
    <message>
        <source>Post-Uninstallation Scripts</source>
        <translation>สคริปต์หลังถอนการติดตั้ง</translation>
    </message>
    <message>
        <source>Package Installer Script</source>
        <translation>สคริปต์ของตัวติดตั้งแพ็กเกจ</translation>
    </message>
    <message>
        <source>Unnamed</source>
        <translation>ไม่มีชื่อ</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>สำเร็จ</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>ล้มเหลว</translation>
    </message>
    <message>
        <source>Conversion Error</source>
        <translation>ข้อผิดพลาดในการแปลง</translation>
    </message>
    <message>
        <source>Value Not Acceptable</source>
        <translation>ค่าที่ไม่ยอมรับ</translation>
    </message>
    <message>
        <source>Attribute Does Not Exist In LDAP Schema</source>
        <translation>ไม่มีแอตทริบิวต์ในสคีมา LDAP</translation>
    </message>
    <message>
        <source>Matching LDAP User Not Found</source>
        <translation>ไม่พบผู้ใช้ LDAP ที่ตรงกัน</translation>
    </message>
    <message>
        <source>An Expected LDAP Computer &apos;%1&apos; Was Not Found For This Client</source>
        <translation>ไม่พบคอมพิวเตอร์ LDAP '%1' ที่คาดไว้สำหรับไคลเอนต์นี้</translation>
    </message>
</context>
<context>
    <name>QueryExecutor</name>
    <message>
        <source>Error while executing query: %1
%2</source>
        <translation>เกิดข้อผิดพลาดขณะเรียกใช้คิวรี: %1
%2</translation>
    </message>
    <message>
        <source>Error while getting report : %1
%2</source>
        <translation>เกิดข้อผิดพลาดขณะดึงรายงาน: %1
%2</translation>
    </message>
    <message>
        <source>Error while executing report: invalid report %1</source>
        <translation>เกิดข้อผิดพลาดขณะเรียกใช้รายงาน: รายงานไม่ถูกต้อง %1</translation>
    </message>
</context>
<context>
    <name>RuleModel</name>
    <message>
        <source>Expression</source>
        <translation>นิพจน์</translation>
    </message>
</context>
<context>
    <name>ZipArchiver</name>
    <message>
        <source>unknown libarchive error</source>
        <translation>ข้อผิดพลาด libarchive ที่ไม่รู้จัก</translation>
    </message>
    <message>
        <source>Failed to read %1: %2</source>
        <translation>อ่าน %1 ไม่สำเร็จ: %2</translation>
    </message>
    <message>
        <source>Refusing to extract %1 outside of %2</source>
        <translation>ปฏิเสธการแตกไฟล์ %1 ออกนอก %2</translation>
    </message>
    <message>
        <source>Failed to create directory %1</source>
        <translation>สร้างโฟลเดอร์ %1 ไม่สำเร็จ</translation>
    </message>
    <message>
        <source>Failed to extract file %1: %2</source>
        <translation>แตกไฟล์ %1 ไม่สำเร็จ: %2</translation>
    </message>
    <message>
        <source>Failed to write file data for %1: %2</source>
        <translation>เขียนข้อมูลไฟล์ของ %1 ไม่สำเร็จ: %2</translation>
    </message>
    <message>
        <source>Failed to add %1 to the zip file: %2</source>
        <translation>เพิ่ม %1 ลงในไฟล์ zip ไม่สำเร็จ: %2</translation>
    </message>
    <message>
        <source>not a file, folder or link</source>
        <translation>ไม่ใช่ไฟล์ โฟลเดอร์ หรือลิงก์</translation>
    </message>
</context>
</TS>
