<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr">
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
        <translation>Alan</translation>
    </message>
</context>
<context>
    <name>HX</name>
    <message>
        <source>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). filesize:%1. fileOffset:%2</source>
        <translation>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). dosya boyutu:%1. dosya ofseti:%2</translation>
    </message>
</context>
<context>
    <name>HX::Catalog</name>
    <message>
        <source>Current Model Number: %1

Filesets in Inventory:

</source>
        <translation>Geçerli Model Numarası: %1

Envanterdeki Dosya Kümeleri:

</translation>
    </message>
    <message>
        <source>Filesets not meeting requirements:

</source>
        <translation>Gereksinimleri karşılamayan dosya kümeleri:

</translation>
    </message>
    <message>
        <source>
Worklist:

</source>
        <translation>
İş Listesi:

</translation>
    </message>
    <message>
        <source>&lt;Fileset name still unknown&gt; ID:%1, revision ID:%2</source>
        <translation>&lt;Dosya kümesi adı henüz bilinmiyor&gt; Kimlik:%1, revizyon kimliği:%2</translation>
    </message>
    <message>
        <source>Checking for new model version</source>
        <translation>Yeni model sürümü denetleniyor</translation>
    </message>
    <message>
        <source>Check for new model in %1 seconds</source>
        <translation>%1 saniye içinde yeni model denetlenecek</translation>
    </message>
    <message>
        <source>Downloading User Manifest</source>
        <translation>Kullanıcı manifestosu indiriliyor</translation>
    </message>
    <message>
        <source>Downloading Smart Filter Manifests</source>
        <translation>Akıllı filtre manifestoları indiriliyor</translation>
    </message>
    <message>
        <source>Downloading Imaging Manifest</source>
        <translation>Görüntüleme manifestosu indiriliyor</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Çalışıyor</translation>
    </message>
    <message>
        <source>This computer will be shut down once its data is erased</source>
        <translation>Verileri silindikten sonra bu bilgisayar kapatılacak</translation>
    </message>
    <message>
        <source>Executing Remote Wipe</source>
        <translation>Uzaktan silme yürütülüyor</translation>
    </message>
    <message>
        <source>Activating %1</source>
        <translation>%1 etkinleştiriliyor</translation>
    </message>
    <message>
        <source>Activating fileset %1 of %2</source>
        <translation>Dosya kümesi %1/%2 etkinleştiriliyor</translation>
    </message>
    <message>
        <source>%1 could not be installed by the package manager</source>
        <translation>%1 paket yöneticisi tarafından yüklenemedi</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>Dosyalar denetleniyor...</translation>
    </message>
    <message>
        <source>Verifying Files...</source>
        <translation>Dosyalar doğrulanıyor...</translation>
    </message>
    <message>
        <source>Verifying %1 of %2 filesets</source>
        <translation>Dosya kümesi %1/%2 doğrulanıyor</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>Çalışıyor...</translation>
    </message>
    <message>
        <source>Finished Verifying Files...</source>
        <translation>Dosyaların doğrulanması tamamlandı...</translation>
    </message>
    <message>
        <source>Downloading Fileset Container (%1)</source>
        <translation>Dosya kümesi kapsayıcısı indiriliyor (%1)</translation>
    </message>
    <message>
        <source>Processing requirements of %1</source>
        <translation>%1 gereksinimleri işleniyor</translation>
    </message>
    <message>
        <source>No space left on device...Cannot download new Filesets.</source>
        <translation>Aygıtta yer kalmadı...Yeni dosya kümeleri indirilemiyor.</translation>
    </message>
    <message>
        <source>Downloading fileset %1 of %2</source>
        <translation>Dosya kümesi %1/%2 indiriliyor</translation>
    </message>
    <message>
        <source> Installation Successful</source>
        <translation> Yükleme başarılı</translation>
    </message>
    <message>
        <source> Installation Failed</source>
        <translation> Yükleme başarısız</translation>
    </message>
    <message>
        <source>Waiting for Dravik - %1</source>
        <translation>Dravik bekleniyor - %1</translation>
    </message>
    <message>
        <source>%1 (or one of its dependencies) not found on server</source>
        <translation>%1 (veya bağımlılıklarından biri) sunucuda bulunamadı</translation>
    </message>
    <message>
        <source>Your computer needs to restart to finish updating the Halvex client.</source>
        <translation>Halvex istemcisinin güncellenmesini tamamlamak için bilgisayarınızın yeniden başlatılması gerekiyor.</translation>
    </message>
    <message>
        <source>The update has been installed but cannot take effect until you restart.</source>
        <translation>Güncelleme yüklendi ancak yeniden başlatana kadar etkili olmayacak.</translation>
    </message>
    <message>
        <source>Updating %1 to new version</source>
        <translation>%1 yeni sürüme güncelleniyor</translation>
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
        <translation>revizyon </translation>
    </message>
    <message>
        <source>Processing %1</source>
        <translation>%1 işleniyor</translation>
    </message>
    <message>
        <source>Executing %1...</source>
        <translation>%1 çalıştırılıyor...</translation>
    </message>
    <message>
        <source>Executing Files...</source>
        <translation>Dosyalar çalıştırılıyor...</translation>
    </message>
    <message>
        <source>Making %1 passive</source>
        <translation>%1 pasif hale getiriliyor</translation>
    </message>
    <message>
        <source>Deleting %1</source>
        <translation>%1 siliniyor</translation>
    </message>
    <message>
        <source>Deleting empty folders of %1</source>
        <translation>%1 öğesinin boş klasörleri siliniyor</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>Dosyalar denetleniyor...</translation>
    </message>
    <message>
        <source>Activating Files...</source>
        <translation>Dosyalar etkinleştiriliyor...</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>Çalışıyor...</translation>
    </message>
