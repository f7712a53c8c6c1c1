<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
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
        <translation>フィールド</translation>
    </message>
</context>
<context>
    <name>HX</name>
    <message>
        <source>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). filesize:%1. fileOffset:%2</source>
        <translation>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). ファイルサイズ:%1. ファイルオフセット:%2</translation>
    </message>
</context>
<context>
    <name>HX::Catalog</name>
    <message>
        <source>Current Model Number: %1

Filesets in Inventory:

</source>
        <translation>現在のモデル番号: %1

インベントリ内のファイルセット:

</translation>
    </message>
    <message>
        <source>Filesets not meeting requirements:

</source>
        <translation>要件を満たしていないファイルセット:

</translation>
    </message>
    <message>
        <source>
Worklist:

</source>
        <translation>
作業リスト:

</translation>
    </message>
    <message>
        <source>&lt;Fileset name still unknown&gt; ID:%1, revision ID:%2</source>
        <translation>&lt;ファイルセット名は不明&gt; ID:%1, リビジョン ID:%2</translation>
    </message>
    <message>
        <source>Checking for new model version</source>
        <translation>新しいモデルバージョンを確認しています</translation>
    </message>
    <message>
        <source>Check for new model in %1 seconds</source>
        <translation>%1 秒後に新しいモデルを確認します</translation>
    </message>
    <message>
        <source>Downloading User Manifest</source>
        <translation>ユーザーマニフェストをダウンロード中</translation>
    </message>
    <message>
        <source>Downloading Smart Filter Manifests</source>
        <translation>スマートフィルタのマニフェストをダウンロード中</translation>
    </message>
    <message>
        <source>Downloading Imaging Manifest</source>
        <translation>イメージングマニフェストをダウンロード中</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>実行中</translation>
    </message>
    <message>
        <source>This computer will be shut down once its data is erased</source>
        <translation>データの消去後、このコンピュータはシャットダウンされます</translation>
    </message>
    <message>
        <source>Executing Remote Wipe</source>
        <translation>リモートワイプを実行中</translation>
    </message>
    <message>
        <source>Activating %1</source>
        <translation>%1 をアクティブ化しています</translation>
    </message>
    <message>
        <source>Activating fileset %1 of %2</source>
        <translation>ファイルセット %1/%2 をアクティブ化しています</translation>
    </message>
    <message>
        <source>%1 could not be installed by the package manager</source>
        <translation>パッケージマネージャで %1 をインストールできませんでした</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>ファイルを確認しています...</translation>
    </message>
    <message>
        <source>Verifying Files...</source>
        <translation>ファイルを検証しています...</translation>
    </message>
    <message>
        <source>Verifying %1 of %2 filesets</source>
        <translation>ファイルセット %1/%2 を検証しています</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>実行中...</translation>
    </message>
    <message>
        <source>Finished Verifying Files...</source>
        <translation>ファイルの検証が完了しました...</translation>
    </message>
    <message>
        <source>Downloading Fileset Container (%1)</source>
        <translation>ファイルセットコンテナをダウンロードしています (%1)</translation>
    </message>
    <message>
        <source>Processing requirements of %1</source>
        <translation>%1 の要件を処理しています</translation>
    </message>
    <message>
        <source>No space left on device...Cannot download new Filesets.</source>
        <translation>デバイスに空き容量がありません...新しいファイルセットをダウンロードできません。</translation>
    </message>
    <message>
        <source>Downloading fileset %1 of %2</source>
        <translation>ファイルセット %1/%2 をダウンロードしています</translation>
    </message>
    <message>
        <source> Installation Successful</source>
        <translation> インストール成功</translation>
    </message>
    <message>
        <source> Installation Failed</source>
        <translation> インストール失敗</translation>
    </message>
    <message>
        <source>Waiting for Dravik - %1</source>
        <translation>Dravik を待機中 - %1</translation>
    </message>
    <message>
        <source>%1 (or one of its dependencies) not found on server</source>
        <translation>%1 (またはその依存関係のいずれか) がサーバー上に見つかりません</translation>
    </message>
    <message>
        <source>Your computer needs to restart to finish updating the Halvex client.</source>
        <translation>Halvex クライアントの更新を完了するには、コンピュータを再起動する必要があります。</translation>
    </message>
    <message>
        <source>The update has been installed but cannot take effect until you restart.</source>
        <translation>更新はインストールされましたが、再起動するまで有効になりません。</translation>
    </message>
    <message>
        <source>Updating %1 to new version</source>
        <translation>%1 を新しいバージョンに更新しています</translation>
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
        <translation>リビジョン </translation>
    </message>
    <message>
        <source>Processing %1</source>
        <translation>%1 を処理中</translation>
    </message>
    <message>
        <source>Executing %1...</source>
        <translation>%1 を実行中...</translation>
    </message>
    <message>
        <source>Executing Files...</source>
        <translation>ファイルを実行中...</translation>
    </message>
    <message>
        <source>Making %1 passive</source>
        <translation>%1 をパッシブにしています</translation>
    </message>
    <message>
        <source>Deleting %1</source>
        <translation>%1 を削除しています</translation>
    </message>
    <message>
        <source>Deleting empty folders of %1</source>
        <translation>%1 の空のフォルダを削除しています</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>ファイルを確認しています...</translation>
    </message>
    <message>
        <source>Activating Files...</source>
        <translation>ファイルを有効にしています...</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>実行中...</translation>
    </message>
