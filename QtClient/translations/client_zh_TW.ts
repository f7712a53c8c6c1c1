<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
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
        <translation>欄位</translation>
    </message>
</context>
<context>
    <name>HX</name>
    <message>
        <source>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). filesize:%1. fileOffset:%2</source>
        <translation>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). 檔案大小:%1. 檔案位移:%2</translation>
    </message>
</context>
<context>
    <name>HX::Catalog</name>
    <message>
        <source>Current Model Number: %1

Filesets in Inventory:

</source>
        <translation>目前模型編號：%1

清單中的檔案集：

</translation>
    </message>
    <message>
        <source>Filesets not meeting requirements:

</source>
        <translation>不符合需求的檔案集：

</translation>
    </message>
    <message>
        <source>
Worklist:

</source>
        <translation>
工作清單：

</translation>
    </message>
    <message>
        <source>&lt;Fileset name still unknown&gt; ID:%1, revision ID:%2</source>
        <translation>&lt;檔案集名稱未知&gt; ID：%1，修訂版 ID：%2</translation>
    </message>
    <message>
        <source>Checking for new model version</source>
        <translation>正在檢查新的模型版本</translation>
    </message>
    <message>
        <source>Check for new model in %1 seconds</source>
        <translation>%1 秒後檢查新模型</translation>
    </message>
    <message>
        <source>Downloading User Manifest</source>
        <translation>正在下載使用者清單</translation>
    </message>
    <message>
        <source>Downloading Smart Filter Manifests</source>
        <translation>正在下載智慧篩選器清單</translation>
    </message>
    <message>
        <source>Downloading Imaging Manifest</source>
        <translation>正在下載映像清單</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>執行中</translation>
    </message>
    <message>
        <source>This computer will be shut down once its data is erased</source>
        <translation>資料清除後，這台電腦將會關機</translation>
    </message>
    <message>
        <source>Executing Remote Wipe</source>
        <translation>正在執行遠端抹除</translation>
    </message>
    <message>
        <source>Activating %1</source>
        <translation>正在啟用 %1</translation>
    </message>
    <message>
        <source>Activating fileset %1 of %2</source>
        <translation>正在啟用檔案集 %1/%2</translation>
    </message>
    <message>
        <source>%1 could not be installed by the package manager</source>
        <translation>套件管理程式無法安裝 %1</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>正在檢查檔案...</translation>
    </message>
    <message>
        <source>Verifying Files...</source>
        <translation>正在驗證檔案...</translation>
    </message>
    <message>
        <source>Verifying %1 of %2 filesets</source>
        <translation>正在驗證檔案集 %1/%2</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>執行中...</translation>
    </message>
    <message>
        <source>Finished Verifying Files...</source>
        <translation>檔案驗證完成...</translation>
    </message>
    <message>
        <source>Downloading Fileset Container (%1)</source>
        <translation>正在下載檔案集容器 (%1)</translation>
    </message>
    <message>
        <source>Processing requirements of %1</source>
        <translation>正在處理 %1 的需求</translation>
    </message>
    <message>
        <source>No space left on device...Cannot download new Filesets.</source>
        <translation>裝置空間不足...無法下載新的檔案集。</translation>
    </message>
    <message>
        <source>Downloading fileset %1 of %2</source>
        <translation>正在下載檔案集 %1/%2</translation>
    </message>
    <message>
        <source> Installation Successful</source>
        <translation> 安裝成功</translation>
    </message>
    <message>
        <source> Installation Failed</source>
        <translation> 安裝失敗</translation>
    </message>
    <message>
        <source>Waiting for Dravik - %1</source>
        <translation>正在等待 Dravik - %1</translation>
    </message>
    <message>
        <source>%1 (or one of its dependencies) not found on server</source>
        <translation>在伺服器上找不到 %1（或其某個相依項目）</translation>
    </message>
    <message>
        <source>Your computer needs to restart to finish updating the Halvex client.</source>
        <translation>您的電腦需要重新啟動才能完成 Halvex 用戶端的更新。</translation>
    </message>
    <message>
        <source>The update has been installed but cannot take effect until you restart.</source>
        <translation>更新已安裝，但在您重新啟動之前不會生效。</translation>
    </message>
    <message>
        <source>Updating %1 to new version</source>
        <translation>正在將 %1 更新至新版本</translation>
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
        <translation>修訂版 </translation>
    </message>
    <message>
        <source>Processing %1</source>
        <translation>正在處理 %1</translation>
    </message>
    <message>
        <source>Executing %1...</source>
        <translation>正在執行%1...</translation>
    </message>
    <message>
        <source>Executing Files...</source>
        <translation>正在執行檔案...</translation>
    </message>
    <message>
        <source>Making %1 passive</source>
        <translation>正在將 %1 設為被動</translation>
    </message>
    <message>
        <source>Deleting %1</source>
        <translation>正在刪除 %1</translation>
    </message>
    <message>
        <source>Deleting empty folders of %1</source>
        <translation>正在刪除 %1 的空資料夾</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>正在檢查檔案...</translation>
    </message>
    <message>
        <source>Activating Files...</source>
        <translation>正在啟用檔案...</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>執行中...</translation>
    </message>
