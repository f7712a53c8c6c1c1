/*
 * Runs the system installer on a package and turns the outcome into a result code, a log, a
 * receipt and a marker file. Control enters through installPackage, or through
 * installSoftwareUpdatePackages, which calls it once per named package;
 * platformSpecific_installPackage does the actual work. The result code steers the cleanup:
 * kStopped keeps the delivered package for another attempt, while success and failure alike delete
 * it. The receipt is attempted only after the installer exits with 0, and the marker comes last
 * because a failed receipt turns the whole run into a failure.
 */
#include "QtClient/installers/InstallerSupport.h"

#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/fileset/RevisionOwner.h"
#include "QtClient/status/StatusTexts.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/FileSystem.h"
#include "core/foundation/Logger.h"
#include "core/foundation/PListDocument.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/foundation/SafeFile.h"
#include "core/foundation/SystemRoot.h"
#include "core/foundation/TextHelpers.h"
#include "core/foundation/Utilities.h"
#include "core/installers/InstallerInfo.h"
#include "core/inventory/LoggedOnUsers.h"
#include "core/platform/DaemonJob.h"
#include "core/platform/PackageInstallerCommand.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// From this log threshold upward the installer is asked to dump its log as well.
constexpr int kLogThresholdDebug = 99;

// A marker that cannot be written is logged only; the result of the install does not change.
void writeMarker(const QString& path, const QByteArray& text)
{
    if (!HX::SafeFile::write(path, text, 0644))
        LOG_FATAL("%1 failed to write to file %2", "platformSpecific_installPackage", path);
}

void removeIfPresent(const QString& path)
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

// Waits for what the download wrote to reach the disk before the installer reads it.
void flushFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // Read access is enough to sync a folder. If it cannot be opened the wait is skipped, and the
    // caller's existence check deals with a missing package.
    const int fd = ::open(folder.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
    QThread::msleep(50);
}

} // namespace

QString InstallerSupport::installerLogFolder() { return HX::systemPath(QStringLiteral("/usr/local/etc/HalvexInstallerLogfiles")); }
QString InstallerSupport::successMarkerPath() { return installerLogFolder() + QStringLiteral("/.success"); }
QString InstallerSupport::failureMarkerPath() { return installerLogFolder() + QStringLiteral("/.failure"); }
QString InstallerSupport::receiptsFolder() { return HX::systemPath(QStringLiteral("/var/db/receipts")); }

// The path is the delivered file, which for a tar is the archive; unpacked entries are removed by
// the platform step. Deletion also follows a failure, so another attempt needs a fresh download. A
// failed deletion is logged and leaves the result as it is.
int InstallerSupport::installPackage(const HX::FilesetContainer& revision, const QString& path, const QString& name,
                                     const QStringList& parameters, const gpb_installer::InstallerInfo& description)
{
    const int result = platformSpecific_installPackage(revision, path, name, parameters, description);
    if (result == kStopped) {
        LOG_INFO("[%1] Keeping %2: the daemon is stopping, the install runs again at the next start", "installPackage",
                 path);
        return result;
    }
    if (HX::FileSystem::deletePathRecursively(path, false, false, false))
        LOG_DEBUG("Deleted Installer: %1", path);
    else
        LOG_FATAL("An error occurred while deleting %1", path);
    // Has to follow the deletion: the folder can be removed only once the package is out of it.
    removeEmptyFlatPackageStagingFolder(path, HX::PathTool::getInstallersFolder());
    return result;
}

