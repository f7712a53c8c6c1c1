<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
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
        <translation>字段</translation>
    </message>
</context>
<context>
    <name>HX</name>
    <message>
        <source>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). filesize:%1. fileOffset:%2</source>
        <translation>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). 文件大小:%1. 文件偏移:%2</translation>
    </message>
</context>
<context>
    <name>HX::Catalog</name>
    <message>
        <source>Current Model Number: %1

Filesets in Inventory:

</source>
        <translation>当前模型编号：%1

清单中的文件集：

</translation>
    </message>
    <message>
        <source>Filesets not meeting requirements:

</source>
        <translation>不满足要求的文件集：

</translation>
    </message>
    <message>
        <source>
Worklist:

</source>
        <translation>
工作列表：

</translation>
    </message>
    <message>
        <source>&lt;Fileset name still unknown&gt; ID:%1, revision ID:%2</source>
        <translation>&lt;文件集名称未知&gt; ID：%1，修订版 ID：%2</translation>
    </message>
    <message>
        <source>Checking for new model version</source>
        <translation>正在检查新的模型版本</translation>
    </message>
    <message>
        <source>Check for new model in %1 seconds</source>
        <translation>%1 秒后检查新模型</translation>
    </message>
    <message>
        <source>Downloading User Manifest</source>
        <translation>正在下载用户清单</translation>
    </message>
    <message>
        <source>Downloading Smart Filter Manifests</source>
        <translation>正在下载智能筛选器清单</translation>
    </message>
    <message>
        <source>Downloading Imaging Manifest</source>
        <translation>正在下载映像清单</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>正在运行</translation>
    </message>
    <message>
        <source>This computer will be shut down once its data is erased</source>
        <translation>数据清除后，此计算机将关机</translation>
    </message>
    <message>
        <source>Executing Remote Wipe</source>
        <translation>正在执行远程擦除</translation>
    </message>
    <message>
        <source>Activating %1</source>
        <translation>正在激活 %1</translation>
    </message>
    <message>
        <source>Activating fileset %1 of %2</source>
        <translation>正在激活文件集 %1/%2</translation>
    </message>
    <message>
        <source>%1 could not be installed by the package manager</source>
        <translation>软件包管理器无法安装 %1</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>正在检查文件...</translation>
    </message>
    <message>
        <source>Verifying Files...</source>
        <translation>正在验证文件...</translation>
    </message>
    <message>
        <source>Verifying %1 of %2 filesets</source>
        <translation>正在验证文件集 %1/%2</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>正在运行...</translation>
    </message>
    <message>
        <source>Finished Verifying Files...</source>
        <translation>文件验证完成...</translation>
    </message>
    <message>
        <source>Downloading Fileset Container (%1)</source>
        <translation>正在下载文件集容器 (%1)</translation>
    </message>
    <message>
        <source>Processing requirements of %1</source>
        <translation>正在处理 %1 的要求</translation>
    </message>
    <message>
        <source>No space left on device...Cannot download new Filesets.</source>
        <translation>设备空间不足...无法下载新的文件集。</translation>
    </message>
    <message>
        <source>Downloading fileset %1 of %2</source>
        <translation>正在下载文件集 %1/%2</translation>
    </message>
    <message>
        <source> Installation Successful</source>
        <translation> 安装成功</translation>
    </message>
    <message>
        <source> Installation Failed</source>
        <translation> 安装失败</translation>
    </message>
    <message>
        <source>Waiting for Dravik - %1</source>
        <translation>正在等待 Dravik - %1</translation>
    </message>
    <message>
        <source>%1 (or one of its dependencies) not found on server</source>
        <translation>在服务器上找不到 %1（或其某个依赖项）</translation>
    </message>
    <message>
        <source>Your computer needs to restart to finish updating the Halvex client.</source>
        <translation>您的计算机需要重新启动才能完成 Halvex 客户端的更新。</translation>
    </message>
    <message>
        <source>The update has been installed but cannot take effect until you restart.</source>
        <translation>更新已安装，但在您重新启动之前不会生效。</translation>
    </message>
    <message>
        <source>Updating %1 to new version</source>
        <translation>正在将 %1 更新到新版本</translation>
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
        <translation>修订版 </translation>
    </message>
    <message>
        <source>Processing %1</source>
        <translation>正在处理 %1</translation>
    </message>
    <message>
        <source>Executing %1...</source>
        <translation>正在执行%1...</translation>
    </message>
    <message>
        <source>Executing Files...</source>
        <translation>正在执行文件...</translation>
    </message>
    <message>
        <source>Making %1 passive</source>
        <translation>正在将 %1 设为被动</translation>
    </message>
    <message>
        <source>Deleting %1</source>
        <translation>正在删除 %1</translation>
    </message>
    <message>
        <source>Deleting empty folders of %1</source>
        <translation>正在删除 %1 的空文件夹</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>正在检查文件...</translation>
    </message>
    <message>
        <source>Activating Files...</source>
        <translation>正在激活文件...</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>正在运行...</translation>
    </message>