</context>
<context>
    <name>HX::MainController</name>
    <message>
        <source>Running...</source>
        <translation>Çalışıyor...</translation>
    </message>
    <message>
        <source>Client is archived.</source>
        <translation>İstemci arşivlendi.</translation>
    </message>
    <message>
        <source>Blocked by local restriction</source>
        <translation>Yerel bir kısıtlama tarafından engellendi</translation>
    </message>
    <message>
        <source>Installing %1</source>
        <translation>%1 yükleniyor</translation>
    </message>
    <message>
        <source>Connecting to HX Server...</source>
        <translation>HX Server&apos;a bağlanılıyor...</translation>
    </message>
</context>
<context>
    <name>HX::ServerConnection</name>
    <message>
        <source>Building list of files to download...</source>
        <translation>İndirilecek dosyaların listesi oluşturuluyor...</translation>
    </message>
    <message>
        <source>Downloading %1</source>
        <translation>%1 indiriliyor</translation>
    </message>
    <message>
        <source>Downloading subset for %1</source>
        <translation>%1 için bir alt küme indiriliyor</translation>
    </message>
    <message>
        <source>Sending download request to server...</source>
        <translation>İndirme isteği sunucuya gönderiliyor...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>İndiriliyor...</translation>
    </message>
</context>
<context>
    <name>HXIFieldChoice</name>
    <message>
        <source>true</source>
        <translation>doğru</translation>
    </message>
    <message>
        <source>false</source>
        <translation>yanlış</translation>
    </message>
