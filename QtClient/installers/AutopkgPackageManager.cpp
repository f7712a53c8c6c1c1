/*
 * Turns the package name and version in a revision's properties into installed software. The
 * catalog lookup yields a URL, a version and perhaps a digest; the file is fetched into the
 * revision's own folder, checked, and handed to InstallerSupport, whose result code becomes that
 * of installPackage. The reader fetches catalog data from the management server through a callback
 * into this class, while the package comes from whatever URL the catalog names. The download
 * reports its progress through the revision's status, and the two queries about installed software
 * only read. Reader, downloader, installed check and installation are virtual, so a subclass can
 * replace each step.
 */
#include "QtClient/installers/AutopkgPackageManager.h"

#include "QtClient/server/DownloadManager.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/installers/InstallerSupport.h"

#include "core/foundation/FilesetPropertyKeys.h"
#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/InstallPaths.h"
#include "core/foundation/Logger.h"
#include "core/installers/InstallerInfo.h"
#include "core/platform/PackageInstallerCommand.h"
#include "core/transport/AuthRestClient.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QUrl>

#include <chrono>
#include <stdexcept>

using namespace std::chrono_literals;

// One folder per revision keeps files of the same name from two revisions apart. Revision 42 uses
// "autopkg_42", a name that removeEmptyFlatPackageStagingFolder passes over, so the folder
// outlives the package file.
QString tempDownloadDirectory(const QString& revisionId)
{
    return UnixClientInstallersPath() + QStringLiteral("/autopkg_") + revisionId;
}

// Name and version are read once here, so a later change of the properties is seen only by a new
// manager. The controller is kept as a plain pointer for the reader and is not owned.
AutopkgPackageManager::AutopkgPackageManager(HX::FilesetContainer* revision,
                                             const msg::MessagingControllerBase* controller)
    : ThirdPartyPackageManager(revision)
    , controller_(controller)
    , packageName_(FilesetPropertyTools::getAutopkgPackageName(revision->properties()).toUtf8())
    , packageVersion_(FilesetPropertyTools::getAutopkgPackageVersion(revision->properties()).toUtf8())
{
}

AutopkgPackageManager::~AutopkgPackageManager() = default;

std::unique_ptr<AutopkgReader> AutopkgPackageManager::autopkgReader() const
{
    // The callback captures this, so the reader must not outlive the manager; callers in this
    // class drop it at the end of a small block. Exceptions of downloadAutopkgCatalog pass into
    // the reader.
    return std::make_unique<AutopkgReader>([this](const QString& path) { return downloadAutopkgCatalog(path); });
}

std::unique_ptr<DownloadManager> AutopkgPackageManager::downloadManager() const
{
    return std::make_unique<DownloadManager>();
}

bool AutopkgPackageManager::isPkgInstalledOnSystem(const gpb_installer::InstallerInfo& info, bool checkVersion) const
{
    return InstallerInfo::isInstallerIDInstalled(info, checkVersion);
}

int AutopkgPackageManager::installDownloadedPackage(const QString& path, const gpb_installer::InstallerInfo& info)
{
    // The installation deletes the package afterwards.
    return InstallerSupport::installPackage(*revision, path, QString::fromUtf8(packageName_), {}, info);
}

// Returns -1 when the lookup or the download fails, kNotOnThisPlatform before any download for a
// refused file type, and otherwise the result of the installation.
int AutopkgPackageManager::installPackage()
{
    std::pair<QByteArray, QByteArray> found;
    QByteArray sha256;
    {
        const std::unique_ptr<AutopkgReader> reader = autopkgReader();
        found = reader->getAutopkgUrlByName(controller_, packageName_, packageVersion_, autoUpgradeEnabled());
        // The digest belongs to the reader's last match, so it has to be taken from the same
        // reader, after the lookup and before the reader goes.
        sha256 = reader->lastMatchSha256();
    }
    const QString name = QString::fromUtf8(packageName_);
    if (found.first.isEmpty()) {
        LOG_FATAL("Error trying to fetch URL for package %1.", name);
        return -1;
    }
    // Nothing that this platform's installer would refuse is downloaded; the revision ends with
    // a status the next check does not retry.
    const QString url = QString::fromUtf8(found.first);
    const QString fileName = QUrl(url).fileName();
    if (!HX::canInstallPackage(fileName)) {
        LOG_INFO("Package %1 (%2) cannot be installed on this platform", name, fileName);
        return InstallerSupport::kNotOnThisPlatform;
    }
    QString path;
    if (!downloadFromURL(url, path, sha256)) {
        LOG_FATAL("Error trying to fetch URL for package %1.", name);
        return -1;
    }
    gpb_installer::InstallerInfo info;
    info.set_unique_identifier(packageName_.toStdString());
    // The version is the one the catalog returned, not packageVersion_, which may be the marker
    // for "latest". It ends up in the receipt, where later version checks need a real number.
    info.set_version(found.second.toStdString());
    return installDownloadedPackage(path, info);
}

// Zero is the base class's "nothing to remove": callers take the step as done while the software
// stays on the machine.
int AutopkgPackageManager::uninstallPackage()
{
    return 0;
}