</context>
<context>
    <name>HX::MainController</name>
    <message>
        <source>Running...</source>
        <translation>実行中...</translation>
    </message>
    <message>
        <source>Client is archived.</source>
        <translation>クライアントはアーカイブされています。</translation>
    </message>
    <message>
        <source>Blocked by local restriction</source>
        <translation>ローカル制限によりブロックされています</translation>
    </message>
    <message>
        <source>Installing %1</source>
        <translation>%1 をインストール中</translation>
    </message>
    <message>
        <source>Connecting to HX Server...</source>
        <translation>HX Server に接続中...</translation>
    </message>
</context>
<context>
    <name>HX::ServerConnection</name>
    <message>
        <source>Building list of files to download...</source>
        <translation>ダウンロードするファイルの一覧を作成しています...</translation>
    </message>
    <message>
        <source>Downloading %1</source>
        <translation>%1 をダウンロードしています</translation>
    </message>
    <message>
        <source>Downloading subset for %1</source>
        <translation>%1 の一部をダウンロードしています</translation>
    </message>
    <message>
        <source>Sending download request to server...</source>
        <translation>サーバーにダウンロード要求を送信しています...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>ダウンロードしています...</translation>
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
        <translation>偽</translation>
    </message>
</context>
<context>
    <name>KioskServerController</name>
    <message>
        <source>Installing Software...</source>
        <translation>ソフトウェアをインストールしています...</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>One of the parameters is invalid.</source>
        <translation>パラメーターのいずれかが無効です。</translation>
    </message>
    <message>
        <source>Inventory server seems to be offline.</source>
        <translation>インベントリサーバーがオフラインのようです。</translation>
    </message>
    <message>
        <source>Restarting apache timed out.</source>
        <translation>apache の再起動がタイムアウトしました。</translation>
    </message>
    <message>
        <source>Database Exception occurred.</source>
        <translation>データベース例外が発生しました。</translation>
    </message>
    <message>
        <source>The smart group cannot be deleted/modified because is managed by a deployment.</source>
        <translation>このスマートグループは配布によって管理されているため、削除/変更できません。</translation>
    </message>
    <message>
        <source>Invalid Fileset container</source>
        <translation>無効なファイルセットコンテナ</translation>
    </message>
    <message>
        <source>The group is not a smart group.</source>
        <translation>このグループはスマートグループではありません。</translation>
    </message>
    <message>
        <source>Fileset is not complete.</source>
        <translation>ファイルセットが完全ではありません。</translation>
    </message>
    <message>
        <source>Item not found.</source>
        <translation>項目が見つかりません。</translation>
    </message>
    <message>
        <source>The same item (or an item with the same name) already exists.</source>
        <translation>同じ項目（または同じ名前の項目）が既に存在します。</translation>
    </message>
    <message>
        <source>One of the parameters of the request is wrong.</source>
        <translation>要求のパラメーターのいずれかが正しくありません。</translation>
    </message>
    <message>
        <source>Invalid mobile association.</source>
        <translation>無効なモバイル割り当てです。</translation>
    </message>
    <message>
        <source>Unknown admin.</source>
        <translation>不明な管理者です。</translation>
    </message>
    <message>
        <source>Model update running.</source>
        <translation>モデルを更新中です。</translation>
    </message>
    <message>
        <source>Not enough disk space.</source>
        <translation>ディスクの空き容量が不足しています。</translation>
    </message>
    <message>
        <source>Invalid CRC.</source>
        <translation>無効な CRC です。</translation>
    </message>
    <message>
        <source>Revert model occurred.</source>
        <translation>モデルが元に戻されました。</translation>
    </message>
    <message>
        <source>Lock or unlock command failed.</source>
        <translation>ロックまたはロック解除コマンドが失敗しました。</translation>
    </message>
    <message>
        <source>Permission denied.</source>
        <translation>アクセスが拒否されました。</translation>
    </message>
    <message>
        <source>Admin busy: action already in progress.</source>
        <translation>管理者がビジー状態です: 操作は既に実行中です。</translation>
    </message>
    <message>
        <source>Unknown admin session</source>
        <translation>不明な管理者セッション</translation>
    </message>
    <message>
        <source>Illegal admin request.</source>
        <translation>不正な管理者要求です。</translation>
    </message>
    <message>
        <source>Internal error (%1).</source>
        <translation>内部エラー (%1)。</translation>
    </message>
    <message>
        <source>schedule LDAP extraction</source>
        <translation>LDAP 抽出をスケジュール</translation>
    </message>
    <message>
        <source>set/remove wipe flag</source>
        <translation>ワイプフラグの設定/解除</translation>
    </message>
    <message>
        <source>get iOS fileset report</source>
        <translation>iOS Fileset レポートを取得</translation>
    </message>
    <message>
        <source>schedule evaluation of smart groups after an auto enrollment</source>
        <translation>自動登録後のスマートグループの評価をスケジュール</translation>
    </message>
    <message>
        <source>get fileset report</source>
        <translation>Fileset レポートを取得</translation>
    </message>
    <message>
        <source>Failed CRC Validation</source>
        <translation>CRC 検証に失敗しました</translation>
    </message>
    <message>
        <source>Waiting for user to log out...</source>
        <translation>ユーザのログアウトを待っています...</translation>
    </message>
    <message>
        <source>Waiting for user to log in...</source>
        <translation>ユーザのログインを待っています...</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>ネットワークエラー</translation>
    </message>
    <message>
        <source>Waiting for dravik...</source>
        <translation>Dravik を待っています...</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>アイドル</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>ダウンロード中</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>ダウンロード済み</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>アクティブ</translation>
    </message>
    <message>
        <source>Passive</source>
        <translation>パッシブ</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>削除済み</translation>
    </message>
    <message>
        <source>Installed Successfully</source>
        <translation>インストールに成功しました</translation>
    </message>
    <message>
        <source>Install failed</source>
        <translation>インストールに失敗しました</translation>
    </message>
    <message>
        <source>Disk Full!</source>
        <translation>ディスクがいっぱいです!</translation>
    </message>
    <message>
        <source>Installer running now</source>
        <translation>インストーラを実行中</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>Files were not found on the server</source>
        <translation>サーバ上にファイルが見つかりませんでした</translation>
    </message>
    <message>
        <source>Error while downloading from server</source>
        <translation>サーバからのダウンロード中にエラーが発生しました</translation>
    </message>
    <message>
        <source>Associated</source>
        <translation>関連付け済み</translation>
    </message>
    <message>
        <source>Dravik/Server Disk Full</source>
        <translation>Dravik/サーバのディスクがいっぱいです</translation>
    </message>
    <message>
        <source>Installation cancelled by the user</source>
        <translation>ユーザによってインストールがキャンセルされました</translation>
    </message>
    <message>
        <source>Fileset install failed, a more recent version is installed</source>
        <translation>Fileset のインストールに失敗しました。より新しいバージョンがインストールされています</translation>
    </message>
    <message>
        <source>Uninstaller running now</source>
        <translation>アンインストーラを実行中</translation>
    </message>
    <message>
        <source>Uninstall failed</source>
        <translation>アンインストールに失敗しました</translation>
    </message>
    <message>
        <source>Activating...</source>
        <translation>アクティベート中...</translation>
    </message>
    <message>
        <source>Script execution failure</source>
        <translation>スクリプトの実行に失敗しました</translation>
    </message>
    <message>
        <source>Not installed: client is inventory only.</source>
        <translation>未インストール: クライアントはインベントリ専用です。</translation>
    </message>
    <message>
        <source>In Conflict(s)</source>
        <translation>競合あり</translation>
    </message>
    <message>
        <source>Available in Kiosk</source>
        <translation>Kiosk で利用可能</translation>
    </message>
    <message>
        <source>Not available in Kiosk because a non Kiosk revision is installed</source>
        <translation>Kiosk 以外のリビジョンがインストールされているため Kiosk では利用できません</translation>
    </message>
    <message>
        <source>Halvex client is about to close.</source>
        <translation>Halvex クライアントはまもなく終了します。</translation>
    </message>
    <message>
        <source>Requirements Not Met: Winget</source>
        <translation>要件を満たしていません: Winget</translation>
    </message>
    <message>
        <source>Requirements Not Met: Script</source>
        <translation>要件を満たしていません: スクリプト</translation>
    </message>
    <message>
        <source>Requirements Not Met: Insufficient Memory</source>
        <translation>要件を満たしていません: メモリ不足</translation>
    </message>
    <message>
        <source>Requirements Not Met: System Version</source>
        <translation>要件を満たしていません: システムバージョン</translation>
    </message>
    <message>
        <source>Requirements Not Met: Architecture</source>
        <translation>要件を満たしていません: アーキテクチャ</translation>
    </message>
    <message>
        <source>Waiting for higher priority Filesets...</source>
        <translation>優先度の高い Fileset を待っています...</translation>
    </message>
    <message>
        <source>Mac App Store license fatal error</source>
        <translation>Mac App Store ライセンスの致命的なエラー</translation>
    </message>
    <message>
        <source>Mac App Store license associated</source>
        <translation>Mac App Store ライセンスが関連付けられました</translation>
    </message>
    <message>
        <source>Not Enough App Store VPP license</source>
        <translation>App Store VPP ライセンスが不足しています</translation>
    </message>
    <message>
        <source>User needs to accept the invite to the organization with a valid iTunes account.</source>
        <translation>ユーザは有効な iTunes アカウントで組織への招待を承認する必要があります。</translation>
    </message>
    <message>
        <source>No VPP license associated to this fileset</source>
        <translation>この Fileset に関連付けられた VPP ライセンスがありません</translation>
    </message>
    <message>
        <source>No VPP user for this application&apos;s VPP token associated to the device.</source>
        <translation>このアプリケーションの VPP トークンに対応する VPP ユーザがデバイスに関連付けられていません。</translation>
    </message>
    <message>
        <source>VPP user is retired.</source>
        <translation>VPP ユーザは廃止されています。</translation>
    </message>
    <message>
        <source>No VPP token associated to this fileset</source>
        <translation>この Fileset に関連付けられた VPP トークンがありません</translation>
    </message>
    <message>
        <source>Installed via Mac App Store</source>
        <translation>Mac App Store 経由でインストール済み</translation>
    </message>
    <message>
        <source>Installing via Mac App Store (can take some time)</source>
        <translation>Mac App Store 経由でインストール中 (時間がかかる場合があります)</translation>
    </message>
    <message>
        <source>VPP License for asset can not be assigned to a device</source>
        <translation>アセットの VPP ライセンスをデバイスに割り当てることはできません</translation>
    </message>
    <message>
        <source>Application is not a VPP application.</source>
        <translation>アプリケーションは VPP アプリケーションではありません。</translation>
    </message>
    <message>
        <source>Apple MDM OS Update is not supported</source>
        <translation>Apple MDM による OS アップデートはサポートされていません</translation>
    </message>
    <message>
        <source>Preparing MDM OS Update scheduling</source>
        <translation>MDM による OS アップデートのスケジュールを準備中</translation>
    </message>
    <message>
        <source>Download of dependency fileset failure</source>
        <translation>依存 Fileset のダウンロードに失敗しました</translation>
    </message>
    <message>
        <source>Activation of dependency fileset failure</source>
        <translation>依存 Fileset のアクティベートに失敗しました</translation>
    </message>
    <message>
        <source>Failed to make dependencies passive.</source>
        <translation>依存関係をパッシブにできませんでした。</translation>
    </message>
    <message>
        <source>Failed to delete dependencies.</source>
        <translation>依存関係を削除できませんでした。</translation>
    </message>
    <message>
        <source>Update of dependency fileset failure</source>
        <translation>依存 Fileset のアップデートに失敗しました</translation>
    </message>
    <message>
        <source>Waiting for user to log out to install dependency...</source>
        <translation>依存関係をインストールするためにユーザのログアウトを待っています...</translation>
    </message>
    <message>
        <source>Dependency fileset failed</source>
        <translation>依存 Fileset が失敗しました</translation>
    </message>
    <message>
        <source>Dependency fileset has conflict(s)</source>
        <translation>依存 Fileset に競合があります</translation>
    </message>
    <message>
        <source>Superseded by another DDM Configuration of the same type</source>
        <translation>同じタイプの別の DDM 構成に置き換えられました</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>スキップ</translation>
    </message>
    <message>
        <source>Requirements Not Met: Will Not Retry</source>
        <translation>要件を満たしていません: 再試行しません</translation>
    </message>
    <message>
        <source>Excluded</source>
        <translation>除外</translation>
    </message>
    <message>
        <source>Remote Wipe Executed</source>
        <translation>リモートワイプを実行しました</translation>
    </message>
    <message>
        <source>Requirements Met</source>
        <translation>要件を満たしています</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>インストール済み</translation>
    </message>
    <message>
        <source>Handled via MDM</source>
        <translation>MDM 経由で処理済み</translation>
    </message>
    <message>
        <source>Profile installation failure</source>
        <translation>プロファイルのインストールに失敗しました</translation>
    </message>
    <message>
        <source>Profiles cannot be managed via the profiles command since macOS 11</source>
        <translation>macOS 11 以降、プロファイルは profiles コマンドで管理できません</translation>
    </message>
    <message>
        <source>Profile is partially installed.</source>
        <translation>プロファイルは一部のみインストールされています。</translation>
    </message>
    <message>
        <source>Windows Profile requires an MDM device.</source>
        <translation>Windows プロファイルには MDM デバイスが必要です。</translation>
    </message>
    <message>
        <source>Application missing on the client.</source>
        <translation>クライアントにアプリケーションがありません。</translation>
    </message>
    <message>
        <source>Installed application is outdated.</source>
        <translation>インストールされているアプリケーションが古くなっています。</translation>
    </message>
    <message>
        <source>Software Update missing on the client.</source>
        <translation>クライアントにソフトウェアアップデートがありません。</translation>
    </message>
    <message>
        <source>Software Update is outdated.</source>
        <translation>ソフトウェアアップデートが古くなっています。</translation>
    </message>
    <message>
        <source>Policy applied: Application blocked</source>
        <translation>ポリシー適用: アプリケーションはブロックされました</translation>
    </message>
    <message>
        <source>Policy applied at Google</source>
        <translation>Google でポリシーが適用されました</translation>
    </message>
    <message>
        <source>Removal blocked at Google</source>
        <translation>Google で削除がブロックされました</translation>
    </message>
    <message>
        <source>Policy removed at Google</source>
        <translation>Google でポリシーが削除されました</translation>
    </message>
    <message>
        <source>Downloading: %1%</source>
        <translation>ダウンロード中: %1%</translation>
    </message>
    <message>
        <source>Installed via Kiosk</source>
        <translation>Kiosk 経由でインストール済み</translation>
    </message>
    <message>
        <source>Installed as dependency</source>
        <translation>依存関係としてインストール済み</translation>
    </message>
    <message>
        <source>Fileset Error</source>
        <translation>Fileset エラー</translation>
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
        <translation>重要なシステムソフトウェアをコンピュータにインストールしています...</translation>
    </message>
    <message>
        <source>Do not shut down your computer.  It will automatically reboot when the installation is complete.</source>
        <translation>コンピュータの電源を切らないでください。インストールが完了すると自動的に再起動します。</translation>
    </message>
    <message>
        <source>iOS Enterprise - </source>
        <translation>iOS Enterprise - </translation>
    </message>
    <message>
        <source>iOS Document - </source>
        <translation>iOS ドキュメント - </translation>
    </message>
    <message>
        <source>Winget - </source>
        <translation>Winget - </translation>
    </message>
    <message>
        <source>Initial Revision</source>
        <translation>初期リビジョン</translation>
    </message>
    <message>
        <source>days</source>
        <translation>日</translation>
    </message>
    <message>
        <source>hours</source>
        <translation>時間</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>分</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>ERROR: Body MUST contain the text &apos;%1&apos;.</source>
        <translation>エラー: 本文には「%1」というテキストを含める必要があります。</translation>
    </message>
    <message>
        <source>WARNING: Subject can contain the text &apos;%1&apos;.</source>
        <translation>警告: 件名に「%1」というテキストを含めることができます。</translation>
    </message>
    <message>
        <source>WARNING: Body can contain the text &apos;%1&apos;.</source>
        <translation>警告: 本文に「%1」というテキストを含めることができます。</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>ユーザ名</translation>
    </message>
    <message>
        <source>EMail</source>
        <translation>メール</translation>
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
        <translation>フルネーム</translation>
    </message>
    <message>
        <source>Text Literal</source>
        <translation>テキストリテラル</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP アドレス</translation>
    </message>
    <message>
        <source>LDAP Spec</source>
        <translation>LDAP 指定</translation>
    </message>
    <message>
        <source>LDAP Spec NonRec</source>
        <translation>LDAP 指定 (非再帰)</translation>
    </message>
    <message>
        <source>Text Replacement ID</source>
        <translation>テキスト置換 ID</translation>
    </message>
    <message>
        <source>Query</source>
        <translation>クエリ</translation>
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
        <translation>すべての iOS デバイス</translation>
    </message>
    <message>
        <source>Requirement Scripts</source>
        <translation>要件スクリプト</translation>
    </message>
    <message>
        <source>Preflight Scripts</source>
        <translation>事前スクリプト</translation>
    </message>
    <message>
        <source>Activation Scripts</source>
        <translation>アクティベーションスクリプト</translation>
    </message>
    <message>
        <source>Postflight Scripts</source>
        <translation>事後スクリプト</translation>
    </message>
    <message>
        <source>Verification Scripts</source>
        <translation>検証スクリプト</translation>
    </message>
    <message>
        <source>Pre-Uninstallation Scripts</source>
        <translation>アンインストール前スクリプト</translation>
    </message>
    <message>
        <source>Post-Uninstallation Scripts</source>
        <translation>アンインストール後スクリプト</translation>
    </message>
    <message>
        <source>Package Installer Script</source>
        <translation>パッケージインストーラスクリプト</translation>
    </message>
    <message>
        <source>Unnamed</source>
        <translation>名称未設定</translation>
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
        <translation>変換エラー</translation>
    </message>
    <message>
        <source>Value Not Acceptable</source>
        <translation>使用できない値</translation>
    </message>
    <message>
        <source>Attribute Does Not Exist In LDAP Schema</source>
        <translation>属性が LDAP スキーマに存在しません</translation>
    </message>
    <message>
        <source>Matching LDAP User Not Found</source>
        <translation>一致する LDAP ユーザが見つかりません</translation>
    </message>
    <message>
        <source>An Expected LDAP Computer &apos;%1&apos; Was Not Found For This Client</source>
        <translation>このクライアントに対して想定される LDAP コンピュータ '%1' が見つかりません</translation>
    </message>