</context>
<context>
    <name>KioskServerController</name>
    <message>
        <source>Installing Software...</source>
        <translation>Yazılım yükleniyor...</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>One of the parameters is invalid.</source>
        <translation>Parametrelerden biri geçersiz.</translation>
    </message>
    <message>
        <source>Inventory server seems to be offline.</source>
        <translation>Envanter sunucusu çevrimdışı görünüyor.</translation>
    </message>
    <message>
        <source>Restarting apache timed out.</source>
        <translation>apache yeniden başlatılırken zaman aşımı oluştu.</translation>
    </message>
    <message>
        <source>Database Exception occurred.</source>
        <translation>Veritabanı özel durumu oluştu.</translation>
    </message>
    <message>
        <source>The smart group cannot be deleted/modified because is managed by a deployment.</source>
        <translation>Akıllı grup bir dağıtım tarafından yönetildiği için silinemez/değiştirilemez.</translation>
    </message>
    <message>
        <source>Invalid Fileset container</source>
        <translation>Geçersiz fileset kapsayıcısı</translation>
    </message>
    <message>
        <source>The group is not a smart group.</source>
        <translation>Grup bir akıllı grup değil.</translation>
    </message>
    <message>
        <source>Fileset is not complete.</source>
        <translation>Fileset tamamlanmamış.</translation>
    </message>
    <message>
        <source>Item not found.</source>
        <translation>Öğe bulunamadı.</translation>
    </message>
    <message>
        <source>The same item (or an item with the same name) already exists.</source>
        <translation>Aynı öğe (veya aynı ada sahip bir öğe) zaten var.</translation>
    </message>
    <message>
        <source>One of the parameters of the request is wrong.</source>
        <translation>İsteğin parametrelerinden biri yanlış.</translation>
    </message>
    <message>
        <source>Invalid mobile association.</source>
        <translation>Geçersiz mobil ilişkilendirme.</translation>
    </message>
    <message>
        <source>Unknown admin.</source>
        <translation>Bilinmeyen yönetici.</translation>
    </message>
    <message>
        <source>Model update running.</source>
        <translation>Model güncellemesi çalışıyor.</translation>
    </message>
    <message>
        <source>Not enough disk space.</source>
        <translation>Yeterli disk alanı yok.</translation>
    </message>
    <message>
        <source>Invalid CRC.</source>
        <translation>Geçersiz CRC.</translation>
    </message>
    <message>
        <source>Revert model occurred.</source>
        <translation>Model geri alındı.</translation>
    </message>
    <message>
        <source>Lock or unlock command failed.</source>
        <translation>Kilitleme veya kilit açma komutu başarısız oldu.</translation>
    </message>
    <message>
        <source>Permission denied.</source>
        <translation>İzin reddedildi.</translation>
    </message>
    <message>
        <source>Admin busy: action already in progress.</source>
        <translation>Yönetici meşgul: işlem zaten sürüyor.</translation>
    </message>
    <message>
        <source>Unknown admin session</source>
        <translation>Bilinmeyen yönetici oturumu</translation>
    </message>
    <message>
        <source>Illegal admin request.</source>
        <translation>İzin verilmeyen yönetici isteği.</translation>
    </message>
    <message>
        <source>Internal error (%1).</source>
        <translation>Dahili hata (%1).</translation>
    </message>
    <message>
        <source>schedule LDAP extraction</source>
        <translation>LDAP çıkarma işlemini zamanla</translation>
    </message>
    <message>
        <source>set/remove wipe flag</source>
        <translation>silme bayrağını ayarla/kaldır</translation>
    </message>
    <message>
        <source>get iOS fileset report</source>
        <translation>iOS fileset raporunu al</translation>
    </message>
    <message>
        <source>schedule evaluation of smart groups after an auto enrollment</source>
        <translation>otomatik kayıttan sonra akıllı grupların değerlendirilmesini zamanla</translation>
    </message>
    <message>
        <source>get fileset report</source>
        <translation>fileset raporunu al</translation>
    </message>
    <message>
        <source>Failed CRC Validation</source>
        <translation>CRC doğrulaması başarısız oldu</translation>
    </message>
    <message>
        <source>Waiting for user to log out...</source>
        <translation>Kullanıcının oturumu kapatması bekleniyor...</translation>
    </message>
    <message>
        <source>Waiting for user to log in...</source>
        <translation>Kullanıcının oturum açması bekleniyor...</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>Ağ hatası</translation>
    </message>
    <message>
        <source>Waiting for dravik...</source>
        <translation>Dravik bekleniyor...</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Boşta</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>İndiriliyor</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>İndirildi</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Etkin</translation>
    </message>
    <message>
        <source>Passive</source>
        <translation>Pasif</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>Silindi</translation>
    </message>
    <message>
        <source>Installed Successfully</source>
        <translation>Başarıyla yüklendi</translation>
    </message>
    <message>
        <source>Install failed</source>
        <translation>Yükleme başarısız oldu</translation>
    </message>
    <message>
        <source>Disk Full!</source>
        <translation>Disk dolu!</translation>
    </message>
    <message>
        <source>Installer running now</source>
        <translation>Yükleyici şu anda çalışıyor</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Hata</translation>
    </message>
    <message>
        <source>Files were not found on the server</source>
        <translation>Dosyalar sunucuda bulunamadı</translation>
    </message>
    <message>
        <source>Error while downloading from server</source>
        <translation>Sunucudan indirilirken hata oluştu</translation>
    </message>
    <message>
        <source>Associated</source>
        <translation>İlişkilendirildi</translation>
    </message>
    <message>
        <source>Dravik/Server Disk Full</source>
        <translation>Dravik/sunucu diski dolu</translation>
    </message>
    <message>
        <source>Installation cancelled by the user</source>
        <translation>Yükleme kullanıcı tarafından iptal edildi</translation>
    </message>
    <message>
        <source>Fileset install failed, a more recent version is installed</source>
        <translation>Fileset yüklemesi başarısız oldu, daha yeni bir sürüm yüklü</translation>
    </message>
    <message>
        <source>Uninstaller running now</source>
        <translation>Kaldırıcı şu anda çalışıyor</translation>
    </message>
    <message>
        <source>Uninstall failed</source>
        <translation>Kaldırma başarısız oldu</translation>
    </message>
    <message>
        <source>Activating...</source>
        <translation>Etkinleştiriliyor...</translation>
    </message>
    <message>
        <source>Script execution failure</source>
        <translation>Betik yürütme hatası</translation>
    </message>
    <message>
        <source>Not installed: client is inventory only.</source>
        <translation>Yüklenmedi: istemci yalnızca envanter içindir.</translation>
    </message>
    <message>
        <source>In Conflict(s)</source>
        <translation>Çakışmada</translation>
    </message>
    <message>
        <source>Available in Kiosk</source>
        <translation>Kiosk&apos;ta kullanılabilir</translation>
    </message>
    <message>
        <source>Not available in Kiosk because a non Kiosk revision is installed</source>
        <translation>Kiosk dışı bir revizyon yüklü olduğundan Kiosk&apos;ta kullanılamıyor</translation>
    </message>
    <message>
        <source>Halvex client is about to close.</source>
        <translation>Halvex istemcisi kapanmak üzere.</translation>
    </message>
    <message>
        <source>Requirements Not Met: Winget</source>
        <translation>Gereksinimler karşılanmadı: Winget</translation>
    </message>
    <message>
        <source>Requirements Not Met: Script</source>
        <translation>Gereksinimler karşılanmadı: Betik</translation>
    </message>
    <message>
        <source>Requirements Not Met: Insufficient Memory</source>
        <translation>Gereksinimler karşılanmadı: Yetersiz bellek</translation>
    </message>
    <message>
        <source>Requirements Not Met: System Version</source>
        <translation>Gereksinimler karşılanmadı: Sistem sürümü</translation>
    </message>
    <message>
        <source>Requirements Not Met: Architecture</source>
        <translation>Gereksinimler karşılanmadı: Mimari</translation>
    </message>
    <message>
        <source>Waiting for higher priority Filesets...</source>
        <translation>Daha yüksek öncelikli fileset&apos;ler bekleniyor...</translation>
    </message>
    <message>
        <source>Mac App Store license fatal error</source>
        <translation>Mac App Store lisansında ölümcül hata</translation>
    </message>
    <message>
        <source>Mac App Store license associated</source>
        <translation>Mac App Store lisansı ilişkilendirildi</translation>
    </message>
    <message>
        <source>Not Enough App Store VPP license</source>
        <translation>Yeterli App Store VPP lisansı yok</translation>
    </message>
    <message>
        <source>User needs to accept the invite to the organization with a valid iTunes account.</source>
        <translation>Kullanıcının kuruluşun davetini geçerli bir iTunes hesabıyla kabul etmesi gerekiyor.</translation>
    </message>
    <message>
        <source>No VPP license associated to this fileset</source>
        <translation>Bu fileset ile ilişkilendirilmiş VPP lisansı yok</translation>
    </message>
    <message>
        <source>No VPP user for this application&apos;s VPP token associated to the device.</source>
        <translation>Bu uygulamanın VPP belirteci için cihazla ilişkilendirilmiş VPP kullanıcısı yok.</translation>
    </message>
    <message>
        <source>VPP user is retired.</source>
        <translation>VPP kullanıcısı emekliye ayrıldı.</translation>
    </message>
    <message>
        <source>No VPP token associated to this fileset</source>
        <translation>Bu fileset ile ilişkilendirilmiş VPP belirteci yok</translation>
    </message>
    <message>
        <source>Installed via Mac App Store</source>
        <translation>Mac App Store aracılığıyla yüklendi</translation>
    </message>
    <message>
        <source>Installing via Mac App Store (can take some time)</source>
        <translation>Mac App Store aracılığıyla yükleniyor (biraz zaman alabilir)</translation>
    </message>
    <message>
        <source>VPP License for asset can not be assigned to a device</source>
        <translation>Varlığın VPP lisansı bir cihaza atanamıyor</translation>
    </message>
    <message>
        <source>Application is not a VPP application.</source>
        <translation>Uygulama bir VPP uygulaması değil.</translation>
    </message>
    <message>
        <source>Apple MDM OS Update is not supported</source>
        <translation>Apple MDM işletim sistemi güncellemesi desteklenmiyor</translation>
    </message>
    <message>
        <source>Preparing MDM OS Update scheduling</source>
        <translation>MDM işletim sistemi güncellemesinin zamanlaması hazırlanıyor</translation>
    </message>
    <message>
        <source>Download of dependency fileset failure</source>
        <translation>Bağımlı fileset indirme hatası</translation>
    </message>
    <message>
        <source>Activation of dependency fileset failure</source>
        <translation>Bağımlı fileset etkinleştirme hatası</translation>
    </message>
    <message>
        <source>Failed to make dependencies passive.</source>
        <translation>Bağımlılıklar pasif yapılamadı.</translation>
    </message>
    <message>
        <source>Failed to delete dependencies.</source>
        <translation>Bağımlılıklar silinemedi.</translation>
    </message>
    <message>
        <source>Update of dependency fileset failure</source>
        <translation>Bağımlı fileset güncelleme hatası</translation>
    </message>
    <message>
        <source>Waiting for user to log out to install dependency...</source>
        <translation>Bir bağımlılığı yüklemek için kullanıcının oturumu kapatması bekleniyor...</translation>
    </message>
    <message>
        <source>Dependency fileset failed</source>
        <translation>Bağımlı fileset başarısız oldu</translation>
    </message>
    <message>
        <source>Dependency fileset has conflict(s)</source>
        <translation>Bağımlı fileset&apos;te çakışmalar var</translation>
    </message>
    <message>
        <source>Superseded by another DDM Configuration of the same type</source>
        <translation>Aynı türden başka bir DDM yapılandırmasıyla değiştirildi</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Atlandı</translation>
    </message>
    <message>
        <source>Requirements Not Met: Will Not Retry</source>
        <translation>Gereksinimler karşılanmadı: Yeniden denenmeyecek</translation>
    </message>
    <message>
        <source>Excluded</source>
        <translation>Hariç tutuldu</translation>
    </message>
    <message>
        <source>Remote Wipe Executed</source>
        <translation>Uzaktan silme yürütüldü</translation>
    </message>
    <message>
        <source>Requirements Met</source>
        <translation>Gereksinimler karşılandı</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>Yüklendi</translation>
    </message>
    <message>
        <source>Handled via MDM</source>
        <translation>MDM aracılığıyla işlendi</translation>
    </message>
    <message>
        <source>Profile installation failure</source>
        <translation>Profil yükleme hatası</translation>
    </message>
    <message>
        <source>Profiles cannot be managed via the profiles command since macOS 11</source>
        <translation>macOS 11&apos;den beri profiller profiles komutuyla yönetilemez</translation>
    </message>
    <message>
        <source>Profile is partially installed.</source>
        <translation>Profil kısmen yüklü.</translation>
    </message>
    <message>
        <source>Windows Profile requires an MDM device.</source>
        <translation>Windows profili bir MDM cihazı gerektirir.</translation>
    </message>
    <message>
        <source>Application missing on the client.</source>
        <translation>Uygulama istemcide eksik.</translation>
    </message>
    <message>
        <source>Installed application is outdated.</source>
        <translation>Yüklü uygulama güncel değil.</translation>
    </message>
    <message>
        <source>Software Update missing on the client.</source>
        <translation>Yazılım güncellemesi istemcide eksik.</translation>
    </message>
    <message>
        <source>Software Update is outdated.</source>
        <translation>Yazılım güncellemesi güncel değil.</translation>
    </message>
    <message>
        <source>Policy applied: Application blocked</source>
        <translation>İlke uygulandı: Uygulama engellendi</translation>
    </message>
    <message>
        <source>Policy applied at Google</source>
        <translation>İlke Google&apos;da uygulandı</translation>
    </message>
    <message>
        <source>Removal blocked at Google</source>
        <translation>Kaldırma Google&apos;da engellendi</translation>
    </message>
    <message>
        <source>Policy removed at Google</source>
        <translation>İlke Google&apos;da kaldırıldı</translation>
    </message>
    <message>
        <source>Downloading: %1%</source>
        <translation>İndiriliyor: %%1</translation>
    </message>
    <message>
        <source>Installed via Kiosk</source>
        <translation>Kiosk aracılığıyla yüklendi</translation>
    </message>
    <message>
        <source>Installed as dependency</source>
        <translation>Bağımlılık olarak yüklendi</translation>
    </message>
    <message>
        <source>Fileset Error</source>
        <translation>Fileset hatası</translation>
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
        <translation>Bilgisayarınıza şu anda önemli sistem yazılımı yükleniyor...</translation>
    </message>
    <message>
        <source>Do not shut down your computer.  It will automatically reboot when the installation is complete.</source>
        <translation>Bilgisayarınızı kapatmayın.  Yükleme tamamlandığında otomatik olarak yeniden başlatılacak.</translation>
    </message>
    <message>
        <source>iOS Enterprise - </source>
        <translation>iOS Enterprise - </translation>
    </message>
    <message>
        <source>iOS Document - </source>
        <translation>iOS Belgesi - </translation>
    </message>
    <message>
        <source>Winget - </source>
        <translation>Winget - </translation>
    </message>
    <message>
        <source>Initial Revision</source>
        <translation>İlk revizyon</translation>
    </message>
    <message>
        <source>days</source>
        <translation>gün</translation>
    </message>
    <message>
        <source>hours</source>
        <translation>saat</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>dakika</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>saniye</translation>
    </message>
    <message>
        <source>ERROR: Body MUST contain the text &apos;%1&apos;.</source>
        <translation>HATA: Gövde &apos;%1&apos; metnini İÇERMELİDİR.</translation>
    </message>
    <message>
        <source>WARNING: Subject can contain the text &apos;%1&apos;.</source>
        <translation>UYARI: Konu &apos;%1&apos; metnini içerebilir.</translation>
    </message>
    <message>
        <source>WARNING: Body can contain the text &apos;%1&apos;.</source>
        <translation>UYARI: Gövde &apos;%1&apos; metnini içerebilir.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Ad</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Kullanıcı adı</translation>
    </message>
    <message>
        <source>EMail</source>
        <translation>E-posta</translation>
    </message>
    <message>
        <source>First Name</source>
        <translation>Ad</translation>
    </message>
    <message>
        <source>Last Name</source>
        <translation>Soyadı</translation>
    </message>
    <message>
        <source>Full Name</source>
        <translation>Tam ad</translation>
    </message>
    <message>
        <source>Text Literal</source>
        <translation>Metin değişmezi</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP adresi</translation>
    </message>
    <message>
        <source>LDAP Spec</source>
        <translation>LDAP belirtimi</translation>
    </message>
    <message>
        <source>LDAP Spec NonRec</source>
        <translation>Özyinelemesiz LDAP belirtimi</translation>
    </message>
    <message>
        <source>Text Replacement ID</source>
        <translation>Metin değiştirme kimliği</translation>
    </message>
    <message>
        <source>Query</source>
        <translation>Sorgu</translation>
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
        <translation>Herhangi bir iOS cihazı</translation>
    </message>
    <message>
        <source>Requirement Scripts</source>
        <translation>Gereksinim Betikleri</translation>
    </message>
    <message>
        <source>Preflight Scripts</source>
        <translation>Ön Hazırlık Betikleri</translation>
    </message>
    <message>
        <source>Activation Scripts</source>
        <translation>Etkinleştirme Betikleri</translation>
    </message>
    <message>
        <source>Postflight Scripts</source>
        <translation>Son İşlem Betikleri</translation>
    </message>
    <message>
        <source>Verification Scripts</source>
        <translation>Doğrulama Betikleri</translation>
    </message>
    <message>
        <source>Pre-Uninstallation Scripts</source>
        <translation>Kaldırma Öncesi Betikleri</translation>
    </message>
    <message>
        <source>Post-Uninstallation Scripts</source>
        <translation>Kaldırma Sonrası Betikleri</translation>
    </message>
    <message>
        <source>Package Installer Script</source>
        <translation>Paket Yükleyici Betiği</translation>
    </message>
    <message>
        <source>Unnamed</source>
        <translation>Adsız</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Başarılı</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>Başarısız</translation>
    </message>
    <message>
        <source>Conversion Error</source>
        <translation>Dönüştürme Hatası</translation>
    </message>
    <message>
        <source>Value Not Acceptable</source>
        <translation>Değer Kabul Edilemez</translation>
    </message>
    <message>
        <source>Attribute Does Not Exist In LDAP Schema</source>
        <translation>Öznitelik LDAP Şemasında Yok</translation>
    </message>
    <message>
        <source>Matching LDAP User Not Found</source>
        <translation>Eşleşen LDAP Kullanıcısı Bulunamadı</translation>
    </message>
    <message>
        <source>An Expected LDAP Computer &apos;%1&apos; Was Not Found For This Client</source>
        <translation>Bu istemci için beklenen LDAP bilgisayarı '%1' bulunamadı</translation>
    </message>