// Sets outPath before anything can fail, so it is filled even when false is returned. The revision
// ends at kFSDownloaded, at kFSError for trouble with the folder or file, or at kFSDownloadError
// for a refused, failed or mismatching download.
bool AutopkgPackageManager::downloadFromURL(const QString& url, QString& outPath, const QByteArray& sha256)
{
    const QString folder = tempDownloadDirectory(QString::number(revision->revisionId));
    QString fileName = url.mid(url.lastIndexOf(u'/') + 1);
    fileName = fileName.left(fileName.indexOf(u'?') < 0 ? fileName.size() : fileName.indexOf(u'?'));
    outPath = QDir::toNativeSeparators(QDir(folder).filePath(fileName));
    LOG_INFO("Downloading autopkg pkg from %2 to %1", outPath, url);
    if (!QDir().mkpath(folder)) {
        LOG_FATAL("Could not create temporary folder for download of autopkg package.");
        revision->setStatus(kFSError);
        return false;
    }
    revision->setStatus(kFSDownloading);
    // A name that is no file name would land on the folder or above it.
    const QUrl parsed(url);
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")) {
        LOG_FATAL("Failed to open file %1 for writing", outPath);
        revision->setStatus(kFSError);
        return false;
    }
    // Without a digest from the catalog only TLS vouches for what gets installed as root.
    if (sha256.isEmpty() && parsed.scheme() != QLatin1String("https")) {
        LOG_FATAL("Failed to download autopkg package: %1", QStringLiteral("refusing a package URL that is not https"));
        revision->setStatus(kFSDownloadError);
        return false;
    }
    // A leftover of an earlier attempt must go first, or the existence check at the end could take
    // it for this download.
    QFile::remove(outPath);
    auto file = std::make_shared<QFile>(outPath);
    try {
        downloadManager()->downloadUrl({parsed, file, 10s, 2, {}}, true);
    } catch (const std::exception& error) {
        LOG_FATAL("Failed to download autopkg package: %1", QString::fromUtf8(error.what()));
        QFile::remove(DownloadManager::partialPath(outPath));
        QFile::remove(outPath);
        revision->setStatus(kFSDownloadError);
        return false;
    }
    // Hashes the file as read back from disk. toHex() gives lower-case digits, so the catalog's
    // text is lowered too; a file that cannot be opened or read counts as a mismatch.
    if (!sha256.isEmpty()) {
        QFile downloaded(outPath);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!downloaded.open(QIODevice::ReadOnly) || !hash.addData(&downloaded)
            || hash.result().toHex() != sha256.toLower()) {
            downloaded.close();
            LOG_FATAL("Failed to download autopkg package: %1",
                      QStringLiteral("%1 does not match the catalog's SHA-256 digest").arg(outPath));
            QFile::remove(outPath);
            revision->setStatus(kFSDownloadError);
            return false;
        }
    }
    // With no digest to compare, this is the one check that the file really arrived.
    if (!QFile::exists(outPath)) {
        LOG_FATAL("Failed to write autopkg package file to %1", outPath);
        revision->setStatus(kFSError);
        return false;
    }
    revision->setStatus(kFSDownloaded);
    LOG_INFO("The autopkg package was successfully downloaded. Running %1", outPath);
    return true;
}

// The temporary file vanishes with its last shared pointer, so its content is returned as bytes. A
// failed download is not caught here and reaches the caller as an exception.
QByteArray AutopkgPackageManager::downloadAutopkgCatalog(const QString& path) const
{
    const AuthRestClient* auth = AuthRestClient::instance();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(auth->host());
    url.setPort(auth->port());
    url.setPath(u'/' + path);
    auto temporary = std::make_shared<QTemporaryFile>();
    if (!temporary->open())
        throw std::runtime_error(qstr("Failed to create a temporary file: %1", temporary->errorString()).toStdString());
    std::shared_ptr<QFile> file = temporary;
    downloadManager()->downloadUrl({url, file, 10s, 0, {}}, true);
    // Reading starts at the device's current position, so without the rewind bytes could be
    // missing.
    file->seek(0);
    return file->readAll();
}

// Asks whether the version found in the catalog is absent from this machine: catalog 2.1 against
// an installed 2.0 gives true. A package that is not installed at all gives true as well, which is
// why verifyFileset also requires isPackageInstalled before it marks the revision outdated.
bool AutopkgPackageManager::isUpgradeAvailable() const
{
    std::pair<QByteArray, QByteArray> found;
    {
        const std::unique_ptr<AutopkgReader> reader = autopkgReader();
        found = reader->getAutopkgUrlByName(controller_, packageName_, packageVersion_, autoUpgradeEnabled());
    }
    gpb_installer::InstallerInfo info;
    info.set_unique_identifier(packageName_.toStdString());
    info.set_version(found.second.toStdString());
    return !isPkgInstalledOnSystem(info, true);
}

// No version is filled in because the check is told to ignore it: any installed version counts.
bool AutopkgPackageManager::isPackageInstalled() const
{
    gpb_installer::InstallerInfo info;
    info.set_unique_identifier(packageName_.toStdString());
    return isPkgInstalledOnSystem(info, false);
}

// Only the "latest" marker follows the catalog; a concrete version such as "5.1" pins the package.
// The catalog lookups get the same answer as an argument.
bool AutopkgPackageManager::autoUpgradeEnabled() const
{
    return packageVersion_ == autopkgLatestVersion.toUtf8();
}