</context>
<context>
    <name>QueryExecutor</name>
    <message>
        <source>Error while executing query: %1
%2</source>
        <translation>クエリの実行中にエラーが発生しました: %1
%2</translation>
    </message>
    <message>
        <source>Error while getting report : %1
%2</source>
        <translation>レポートの取得中にエラーが発生しました: %1
%2</translation>
    </message>
    <message>
        <source>Error while executing report: invalid report %1</source>
        <translation>レポートの実行中にエラーが発生しました: 無効なレポート %1</translation>
    </message>
</context>
<context>
    <name>RuleModel</name>
    <message>
        <source>Expression</source>
        <translation>式</translation>
    </message>
</context>
<context>
    <name>ZipArchiver</name>
    <message>
        <source>unknown libarchive error</source>
        <translation>不明な libarchive エラー</translation>
    </message>
    <message>
        <source>Failed to read %1: %2</source>
        <translation>%1 を読み取れませんでした: %2</translation>
    </message>
    <message>
        <source>Refusing to extract %1 outside of %2</source>
        <translation>%1 を %2 の外に展開することは拒否されました</translation>
    </message>
    <message>
        <source>Failed to create directory %1</source>
        <translation>フォルダ %1 を作成できませんでした</translation>
    </message>
    <message>
        <source>Failed to extract file %1: %2</source>
        <translation>ファイル %1 を展開できませんでした: %2</translation>
    </message>
    <message>
        <source>Failed to write file data for %1: %2</source>
        <translation>%1 のファイルデータを書き込めませんでした: %2</translation>
    </message>
    <message>
        <source>Failed to add %1 to the zip file: %2</source>
        <translation>%1 を zip ファイルに追加できませんでした: %2</translation>
    </message>
    <message>
        <source>not a file, folder or link</source>
        <translation>ファイル、フォルダ、リンクのいずれでもありません</translation>
    </message>
</context>
</TS>