</context>
<context>
    <name>QueryExecutor</name>
    <message>
        <source>Error while executing query: %1
%2</source>
        <translation>Sorgu çalıştırılırken hata: %1
%2</translation>
    </message>
    <message>
        <source>Error while getting report : %1
%2</source>
        <translation>Rapor alınırken hata: %1
%2</translation>
    </message>
    <message>
        <source>Error while executing report: invalid report %1</source>
        <translation>Rapor çalıştırılırken hata: geçersiz rapor %1</translation>
    </message>
</context>
<context>
    <name>RuleModel</name>
    <message>
        <source>Expression</source>
        <translation>İfade</translation>
    </message>
</context>
<context>
    <name>ZipArchiver</name>
    <message>
        <source>unknown libarchive error</source>
        <translation>bilinmeyen libarchive hatası</translation>
    </message>
    <message>
        <source>Failed to read %1: %2</source>
        <translation>%1 okunamadı: %2</translation>
    </message>
    <message>
        <source>Refusing to extract %1 outside of %2</source>
        <translation>%1, %2 dışına çıkarılmayacak</translation>
    </message>
    <message>
        <source>Failed to create directory %1</source>
        <translation>%1 klasörü oluşturulamadı</translation>
    </message>
    <message>
        <source>Failed to extract file %1: %2</source>
        <translation>%1 dosyası çıkarılamadı: %2</translation>
    </message>
    <message>
        <source>Failed to write file data for %1: %2</source>
        <translation>%1 için dosya verileri yazılamadı: %2</translation>
    </message>
    <message>
        <source>Failed to add %1 to the zip file: %2</source>
        <translation>%1 zip dosyasına eklenemedi: %2</translation>
    </message>
    <message>
        <source>not a file, folder or link</source>
        <translation>dosya, klasör veya bağlantı değil</translation>
    </message>
</context>
</TS>