</context>
<context>
    <name>HX::MainController</name>
    <message>
        <source>Running...</source>
        <translation>正在运行...</translation>
    </message>
    <message>
        <source>Client is archived.</source>
        <translation>客户端已归档。</translation>
    </message>
    <message>
        <source>Blocked by local restriction</source>
        <translation>已被本地限制阻止</translation>
    </message>
    <message>
        <source>Installing %1</source>
        <translation>正在安装 %1</translation>
    </message>
    <message>
        <source>Connecting to HX Server...</source>
        <translation>正在连接到 HX Server...</translation>
    </message>
</context>
<context>
    <name>HX::ServerConnection</name>
    <message>
        <source>Building list of files to download...</source>
        <translation>正在生成要下载的文件列表...</translation>
    </message>
    <message>
        <source>Downloading %1</source>
        <translation>正在下载 %1</translation>
    </message>
    <message>
        <source>Downloading subset for %1</source>
        <translation>正在下载 %1 的部分文件</translation>
    </message>
    <message>
        <source>Sending download request to server...</source>
        <translation>正在向服务器发送下载请求...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>正在下载...</translation>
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
        <translation>正在安装软件...</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>One of the parameters is invalid.</source>
        <translation>其中一个参数无效。</translation>
    </message>
    <message>
        <source>Inventory server seems to be offline.</source>
        <translation>清单服务器似乎已离线。</translation>
    </message>
    <message>
        <source>Restarting apache timed out.</source>
        <translation>重启 apache 超时。</translation>
    </message>
    <message>
        <source>Database Exception occurred.</source>
        <translation>发生数据库异常。</translation>
    </message>
    <message>
        <source>The smart group cannot be deleted/modified because is managed by a deployment.</source>
        <translation>该智能组由部署管理，无法删除/修改。</translation>
    </message>
    <message>
        <source>Invalid Fileset container</source>
        <translation>无效的文件集容器</translation>
    </message>
    <message>
        <source>The group is not a smart group.</source>
        <translation>该组不是智能组。</translation>
    </message>
    <message>
        <source>Fileset is not complete.</source>
        <translation>文件集不完整。</translation>
    </message>
    <message>
        <source>Item not found.</source>
        <translation>未找到项目。</translation>
    </message>
    <message>
        <source>The same item (or an item with the same name) already exists.</source>
        <translation>相同的项目（或同名的项目）已存在。</translation>
    </message>
    <message>
        <source>One of the parameters of the request is wrong.</source>
        <translation>请求的其中一个参数有误。</translation>
    </message>
    <message>
        <source>Invalid mobile association.</source>
        <translation>无效的移动设备关联。</translation>
    </message>
    <message>
        <source>Unknown admin.</source>
        <translation>未知的管理员。</translation>
    </message>
    <message>
        <source>Model update running.</source>
        <translation>模型更新正在进行。</translation>
    </message>
    <message>
        <source>Not enough disk space.</source>
        <translation>磁盘空间不足。</translation>
    </message>
    <message>
        <source>Invalid CRC.</source>
        <translation>无效的 CRC。</translation>
    </message>
    <message>
        <source>Revert model occurred.</source>
        <translation>模型已还原。</translation>
    </message>
    <message>
        <source>Lock or unlock command failed.</source>
        <translation>锁定或解锁命令失败。</translation>
    </message>
    <message>
        <source>Permission denied.</source>
        <translation>权限被拒绝。</translation>
    </message>
    <message>
        <source>Admin busy: action already in progress.</source>
        <translation>管理员忙：操作已在进行中。</translation>
    </message>
    <message>
        <source>Unknown admin session</source>
        <translation>未知的管理员会话</translation>
    </message>
    <message>
        <source>Illegal admin request.</source>
        <translation>非法的管理员请求。</translation>
    </message>
    <message>
        <source>Internal error (%1).</source>
        <translation>内部错误 (%1)。</translation>
    </message>
    <message>
        <source>schedule LDAP extraction</source>
        <translation>计划 LDAP 提取</translation>
    </message>
    <message>
        <source>set/remove wipe flag</source>
        <translation>设置/清除擦除标志</translation>
    </message>
    <message>
        <source>get iOS fileset report</source>
        <translation>获取 iOS Fileset 报告</translation>
    </message>
    <message>
        <source>schedule evaluation of smart groups after an auto enrollment</source>
        <translation>计划在自动注册后评估智能组</translation>
    </message>
    <message>
        <source>get fileset report</source>
        <translation>获取 Fileset 报告</translation>
    </message>
    <message>
        <source>Failed CRC Validation</source>
        <translation>CRC 校验失败</translation>
    </message>
    <message>
        <source>Waiting for user to log out...</source>
        <translation>正在等待用户注销...</translation>
    </message>
    <message>
        <source>Waiting for user to log in...</source>
        <translation>正在等待用户登录...</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>网络错误</translation>
    </message>
    <message>
        <source>Waiting for dravik...</source>
        <translation>正在等待 Dravik...</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>空闲</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>正在下载</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>已下载</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>活动</translation>
    </message>
    <message>
        <source>Passive</source>
        <translation>被动</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>已删除</translation>
    </message>
    <message>
        <source>Installed Successfully</source>
        <translation>安装成功</translation>
    </message>
    <message>
        <source>Install failed</source>
        <translation>安装失败</translation>
    </message>
    <message>
        <source>Disk Full!</source>
        <translation>磁盘已满!</translation>
    </message>
    <message>
        <source>Installer running now</source>
        <translation>安装程序正在运行</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Files were not found on the server</source>
        <translation>在服务器上找不到文件</translation>
    </message>
    <message>
        <source>Error while downloading from server</source>
        <translation>从服务器下载时出错</translation>
    </message>
    <message>
        <source>Associated</source>
        <translation>已关联</translation>
    </message>
    <message>
        <source>Dravik/Server Disk Full</source>
        <translation>Dravik/服务器磁盘已满</translation>
    </message>
    <message>
        <source>Installation cancelled by the user</source>
        <translation>用户已取消安装</translation>
    </message>
    <message>
        <source>Fileset install failed, a more recent version is installed</source>
        <translation>Fileset 安装失败，已安装更新的版本</translation>
    </message>
    <message>
        <source>Uninstaller running now</source>
        <translation>卸载程序正在运行</translation>
    </message>
    <message>
        <source>Uninstall failed</source>
        <translation>卸载失败</translation>
    </message>
    <message>
        <source>Activating...</source>
        <translation>正在激活...</translation>
    </message>
    <message>
        <source>Script execution failure</source>
        <translation>脚本执行失败</translation>
    </message>
    <message>
        <source>Not installed: client is inventory only.</source>
        <translation>未安装：客户端仅用于清点。</translation>
    </message>
    <message>
        <source>In Conflict(s)</source>
        <translation>存在冲突</translation>
    </message>
    <message>
        <source>Available in Kiosk</source>
        <translation>可在 Kiosk 中获取</translation>
    </message>
    <message>
        <source>Not available in Kiosk because a non Kiosk revision is installed</source>
        <translation>无法在 Kiosk 中获取，因为已安装非 Kiosk 修订版本</translation>
    </message>
    <message>
        <source>Halvex client is about to close.</source>
        <translation>Halvex 客户端即将关闭。</translation>
    </message>
    <message>
        <source>Requirements Not Met: Winget</source>
        <translation>未满足要求：Winget</translation>
    </message>
    <message>
        <source>Requirements Not Met: Script</source>
        <translation>未满足要求：脚本</translation>
    </message>
    <message>
        <source>Requirements Not Met: Insufficient Memory</source>
        <translation>未满足要求：内存不足</translation>
    </message>
    <message>
        <source>Requirements Not Met: System Version</source>
        <translation>未满足要求：系统版本</translation>
    </message>
    <message>
        <source>Requirements Not Met: Architecture</source>
        <translation>未满足要求：架构</translation>
    </message>
    <message>
        <source>Waiting for higher priority Filesets...</source>
        <translation>正在等待优先级更高的 Fileset...</translation>
    </message>
    <message>
        <source>Mac App Store license fatal error</source>
        <translation>Mac App Store 许可证严重错误</translation>
    </message>
    <message>
        <source>Mac App Store license associated</source>
        <translation>已关联 Mac App Store 许可证</translation>
    </message>
    <message>
        <source>Not Enough App Store VPP license</source>
        <translation>App Store VPP 许可证不足</translation>
    </message>
    <message>
        <source>User needs to accept the invite to the organization with a valid iTunes account.</source>
        <translation>用户需要使用有效的 iTunes 帐户接受组织的邀请。</translation>
    </message>
    <message>
        <source>No VPP license associated to this fileset</source>
        <translation>此 Fileset 未关联 VPP 许可证</translation>
    </message>
    <message>
        <source>No VPP user for this application&apos;s VPP token associated to the device.</source>
        <translation>设备未关联此应用程序 VPP 令牌的 VPP 用户。</translation>
    </message>
    <message>
        <source>VPP user is retired.</source>
        <translation>VPP 用户已停用。</translation>
    </message>
    <message>
        <source>No VPP token associated to this fileset</source>
        <translation>此 Fileset 未关联 VPP 令牌</translation>
    </message>
    <message>
        <source>Installed via Mac App Store</source>
        <translation>已通过 Mac App Store 安装</translation>
    </message>
    <message>
        <source>Installing via Mac App Store (can take some time)</source>
        <translation>正在通过 Mac App Store 安装（可能需要一些时间）</translation>
    </message>
    <message>
        <source>VPP License for asset can not be assigned to a device</source>
        <translation>资产的 VPP 许可证无法分配给设备</translation>
    </message>
    <message>
        <source>Application is not a VPP application.</source>
        <translation>该应用程序不是 VPP 应用程序。</translation>
    </message>
    <message>
        <source>Apple MDM OS Update is not supported</source>
        <translation>不支持 Apple MDM 操作系统更新</translation>
    </message>
    <message>
        <source>Preparing MDM OS Update scheduling</source>
        <translation>正在准备 MDM 操作系统更新计划</translation>
    </message>
    <message>
        <source>Download of dependency fileset failure</source>
        <translation>依赖 Fileset 下载失败</translation>
    </message>
    <message>
        <source>Activation of dependency fileset failure</source>
        <translation>依赖 Fileset 激活失败</translation>
    </message>
    <message>
        <source>Failed to make dependencies passive.</source>
        <translation>无法将依赖项设为被动。</translation>
    </message>
    <message>
        <source>Failed to delete dependencies.</source>
        <translation>无法删除依赖项。</translation>
    </message>
    <message>
        <source>Update of dependency fileset failure</source>
        <translation>依赖 Fileset 更新失败</translation>
    </message>
    <message>
        <source>Waiting for user to log out to install dependency...</source>
        <translation>正在等待用户注销以安装依赖项...</translation>
    </message>
    <message>
        <source>Dependency fileset failed</source>
        <translation>依赖 Fileset 失败</translation>
    </message>
    <message>
        <source>Dependency fileset has conflict(s)</source>
        <translation>依赖 Fileset 存在冲突</translation>
    </message>
    <message>
        <source>Superseded by another DDM Configuration of the same type</source>
        <translation>已被同类型的另一个 DDM 配置取代</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>已跳过</translation>
    </message>
    <message>
        <source>Requirements Not Met: Will Not Retry</source>
        <translation>未满足要求：不再重试</translation>
    </message>
    <message>
        <source>Excluded</source>
        <translation>已排除</translation>
    </message>
    <message>
        <source>Remote Wipe Executed</source>
        <translation>已执行远程擦除</translation>
    </message>
    <message>
        <source>Requirements Met</source>
        <translation>已满足要求</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>已安装</translation>
    </message>
    <message>
        <source>Handled via MDM</source>
        <translation>已通过 MDM 处理</translation>
    </message>
    <message>
        <source>Profile installation failure</source>
        <translation>描述文件安装失败</translation>
    </message>
    <message>
        <source>Profiles cannot be managed via the profiles command since macOS 11</source>
        <translation>自 macOS 11 起无法通过 profiles 命令管理描述文件</translation>
    </message>
    <message>
        <source>Profile is partially installed.</source>
        <translation>描述文件仅部分安装。</translation>
    </message>
    <message>
        <source>Windows Profile requires an MDM device.</source>
        <translation>Windows 描述文件需要 MDM 设备。</translation>
    </message>
    <message>
        <source>Application missing on the client.</source>
        <translation>客户端上缺少应用程序。</translation>
    </message>
    <message>
        <source>Installed application is outdated.</source>
        <translation>已安装的应用程序已过时。</translation>
    </message>
    <message>
        <source>Software Update missing on the client.</source>
        <translation>客户端上缺少软件更新。</translation>
    </message>
    <message>
        <source>Software Update is outdated.</source>
        <translation>软件更新已过时。</translation>
    </message>
    <message>
        <source>Policy applied: Application blocked</source>
        <translation>已应用策略：应用程序已阻止</translation>
    </message>
    <message>
        <source>Policy applied at Google</source>
        <translation>已在 Google 应用策略</translation>
    </message>
    <message>
        <source>Removal blocked at Google</source>
        <translation>已在 Google 阻止移除</translation>
    </message>
    <message>
        <source>Policy removed at Google</source>
        <translation>已在 Google 移除策略</translation>
    </message>
    <message>
        <source>Downloading: %1%</source>
        <translation>正在下载：%1%</translation>
    </message>
    <message>
        <source>Installed via Kiosk</source>
        <translation>已通过 Kiosk 安装</translation>
    </message>
    <message>
        <source>Installed as dependency</source>
        <translation>已作为依赖项安装</translation>
    </message>
    <message>
        <source>Fileset Error</source>
        <translation>Fileset 错误</translation>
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
        <translation>正在您的电脑上安装重要的系统软件...</translation>
    </message>
    <message>
        <source>Do not shut down your computer.  It will automatically reboot when the installation is complete.</source>
        <translation>请勿关闭电脑。安装完成后将自动重新启动。</translation>
    </message>
    <message>
        <source>iOS Enterprise - </source>
        <translation>iOS Enterprise - </translation>
    </message>
    <message>
        <source>iOS Document - </source>
        <translation>iOS 文档 - </translation>
    </message>
    <message>
        <source>Winget - </source>
        <translation>Winget - </translation>
    </message>
    <message>
        <source>Initial Revision</source>
        <translation>初始修订版本</translation>
    </message>
    <message>
        <source>days</source>
        <translation>天</translation>
    </message>
    <message>
        <source>hours</source>
        <translation>小时</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>分钟</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>ERROR: Body MUST contain the text &apos;%1&apos;.</source>
        <translation>错误：正文必须包含文本“%1”。</translation>
    </message>
    <message>
        <source>WARNING: Subject can contain the text &apos;%1&apos;.</source>
        <translation>警告：主题可以包含文本“%1”。</translation>
    </message>
    <message>
        <source>WARNING: Body can contain the text &apos;%1&apos;.</source>
        <translation>警告：正文可以包含文本“%1”。</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>EMail</source>
        <translation>电子邮件</translation>
    </message>
    <message>
        <source>First Name</source>
        <translation>名</translation>
    </message>
    <message>
        <source>Last Name</source>
        <translation>姓</translation>
    </message>
    <message>
        <source>Full Name</source>
        <translation>全名</translation>
    </message>
    <message>
        <source>Text Literal</source>
        <translation>文本字面量</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP 地址</translation>
    </message>
    <message>
        <source>LDAP Spec</source>
        <translation>LDAP 规范</translation>
    </message>
    <message>
        <source>LDAP Spec NonRec</source>
        <translation>LDAP 规范（非递归）</translation>
    </message>
    <message>
        <source>Text Replacement ID</source>
        <translation>文本替换 ID</translation>
    </message>
    <message>
        <source>Query</source>
        <translation>查询</translation>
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
        <translation>任意 iOS 设备</translation>
    </message>
    <message>
        <source>Requirement Scripts</source>
        <translation>要求脚本</translation>
    </message>
    <message>
        <source>Preflight Scripts</source>
        <translation>预检脚本</translation>
    </message>
    <message>
        <source>Activation Scripts</source>
        <translation>激活脚本</translation>
    </message>
    <message>
        <source>Postflight Scripts</source>
        <translation>后续脚本</translation>
    </message>
    <message>
        <source>Verification Scripts</source>
        <translation>验证脚本</translation>
    </message>
    <message>
        <source>Pre-Uninstallation Scripts</source>
        <translation>卸载前脚本</translation>
    </message>
    <message>
        <source>Post-Uninstallation Scripts</source>
        <translation>卸载后脚本</translation>
    </message>
    <message>
        <source>Package Installer Script</source>
        <translation>软件包安装器脚本</translation>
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
        <translation>失败</translation>
    </message>
    <message>
        <source>Conversion Error</source>
        <translation>转换错误</translation>
    </message>
    <message>
        <source>Value Not Acceptable</source>
        <translation>值不可接受</translation>
    </message>
    <message>
        <source>Attribute Does Not Exist In LDAP Schema</source>
        <translation>LDAP 架构中不存在该属性</translation>
    </message>
    <message>
        <source>Matching LDAP User Not Found</source>
        <translation>未找到匹配的 LDAP 用户</translation>
    </message>
    <message>
        <source>An Expected LDAP Computer &apos;%1&apos; Was Not Found For This Client</source>
        <translation>未找到此客户端应有的 LDAP 计算机“%1”</translation>
    </message>