// Checks and unpacks the package, shows the status, runs the installer, then writes log, receipt
// and marker in that order. The early exits for a stop, a missing file or a failed extraction come
// before any marker is touched, so those of the previous run stay as they were.
int InstallerSupport::platformSpecific_installPackage(const HX::FilesetContainer& revision, const QString& path,
                                                      const QString& name, const QStringList& /*parameters*/,
                                                      const gpb_installer::InstallerInfo& description)
{
    // Asked before anything is unpacked or shown, so a stop at this point leaves no traces to
    // undo.
    if (isShutdownRequested())
        return kStopped;
    flushFolderOf(path);
    if (!QFileInfo::exists(path)) {
        LOG_FATAL("InstallerSupport::installPackage: %1 doesn't exist", path);
        return -1;
    }
    QString package = path;
    QStringList extracted;
    if (path.endsWith(QLatin1String(".tar"), Qt::CaseInsensitive)) {
        extracted = HX::PathTool::extractArchiveInPlaceRecursive(path);
        if (extracted.isEmpty()) {
            LOG_FATAL("InstallerSupport::installPackage: Error in decompression of %1", path);
            return -1;
        }
        package.clear();
        // The last entry ending in ".pkg" wins: from "a.pkg" and "b.pkg" the second is installed.
        // The comparison is case-sensitive, unlike the one for ".tar".
        for (const QString& entry : extracted)
            if (entry.endsWith(QLatin1String(".pkg")))
                package = entry;
        LOG_DEBUG("After extracting, we will install Package at: %1", package);
    }

    // A package this platform's installer does not take fails here, before anything runs; the
    // platform named what it cannot install once, at start.
    if (!HX::canInstallPackage(package)) {
        LOG_INFO("InstallerSupport::installPackage: %1 cannot be installed on this platform", package);
        HX::FileSystem::makeFolderPath(installerLogFolder(), 0755);
        writeMarker(failureMarkerPath(), QByteArrayLiteral(".failure"));
        removeIfPresent(successMarkerPath());
        // installPackage knows only the archive's path, so what came out of it must be deleted
        // here, on this exit as on the later ones.
        for (const QString& entry : extracted)
            HX::FileSystem::deletePathRecursively(entry, false, false, false);
        return kNotOnThisPlatform;
    }

    HX::FileSystem::makeFolderPath(installerLogFolder(), 0755);
    // One log per revision: revision 42 writes "42.log", and its next run replaces the content.
    const QString logPath = installerLogFolder() + QLatin1Char('/') + QString::number(revision.revisionId)
        + QStringLiteral(".log");

    HX::StatusServer::instance()->setFileName(name);
    HX::StatusServer::instance()->setStatusText(HX::StatusTexts::installing().arg(name));
    // Without an installed owner the status server alone shows the progress; the installation goes
    // on regardless.
    if (HX::RevisionOwner* catalog = HX::RevisionOwner::installed()) {
        catalog->setGuiText(HX::StatusTexts::installing().arg(name));
        catalog->sendFilesetStatus(kFSInstallerRunning, revision.revisionId, 0, 0, 0);
    }

    HX::PackageInstallerRun run;
    // The first user with a graphical session is named in the installer run; with nobody logged on
    // it is root with ID 0.
    const QStringList users = HX::LoggedOnUsers::loggedOnGUIUsers();
    if (!users.isEmpty()) {
        run.userName = users.first();
        const unsigned uid = HX::Utilities::unixUserId(run.userName);
        // The "no such user" value must not be passed on as if it were an ID, so it becomes 0
        // while the name stays.
        run.userId = uid == HX::Utilities::kNoUserId ? 0 : uid;
    } else {
        run.userName = QStringLiteral("root");
        run.userId = 0;
    }
    run.packagePath = package;
    run.dumpLog = dlog_get_threshold() >= kLogThresholdDebug;
    // The request is built once and then both logged and run, so the debug output shows the very
    // command and environment that are used.
    const HX::ProcessRequest request = HX::packageInstallerRequest(run);

    LOG_INFO("Running Installer: %1 from path %2", name, package);
    LOG_DEBUG("installer command %1", request.arguments.join(QLatin1Char(' ')));
    QStringList environment;
    for (auto it = request.environment.cbegin(); it != request.environment.cend(); ++it)
        environment << it.key() + QLatin1Char('=') + it.value();
    LOG_DEBUG("process environment %1", environment.join(QLatin1Char(' ')));

    const HX::ProcessResult outcome = HX::runProcess(request);
    if (outcome.outcome == HX::ProcessResult::Outcome::Stopped) {
        // Not the package's failure: no marker, no receipt, nothing sent; what the installer
        // left half done it finishes at the next start.
        LOG_INFO("The installer for %1 was stopped because the daemon is shutting down; it runs again at the next "
                 "start",
                 name);
        for (const QString& entry : extracted)
            HX::FileSystem::deletePathRecursively(entry, false, false, false);
        HX::StatusServer::instance()->setFileName(QString());
        return kStopped;
    }
    // A process that did not finish has no exit code to go by, so -1 stands for it and leads to
    // the failure marker below. A finished one passes its code on unchanged: exit code 1 gives
    // result 1.
    int result = outcome.finished() ? outcome.exitCode : -1;
    if (!outcome.finished())
        LOG_FATAL("The installer for %1 did not finish: %2", name, outcome.errorText);
    // The log holds this run only.
    HX::SafeFile::write(logPath, outcome.standardOutput + outcome.standardError, 0644);

    // Can come before the receipt, because createReceiptForPKG takes only the file name from the
    // package path and never opens the file.
    for (const QString& entry : extracted)
        HX::FileSystem::deletePathRecursively(entry, false, false, false);

    // An exit code of 0 is not final: if the receipt cannot be written, the result becomes
    // kReceiptFailed and the run is marked as failed although the installer succeeded.
    if (result == 0)
        result = createReceiptForPKG(package, description);

    // The new marker is written before the opposite one is removed. In between both may exist, but
    // a successful write leaves no moment with neither.
    if (result == 0) {
        writeMarker(successMarkerPath(), QByteArrayLiteral(".success"));
        removeIfPresent(failureMarkerPath());
    } else {
        writeMarker(failureMarkerPath(), QByteArrayLiteral(".failure"));
        removeIfPresent(successMarkerPath());
    }
    LOG_INFO("Installed software: %1. Result code: %2", name, result);
    // Shown for success and failure alike; the result is told by the return value and the marker.
    HX::StatusServer::instance()->setStatusText(QStringLiteral("Installer done."));
    HX::StatusServer::instance()->setFileName(QString());
    return result;
}