</context>
<context>
    <name>HX::MainController</name>
    <message>
        <source>Running...</source>
        <translation>執行中...</translation>
    </message>
    <message>
        <source>Client is archived.</source>
        <translation>用戶端已封存。</translation>
    </message>
    <message>
        <source>Blocked by local restriction</source>
        <translation>已被本機限制封鎖</translation>
    </message>
    <message>
        <source>Installing %1</source>
        <translation>正在安裝 %1</translation>
    </message>
    <message>
        <source>Connecting to HX Server...</source>
        <translation>正在連線到 HX Server...</translation>
    </message>
</context>
<context>
    <name>HX::ServerConnection</name>
    <message>
        <source>Building list of files to download...</source>
        <translation>正在建立要下載的檔案清單...</translation>
    </message>
    <message>
        <source>Downloading %1</source>
        <translation>正在下載 %1</translation>
    </message>
    <message>
        <source>Downloading subset for %1</source>
        <translation>正在下載 %1 的部分檔案</translation>
    </message>
    <message>
        <source>Sending download request to server...</source>
        <translation>正在向伺服器傳送下載要求...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>正在下載...</translation>
    </message>
</context>
<context>
    <name>HXIFieldChoice</name>
    <message>
        <source>true</source>
        <translation>真</translation>
    </message>
    <message>
        <source>false</source>
        <translation>假</translation>
    </message>