</context>
<context>
    <name>QueryExecutor</name>
    <message>
        <source>Error while executing query: %1
%2</source>
        <translation>执行查询时出错：%1
%2</translation>
    </message>
    <message>
        <source>Error while getting report : %1
%2</source>
        <translation>获取报告时出错：%1
%2</translation>
    </message>
    <message>
        <source>Error while executing report: invalid report %1</source>
        <translation>执行报告时出错：无效的报告 %1</translation>
    </message>
</context>
<context>
    <name>RuleModel</name>
    <message>
        <source>Expression</source>
        <translation>表达式</translation>
    </message>
</context>
<context>
    <name>ZipArchiver</name>
    <message>
        <source>unknown libarchive error</source>
        <translation>未知的 libarchive 错误</translation>
    </message>
    <message>
        <source>Failed to read %1: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>Refusing to extract %1 outside of %2</source>
        <translation>拒绝将 %1 解压到 %2 之外</translation>
    </message>
    <message>
        <source>Failed to create directory %1</source>
        <translation>无法创建文件夹 %1</translation>
    </message>
    <message>
        <source>Failed to extract file %1: %2</source>
        <translation>无法解压文件 %1：%2</translation>
    </message>
    <message>
        <source>Failed to write file data for %1: %2</source>
        <translation>无法写入 %1 的文件数据：%2</translation>
    </message>
    <message>
        <source>Failed to add %1 to the zip file: %2</source>
        <translation>无法将 %1 添加到 zip 文件：%2</translation>
    </message>
    <message>
        <source>not a file, folder or link</source>
        <translation>不是文件、文件夹或链接</translation>
    </message>
</context>
</TS>