// Returns 0 without writing when the package is known in this version or has no identifier.
// Otherwise it writes a plist and an empty bom, both named after the identifier.
int InstallerSupport::createReceiptForPKG(const QString& packagePath, const gpb_installer::InstallerInfo& description)
{
    // The version counts: if only 1.0 is recorded and 2.0 was just installed, the code goes on and
    // overwrites the old plist.
    if (InstallerInfo::isInstallerIDInstalled(description, true)) {
        LOG_INFO("The installed PKG has already a receipt");
        return 0;
    }
    // The identifier names the receipt files; an empty one would produce a file called just
    // ".plist".
    if (description.unique_identifier().empty())
        return 0;
    LOG_INFO("No receipt found for the installed PKG. We will create one");
    // The four place markers are filled by a single arg() call. Chained calls would scan inserted
    // text again, so a file name containing "%3" could be replaced in turn.
    static const QString receipt = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "        <key>InstallDate</key>\n"
        "        <date>%1</date>\n"
        "        <key>InstallPrefixPath</key>\n"
        "        <string>/</string>\n"
        "        <key>InstallProcessName</key>\n"
        "        <string>installer</string>\n"
        "        <key>PackageFileName</key>\n"
        "        <string>%2</string>\n"
        "        <key>PackageIdentifier</key>\n"
        "        <string>%3</string>\n"
        "        <key>PackageVersion</key>\n"
        "        <string>%4</string>\n"
        "</dict>\n"
        "</plist>\n");
    const QString identifier = QString::fromStdString(description.unique_identifier());
    const QString fileName = QFileInfo(packagePath).fileName();
    // Outside texts go into XML: escaped, so they cannot change the receipt's structure.
    const QString text = receipt.arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")),
                                     fileName.toHtmlEscaped(), identifier.toHtmlEscaped(),
                                     QString::fromStdString(description.version()).toHtmlEscaped());
    // The identifier "com.example.tool" gives "com.example.tool.plist" and "com.example.tool.bom".
    const QString base = receiptsFolder() + QLatin1Char('/') + identifier;
    const QString plistPath = base + QStringLiteral(".plist");
    const QString bomPath = base + QStringLiteral(".bom");
    if (QFileInfo::exists(plistPath))
        LOG_INFO("While creating the receipt %1 the file already exists. Overwriting", fileName);
    HX::FileSystem::makeFolderPath(receiptsFolder(), 0755);
    // A slash in the identifier would point to another folder. It is tested first, so in that case
    // nothing is written.
    if (identifier.contains(QLatin1Char('/')) || !HX::SafeFile::write(plistPath, text.toUtf8(), 0644)) {
        LOG_FATAL("Could not create receipt file for payload-free PKG under %1", plistPath);
        return kReceiptFailed;
    }
    if (!HX::SafeFile::write(bomPath, QByteArray(), 0644)) {
        LOG_FATAL("Could not create bom file for payload-free PKG under %1", bomPath);
        return kReceiptFailed;
    }
    return 0;
}