</context>
<context>
    <name>KioskServerController</name>
    <message>
        <source>Installing Software...</source>
        <translation>正在安裝軟體...</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>One of the parameters is invalid.</source>
        <translation>其中一個參數無效。</translation>
    </message>
    <message>
        <source>Inventory server seems to be offline.</source>
        <translation>清單伺服器似乎已離線。</translation>
    </message>
    <message>
        <source>Restarting apache timed out.</source>
        <translation>重新啟動 apache 逾時。</translation>
    </message>
    <message>
        <source>Database Exception occurred.</source>
        <translation>發生資料庫例外狀況。</translation>
    </message>
    <message>
        <source>The smart group cannot be deleted/modified because is managed by a deployment.</source>
        <translation>該智慧群組由部署管理，無法刪除/修改。</translation>
    </message>
    <message>
        <source>Invalid Fileset container</source>
        <translation>無效的檔案集容器</translation>
    </message>
    <message>
        <source>The group is not a smart group.</source>
        <translation>該群組不是智慧群組。</translation>
    </message>
    <message>
        <source>Fileset is not complete.</source>
        <translation>檔案集不完整。</translation>
    </message>
    <message>
        <source>Item not found.</source>
        <translation>找不到項目。</translation>
    </message>
    <message>
        <source>The same item (or an item with the same name) already exists.</source>
        <translation>相同的項目（或同名的項目）已存在。</translation>
    </message>
    <message>
        <source>One of the parameters of the request is wrong.</source>
        <translation>要求的其中一個參數有誤。</translation>
    </message>
    <message>
        <source>Invalid mobile association.</source>
        <translation>無效的行動裝置關聯。</translation>
    </message>
    <message>
        <source>Unknown admin.</source>
        <translation>未知的管理員。</translation>
    </message>
    <message>
        <source>Model update running.</source>
        <translation>模型更新正在進行。</translation>
    </message>
    <message>
        <source>Not enough disk space.</source>
        <translation>磁碟空間不足。</translation>
    </message>
    <message>
        <source>Invalid CRC.</source>
        <translation>無效的 CRC。</translation>
    </message>
    <message>
        <source>Revert model occurred.</source>
        <translation>模型已還原。</translation>
    </message>
    <message>
        <source>Lock or unlock command failed.</source>
        <translation>鎖定或解鎖命令失敗。</translation>
    </message>
    <message>
        <source>Permission denied.</source>
        <translation>權限遭拒。</translation>
    </message>
    <message>
        <source>Admin busy: action already in progress.</source>
        <translation>管理員忙碌中：動作已在進行中。</translation>
    </message>
    <message>
        <source>Unknown admin session</source>
        <translation>未知的管理員工作階段</translation>
    </message>
    <message>
        <source>Illegal admin request.</source>
        <translation>不合法的管理員要求。</translation>
    </message>
    <message>
        <source>Internal error (%1).</source>
        <translation>內部錯誤 (%1)。</translation>
    </message>
    <message>
        <source>schedule LDAP extraction</source>
        <translation>排程 LDAP 擷取</translation>
    </message>
    <message>
        <source>set/remove wipe flag</source>
        <translation>設定/移除抹除旗標</translation>
    </message>
    <message>
        <source>get iOS fileset report</source>
        <translation>取得 iOS Fileset 報告</translation>
    </message>
    <message>
        <source>schedule evaluation of smart groups after an auto enrollment</source>
        <translation>排程在自動註冊後評估智慧型群組</translation>
    </message>
    <message>
        <source>get fileset report</source>
        <translation>取得 Fileset 報告</translation>
    </message>
    <message>
        <source>Failed CRC Validation</source>
        <translation>CRC 驗證失敗</translation>
    </message>
    <message>
        <source>Waiting for user to log out...</source>
        <translation>正在等待使用者登出...</translation>
    </message>
    <message>
        <source>Waiting for user to log in...</source>
        <translation>正在等待使用者登入...</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>網路錯誤</translation>
    </message>
    <message>
        <source>Waiting for dravik...</source>
        <translation>正在等待 Dravik...</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>閒置</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>正在下載</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>已下載</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>作用中</translation>
    </message>
    <message>
        <source>Passive</source>
        <translation>被動</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>已刪除</translation>
    </message>
    <message>
        <source>Installed Successfully</source>
        <translation>安裝成功</translation>
    </message>
    <message>
        <source>Install failed</source>
        <translation>安裝失敗</translation>
    </message>
    <message>
        <source>Disk Full!</source>
        <translation>磁碟已滿!</translation>
    </message>
    <message>
        <source>Installer running now</source>
        <translation>安裝程式正在執行</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>錯誤</translation>
    </message>
    <message>
        <source>Files were not found on the server</source>
        <translation>在伺服器上找不到檔案</translation>
    </message>
    <message>
        <source>Error while downloading from server</source>
        <translation>從伺服器下載時發生錯誤</translation>
    </message>
    <message>
        <source>Associated</source>
        <translation>已關聯</translation>
    </message>
    <message>
        <source>Dravik/Server Disk Full</source>
        <translation>Dravik/伺服器磁碟已滿</translation>
    </message>
    <message>
        <source>Installation cancelled by the user</source>
        <translation>使用者已取消安裝</translation>
    </message>
    <message>
        <source>Fileset install failed, a more recent version is installed</source>
        <translation>Fileset 安裝失敗，已安裝較新的版本</translation>
    </message>
    <message>
        <source>Uninstaller running now</source>
        <translation>解除安裝程式正在執行</translation>
    </message>
    <message>
        <source>Uninstall failed</source>
        <translation>解除安裝失敗</translation>
    </message>
    <message>
        <source>Activating...</source>
        <translation>正在啟用...</translation>
    </message>
    <message>
        <source>Script execution failure</source>
        <translation>指令碼執行失敗</translation>
    </message>
    <message>
        <source>Not installed: client is inventory only.</source>
        <translation>未安裝：用戶端僅用於盤點。</translation>
    </message>
    <message>
        <source>In Conflict(s)</source>
        <translation>有衝突</translation>
    </message>
    <message>
        <source>Available in Kiosk</source>
        <translation>可在 Kiosk 中取得</translation>
    </message>
    <message>
        <source>Not available in Kiosk because a non Kiosk revision is installed</source>
        <translation>無法在 Kiosk 中取得，因為已安裝非 Kiosk 修訂版本</translation>
    </message>
    <message>
        <source>Halvex client is about to close.</source>
        <translation>Halvex 用戶端即將關閉。</translation>
    </message>
    <message>
        <source>Requirements Not Met: Winget</source>
        <translation>未符合需求：Winget</translation>
    </message>
    <message>
        <source>Requirements Not Met: Script</source>
        <translation>未符合需求：指令碼</translation>
    </message>
    <message>
        <source>Requirements Not Met: Insufficient Memory</source>
        <translation>未符合需求：記憶體不足</translation>
    </message>
    <message>
        <source>Requirements Not Met: System Version</source>
        <translation>未符合需求：系統版本</translation>
    </message>
    <message>
        <source>Requirements Not Met: Architecture</source>
        <translation>未符合需求：架構</translation>
    </message>
    <message>
        <source>Waiting for higher priority Filesets...</source>
        <translation>正在等待優先順序較高的 Fileset...</translation>
    </message>
    <message>
        <source>Mac App Store license fatal error</source>
        <translation>Mac App Store 授權嚴重錯誤</translation>
    </message>
    <message>
        <source>Mac App Store license associated</source>
        <translation>已關聯 Mac App Store 授權</translation>
    </message>
    <message>
        <source>Not Enough App Store VPP license</source>
        <translation>App Store VPP 授權不足</translation>
    </message>
    <message>
        <source>User needs to accept the invite to the organization with a valid iTunes account.</source>
        <translation>使用者必須使用有效的 iTunes 帳號接受組織的邀請。</translation>
    </message>
    <message>
        <source>No VPP license associated to this fileset</source>
        <translation>此 Fileset 未關聯 VPP 授權</translation>
    </message>
    <message>
        <source>No VPP user for this application&apos;s VPP token associated to the device.</source>
        <translation>裝置未關聯此應用程式 VPP 權杖的 VPP 使用者。</translation>
    </message>
    <message>
        <source>VPP user is retired.</source>
        <translation>VPP 使用者已停用。</translation>
    </message>
    <message>
        <source>No VPP token associated to this fileset</source>
        <translation>此 Fileset 未關聯 VPP 權杖</translation>
    </message>
    <message>
        <source>Installed via Mac App Store</source>
        <translation>已透過 Mac App Store 安裝</translation>
    </message>
    <message>
        <source>Installing via Mac App Store (can take some time)</source>
        <translation>正在透過 Mac App Store 安裝（可能需要一些時間）</translation>
    </message>
    <message>
        <source>VPP License for asset can not be assigned to a device</source>
        <translation>資產的 VPP 授權無法指派給裝置</translation>
    </message>
    <message>
        <source>Application is not a VPP application.</source>
        <translation>此應用程式不是 VPP 應用程式。</translation>
    </message>
    <message>
        <source>Apple MDM OS Update is not supported</source>
        <translation>不支援 Apple MDM 作業系統更新</translation>
    </message>
    <message>
        <source>Preparing MDM OS Update scheduling</source>
        <translation>正在準備 MDM 作業系統更新排程</translation>
    </message>
    <message>
        <source>Download of dependency fileset failure</source>
        <translation>相依 Fileset 下載失敗</translation>
    </message>
    <message>
        <source>Activation of dependency fileset failure</source>
        <translation>相依 Fileset 啟用失敗</translation>
    </message>
    <message>
        <source>Failed to make dependencies passive.</source>
        <translation>無法將相依項目設為被動。</translation>
    </message>
    <message>
        <source>Failed to delete dependencies.</source>
        <translation>無法刪除相依項目。</translation>
    </message>
    <message>
        <source>Update of dependency fileset failure</source>
        <translation>相依 Fileset 更新失敗</translation>
    </message>
    <message>
        <source>Waiting for user to log out to install dependency...</source>
        <translation>正在等待使用者登出以安裝相依項目...</translation>
    </message>
    <message>
        <source>Dependency fileset failed</source>
        <translation>相依 Fileset 失敗</translation>
    </message>
    <message>
        <source>Dependency fileset has conflict(s)</source>
        <translation>相依 Fileset 有衝突</translation>
    </message>
    <message>
        <source>Superseded by another DDM Configuration of the same type</source>
        <translation>已被同類型的另一個 DDM 設定取代</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>已略過</translation>
    </message>
    <message>
        <source>Requirements Not Met: Will Not Retry</source>
        <translation>未符合需求：不再重試</translation>
    </message>
    <message>
        <source>Excluded</source>
        <translation>已排除</translation>
    </message>
    <message>
        <source>Remote Wipe Executed</source>
        <translation>已執行遠端抹除</translation>
    </message>
    <message>
        <source>Requirements Met</source>
        <translation>已符合需求</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>已安裝</translation>
    </message>
    <message>
        <source>Handled via MDM</source>
        <translation>已透過 MDM 處理</translation>
    </message>
    <message>
        <source>Profile installation failure</source>
        <translation>描述檔安裝失敗</translation>
    </message>
    <message>
        <source>Profiles cannot be managed via the profiles command since macOS 11</source>
        <translation>自 macOS 11 起無法透過 profiles 指令管理描述檔</translation>
    </message>
    <message>
        <source>Profile is partially installed.</source>
        <translation>描述檔僅部分安裝。</translation>
    </message>
    <message>
        <source>Windows Profile requires an MDM device.</source>
        <translation>Windows 描述檔需要 MDM 裝置。</translation>
    </message>
    <message>
        <source>Application missing on the client.</source>
        <translation>用戶端缺少應用程式。</translation>
    </message>
    <message>
        <source>Installed application is outdated.</source>
        <translation>已安裝的應用程式已過時。</translation>
    </message>
    <message>
        <source>Software Update missing on the client.</source>
        <translation>用戶端缺少軟體更新。</translation>
    </message>
    <message>
        <source>Software Update is outdated.</source>
        <translation>軟體更新已過時。</translation>
    </message>
    <message>
        <source>Policy applied: Application blocked</source>
        <translation>已套用原則：應用程式已封鎖</translation>
    </message>
    <message>
        <source>Policy applied at Google</source>
        <translation>已在 Google 套用原則</translation>
    </message>
    <message>
        <source>Removal blocked at Google</source>
        <translation>已在 Google 封鎖移除</translation>
    </message>
    <message>
        <source>Policy removed at Google</source>
        <translation>已在 Google 移除原則</translation>
    </message>
    <message>
        <source>Downloading: %1%</source>
        <translation>正在下載：%1%</translation>
    </message>
    <message>
        <source>Installed via Kiosk</source>
        <translation>已透過 Kiosk 安裝</translation>
    </message>
    <message>
        <source>Installed as dependency</source>
        <translation>已作為相依項目安裝</translation>
    </message>
    <message>
        <source>Fileset Error</source>
        <translation>Fileset 錯誤</translation>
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
        <translation>正在您的電腦上安裝重要的系統軟體...</translation>
    </message>
    <message>
        <source>Do not shut down your computer.  It will automatically reboot when the installation is complete.</source>
        <translation>請勿關閉電腦。安裝完成後將自動重新開機。</translation>
    </message>
    <message>
        <source>iOS Enterprise - </source>
        <translation>iOS Enterprise - </translation>
    </message>
    <message>
        <source>iOS Document - </source>
        <translation>iOS 文件 - </translation>
    </message>
    <message>
        <source>Winget - </source>
        <translation>Winget - </translation>
    </message>
    <message>
        <source>Initial Revision</source>
        <translation>初始修訂版本</translation>
    </message>
    <message>
        <source>days</source>
        <translation>天</translation>
    </message>
    <message>
        <source>hours</source>
        <translation>小時</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>分鐘</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>ERROR: Body MUST contain the text &apos;%1&apos;.</source>
        <translation>錯誤：內文必須包含文字「%1」。</translation>
    </message>
    <message>
        <source>WARNING: Subject can contain the text &apos;%1&apos;.</source>
        <translation>警告：主旨可以包含文字「%1」。</translation>
    </message>
    <message>
        <source>WARNING: Body can contain the text &apos;%1&apos;.</source>
        <translation>警告：內文可以包含文字「%1」。</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名稱</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>使用者名稱</translation>
    </message>
    <message>
        <source>EMail</source>
        <translation>電子郵件</translation>
    </message>
    <message>
        <source>First Name</source>
        <translation>名字</translation>
    </message>
    <message>
        <source>Last Name</source>
        <translation>姓氏</translation>
    </message>
    <message>
        <source>Full Name</source>
        <translation>全名</translation>
    </message>
    <message>
        <source>Text Literal</source>
        <translation>文字常值</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP 位址</translation>
    </message>
    <message>
        <source>LDAP Spec</source>
        <translation>LDAP 規格</translation>
    </message>
    <message>
        <source>LDAP Spec NonRec</source>
        <translation>LDAP 規格（非遞迴）</translation>
    </message>
    <message>
        <source>Text Replacement ID</source>
        <translation>文字取代 ID</translation>
    </message>
    <message>
        <source>Query</source>
        <translation>查詢</translation>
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
        <translation>任何 iOS 裝置</translation>
    </message>
    <message>
        <source>Requirement Scripts</source>
        <translation>需求指令碼</translation>
    </message>
    <message>
        <source>Preflight Scripts</source>
        <translation>預檢指令碼</translation>
    </message>
    <message>
        <source>Activation Scripts</source>
        <translation>啟用指令碼</translation>
    </message>
    <message>
        <source>Postflight Scripts</source>
        <translation>後續指令碼</translation>
    </message>
    <message>
        <source>Verification Scripts</source>
        <translation>驗證指令碼</translation>
    </message>
    <message>
        <source>Pre-Uninstallation Scripts</source>
        <translation>解除安裝前指令碼</translation>
    </message>
    <message>
        <source>Post-Uninstallation Scripts</source>
        <translation>解除安裝後指令碼</translation>
    </message>
    <message>
        <source>Package Installer Script</source>
        <translation>套件安裝程式指令碼</translation>
    </message>
    <message>
        <source>Unnamed</source>
        <translation>未命名</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>成功</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>失敗</translation>
    </message>
    <message>
        <source>Conversion Error</source>
        <translation>轉換錯誤</translation>
    </message>
    <message>
        <source>Value Not Acceptable</source>
        <translation>值不可接受</translation>
    </message>
    <message>
        <source>Attribute Does Not Exist In LDAP Schema</source>
        <translation>LDAP 結構描述中沒有此屬性</translation>
    </message>
    <message>
        <source>Matching LDAP User Not Found</source>
        <translation>找不到相符的 LDAP 使用者</translation>
    </message>
    <message>
        <source>An Expected LDAP Computer &apos;%1&apos; Was Not Found For This Client</source>
        <translation>找不到此用戶端應有的 LDAP 電腦「%1」</translation>
    </message>