// Works through the list in order and carries on after a failed package; only a stop ends it
// early. The staging folder is deleted once the whole list has been tried.
int InstallerSupport::installSoftwareUpdatePackages(const HX::FilesetContainer& revision, const QString& name,
                                                    const QString& softwareUpdateId,
                                                    gpb_installer::InstallerInfoList list)
{
    // The trailing slash matters: package names are appended to this text directly.
    const QString staging = HX::PathTool::getInstallersFolder() + QLatin1Char('/') + softwareUpdateId + QLatin1Char('/');
    const bool platformDone = platformSpecific_installSoftwareUpdatePackages(revision, softwareUpdateId, staging, list) == 0;
    bool anyInstalled = false;
    int lastFailure = 0;
    for (const gpb_installer::InstallerInfo& description : list.installer_info_list()) {
        // Without a name the path would be the staging folder itself, and installPackage would
        // delete that together with the packages still waiting.
        if (!description.has_pkg_name()) {
            LOG_FATAL("Catalog::runInstallerWithID: package without a name");
            continue;
        }
        const QStringList parameters
            = parseParameters(QString::fromStdString(description.install_parameters()), EscapeWithBackslash);
        const int result = installPackage(revision, staging + QString::fromStdString(description.pkg_name()), name,
                                          parameters, description);
        if (result == kStopped)
            return kStopped; // the staging folder stays for the next start
        if (result == 0)
            anyInstalled = true;
        else
            lastFailure = result;
    }
    if (HX::FileSystem::deletePathRecursively(staging, false, false, false))
        LOG_DEBUG("InstallerSupport deleted Installer folder %1", staging);
    else
        LOG_FATAL("InstallerSupport failed to clean update folder %1", staging);
    // One success outweighs the failures: results 5 and 0 give 0, while 5 and 7 give 7, the last
    // failure. An empty list, or one without a named package, gives -1.
    if (platformDone || anyInstalled)
        return 0;
    return lastFailure != 0 ? lastFailure : -1;
}

// Installs nothing and returns 1, so the caller's platformDone is false and the outcome rests on
// the listed packages.
int InstallerSupport::platformSpecific_installSoftwareUpdatePackages(const HX::FilesetContainer&, const QString&,
                                                                     const QString&,
                                                                     const gpb_installer::InstallerInfoList&)
{
    LOG_INFO("Installing Software Update from the installer packages for mac is disabled. This should be done via MDM.");
    return 1;
}

// For "FlatPackage-7/Tool.pkg" in the installers folder, "FlatPackage-7" is removed. The package
// is normally gone by now; its path serves only to work out the folder.
bool InstallerSupport::removeEmptyFlatPackageStagingFolder(const QString& path, const QString& installersFolder)
{
    const QFileInfo package(path);
    const QDir folder = package.absoluteDir();
    if (!folder.dirName().startsWith(QLatin1String("FlatPackage-")))
        return false;
    // The name alone is not enough: a folder called "FlatPackage-" elsewhere must stay. cleanPath
    // resolves the ".." and drops trailing slashes, so the two paths compare as plain text.
    if (QDir::cleanPath(folder.absolutePath() + QStringLiteral("/..")) != QDir::cleanPath(installersFolder))
        return false;
    // Names with a leading dot are listed only with the Hidden flag. Subfolders are not searched,
    // so one inside keeps the folder from being removed.
    QDirIterator stores(folder.absolutePath(), {QStringLiteral(".DS_Store")},
                        QDir::Files | QDir::Hidden | QDir::System);
    while (stores.hasNext()) {
        const QString store = stores.next();
        // Name filters ignore case by default, so the exact name is compared again before
        // deleting.
        if (stores.fileName() == QLatin1String(".DS_Store"))
            HX::FileSystem::deletePathRecursively(store, false, false, true);
    }
    const QString name = folder.dirName();
    // rmdir takes only an empty folder, which protects other packages still waiting in it.
    const bool removed = QDir(installersFolder).rmdir(name);
    if (removed)
        LOG_DEBUG("removed empty flat package staging folder %1", folder.absolutePath());
    else
        LOG_INFO("flat package staging folder %1 not removed (not empty or in use)", folder.absolutePath());
    return removed;
}

void InstallerSupport::setupLoginItem()
{
    HX::daemonJob().ensure();
}