</context>
<context>
    <name>QueryExecutor</name>
    <message>
        <source>Error while executing query: %1
%2</source>
        <translation>執行查詢時發生錯誤：%1
%2</translation>
    </message>
    <message>
        <source>Error while getting report : %1
%2</source>
        <translation>取得報告時發生錯誤：%1
%2</translation>
    </message>
    <message>
        <source>Error while executing report: invalid report %1</source>
        <translation>執行報告時發生錯誤：無效的報告 %1</translation>
    </message>
</context>
<context>
    <name>RuleModel</name>
    <message>
        <source>Expression</source>
        <translation>運算式</translation>
    </message>
</context>
<context>
    <name>ZipArchiver</name>
    <message>
        <source>unknown libarchive error</source>
        <translation>未知的 libarchive 錯誤</translation>
    </message>
    <message>
        <source>Failed to read %1: %2</source>
        <translation>無法讀取 %1：%2</translation>
    </message>
    <message>
        <source>Refusing to extract %1 outside of %2</source>
        <translation>拒絕將 %1 解壓縮到 %2 之外</translation>
    </message>
    <message>
        <source>Failed to create directory %1</source>
        <translation>無法建立資料夾 %1</translation>
    </message>
    <message>
        <source>Failed to extract file %1: %2</source>
        <translation>無法解壓縮檔案 %1：%2</translation>
    </message>
    <message>
        <source>Failed to write file data for %1: %2</source>
        <translation>無法寫入 %1 的檔案資料：%2</translation>
    </message>
    <message>
        <source>Failed to add %1 to the zip file: %2</source>
        <translation>無法將 %1 加入 zip 檔案：%2</translation>
    </message>
    <message>
        <source>not a file, folder or link</source>
        <translation>不是檔案、資料夾或連結</translation>
    </message>
</context>
</TS>
