/*
 * Installs, removes and queries one Debian package by running apt-get, apt and dpkg-query as child
 * processes. An install checks the name, prunes our repository files, makes sure the vendor
 * repository is in place, refreshes the package lists, installs, prunes again, then logs and
 * reports the exit code. The children go through runProcess, whose exit code and output lines
 * drive the later decisions. What to install comes from the revision's properties, read anew on
 * each call. The free text helpers at the top also serve the repository half of the class, which
 * compares and splits URIs with them.
 */
#include "QtClient/Linux/AptPackageManager.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/settings/PathTool.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/InstallPaths.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/foundation/SafeFile.h"
#include "core/foundation/SystemRoot.h"
#include "core/installers/InstallerInfo.h"
#include "core/http/NetworkManager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

namespace {

const QString kLogTag = QStringLiteral("[AptPackageManager] ");

} // namespace

// Makes text usable inside a file name: "a/b c" becomes "a-b-c", so no slash can lead into another
// folder. Empty input gives "unknown", which keeps the built names from ending in a bare prefix.
QString sanitizeId(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out.append(c.isLetterOrNumber() || c == u'-' || c == u'.' || c == u'_' ? c : QChar(u'-'));
    return out.isEmpty() ? QStringLiteral("unknown") : out;
}

QString withoutTrailingSlash(const QString& text)
{
    QString out = text;
    while (out.endsWith(u'/'))
        out.chop(1);
    return out;
}

QString repositoryKey(const QString& uri)
{
    QString rest = uri;
    const qsizetype scheme = rest.indexOf(QStringLiteral("://"));
    if (scheme >= 0)
        rest = rest.mid(scheme + 3);
    const qsizetype slash = rest.indexOf(u'/');
    const qsizetype at = rest.indexOf(u'@');
    // An "@" ends the user info only when it stands before the first slash; in "host/a@b" it
    // belongs to the path and stays.
    if (at >= 0 && (slash < 0 || at < slash))
        rest = rest.mid(at + 1);
    return withoutTrailingSlash(rest);
}

bool containsLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

QStringList splitWords(const QString& text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.split(space, Qt::SkipEmptyParts);
}

bool isDebType(const QString& text)
{
    return text == QLatin1String("deb") || text == QLatin1String("deb-src");
}

AptCredentials splitCredentials(const QString& uri)
{
    AptCredentials out{uri, {}, {}};
    const qsizetype scheme = uri.indexOf(QStringLiteral("://"));
    const qsizetype start = scheme >= 0 ? scheme + 3 : 0;
    const qsizetype slash = uri.indexOf(u'/', start);
    const qsizetype at = uri.indexOf(u'@', start);
    if (at < 0 || (slash >= 0 && at > slash))
        return out;
    const QString userInfo = uri.mid(start, at - start);
    const qsizetype colon = userInfo.indexOf(u':');
    // Decoding follows the split, so an encoded ":" (%3A) in the login is not taken for the
    // separator. Without a colon the whole user info is the login.
    out.login = QUrl::fromPercentEncoding(userInfo.left(colon < 0 ? userInfo.size() : colon).toUtf8());
    out.password = colon < 0 ? QString() : QUrl::fromPercentEncoding(userInfo.mid(colon + 1).toUtf8());
    out.uri = uri.left(start) + uri.mid(at + 1);
    return out;
}

AptPackageManager::AptPackageManager(HX::FilesetContainer* revision) : ThirdPartyPackageManager(revision) {}

AptPackageManager::~AptPackageManager() = default;

QString AptPackageManager::packageName() const
{
    return FilesetPropertyTools::getLinuxPackageName(revision->properties());
}

// "\z" refuses a trailing line break, which "$" would let through. The check matters most for
// dpkg-query, which gets the name without a "--" before it and would read "*" as a pattern.
bool AptPackageManager::isValidPackageName(const QString& name)
{
    static const QRegularExpression policy(QStringLiteral("\\A[a-z0-9][a-z0-9+.-]+\\z"));
    return policy.match(name).hasMatch();
}

// Lets apt wait up to 120 seconds for the dpkg lock instead of failing at once when another
// package run holds it.
QStringList AptPackageManager::getLockTimeoutParams()
{
    return {QStringLiteral("-o"), QStringLiteral("DPkg::Lock::Timeout=%1").arg(120)};
}

// For a changed configuration file dpkg takes its default action, or keeps the installed file
// where there is no default. Otherwise it could stop at a question that nobody is there to answer.
QStringList AptPackageManager::getConffileParams()
{
    return {QStringLiteral("-o"), QStringLiteral("Dpkg::Options::=--force-confdef"), QStringLiteral("-o"),
            QStringLiteral("Dpkg::Options::=--force-confold")};
}

QStringList AptPackageManager::getUpdateParams()
{
    return getLockTimeoutParams() << QStringLiteral("update");
}

// "--" ends the options: a name is never read as one.
QStringList AptPackageManager::getInstallParams(const QString& package)
{
    return getLockTimeoutParams() + getConffileParams()
        << QStringLiteral("install") << QStringLiteral("-y") << QStringLiteral("--") << package;
}

QStringList AptPackageManager::getUninstallParams(const QString& package)
{
    return getLockTimeoutParams() + getConffileParams()
        << QStringLiteral("remove") << QStringLiteral("-y") << QStringLiteral("--") << package;
}

// Exit code 100 is apt-get's general error, so the output must name a lock file too. The match is
// on paths, since the wording changes with the locale; "/var/lib/dpkg/lock" also covers
// "/var/lib/dpkg/lock-frontend".
bool AptPackageManager::isLockFailure(int exitCode, const QStringList& lines)
{
    if (exitCode != 100)
        return false;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("E:"))
            && (line.contains(QLatin1String("/var/lib/dpkg/lock"))
                || line.contains(QLatin1String("/var/cache/apt/archives/lock"))))
            return true;
    }
    return false;
}

QMap<QString, QString> AptPackageManager::processEnvironment()
{
    QMap<QString, QString> environment;
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    for (const QString& key : own.keys())
        environment.insert(key, own.value(key));
    // Inserted after the copied variables so that it replaces an inherited value; debconf then
    // asks no questions.
    environment.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    return environment;
}

// The exit code stays -1 when the program is not found, does not start, times out or is stopped,
// so callers can take 0 alone as success. In these cases no output lines are returned.
AptPackageManager::ProcessResult AptPackageManager::runProcess(const QString& program, const QStringList& arguments,
                                                              int timeoutMs) const
{
    ProcessResult result;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        LOG_FATAL(kLogTag + QStringLiteral("failed to start %1"), program);
        return result;
    }
    HX::ProcessRequest request = HX::ProcessRequest::command(path, arguments, timeoutMs);
    request.environment = processEnvironment();
    // The map already contains our own variables, so the child gets exactly what
    // processEnvironment() built.
    request.inheritEnvironment = false;
    const HX::ProcessResult ran = HX::runProcess(request);
    if (ran.outcome == HX::ProcessResult::Outcome::TimedOut || ran.outcome == HX::ProcessResult::Outcome::Stopped) {
        LOG_FATAL(kLogTag + QStringLiteral("%1 did not finish: %2"), program, ran.errorText);
        return result;
    }
    if (!ran.ended()) {
        LOG_FATAL(kLogTag + QStringLiteral("failed to start %1"), program);
        return result;
    }
    // A child that ended without finishing normally also gives -1, but its output is still
    // collected below.
    result.exitCode = ran.finished() ? ran.exitCode : -1;
    // Splitting at either character turns progress text rewritten with "\r" into separate lines;
    // the empty parts that "\r\n" produces are skipped.
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]"));
    for (const QByteArray* stream : {&ran.standardOutput, &ran.standardError}) {
        for (const QString& line : QString::fromUtf8(*stream).split(breaks, Qt::SkipEmptyParts)) {
            LOG_TRACE(QStringLiteral("%1"), line);
            result.lines.append(line);
        }
    }
    return result;
}

QString AptPackageManager::pathPrefix() const
{
    return withoutTrailingSlash(HX::systemRoot());
}

QString AptPackageManager::installerLogPath() const
{
    // Already below the system root.
    return HX::PathTool::getUnixLogfilePathForFileset(revision->revisionId);
}

// A failure here is only logged, so the result of the install or removal stands without its log
// file.
void AptPackageManager::writeInstallerLog(const QStringList& lines) const
{
    const QString path = installerLogPath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        LOG_FATAL(kLogTag + QStringLiteral("could not create %1"), folder);
        return;
    }
    if (!HX::SafeFile::write(path, (lines.join(u'\n') + u'\n').toUtf8(), 0644))
        LOG_FATAL(kLogTag + QStringLiteral("could not write %1"), path);
}

// Returns apt-get's exit code, -1 when a step before apt-get fails, or kBusy when a lock stopped
// the install.
int AptPackageManager::installPackage()
{
    const QString package = packageName();
    if (package.isEmpty()) {
        LOG_FATAL(kLogTag + QStringLiteral("linux apt fileset has no package name"));
        reportStatus(-1);
        return -1;
    }
    if (!isValidPackageName(package)) {
        LOG_FATAL(kLogTag + QStringLiteral("refusing the package name %1: not a Debian package name"), package);
        reportStatus(-1);
        return -1;
    }
    // Pruning comes before the update so that apt-get does not read sources that are no longer
    // needed. Passing 0 rather than our revision id keeps this fileset's own repository among
    // those in use while it is active.
    pruneVendorRepos(pathPrefix(), reposInUse(0));
    if (!ensureVendorRepo()) {
        LOG_FATAL(kLogTag + QStringLiteral("vendor repository bootstrap failed for %1"), package);
        reportStatus(-1);
        return -1;
    }
    LOG_INFO(kLogTag + QStringLiteral("apt-get update before installing %1"), package);
    const QStringList updateArgs = getUpdateParams();
    const ProcessResult update = runProcess(kAptGet, updateArgs, kAptTimeoutMs);
    // An update can fail over one unrelated repository while the lists on disk still suffice, so
    // the install decides the result.
    if (update.exitCode != 0)
        LOG_FATAL(kLogTag + QStringLiteral("apt-get update failed (exit %1), continuing with the package lists already on disk"),
                  update.exitCode);
    LOG_INFO(kLogTag + QStringLiteral("installing %1"), package);
    const QStringList installArgs = getInstallParams(package);
    const ProcessResult install = runProcess(kAptGet, installArgs, kAptTimeoutMs);
    // The package's own scripts may have added a source for the same repository during the
    // install; this second pass then drops ours.
    pruneVendorRepos(pathPrefix(), reposInUse(0));

    QStringList log;
    log << QStringLiteral("$ apt-get ") + updateArgs.join(u' ') << update.lines
        << QStringLiteral("$ apt-get ") + installArgs.join(u' ') << install.lines;
    writeInstallerLog(log);

    const bool lockFailure = install.exitCode != 0 && isLockFailure(install.exitCode, install.lines);
    if (install.exitCode == 0)
        LOG_INFO(kLogTag + QStringLiteral("%1 installed successfully"), package);
    else if (lockFailure)
        LOG_INFO(kLogTag + QStringLiteral("dpkg lock held by another process (exit %1), will retry installing %2"),
                 install.exitCode, package);
    else
        LOG_FATAL(kLogTag + QStringLiteral("failed to install %1 (exit %2)"), package, install.exitCode);
    // The status carries the real exit code even for a lock failure; only the return value is
    // changed to kBusy.
    reportStatus(install.exitCode);
    return lockFailure ? kBusy : install.exitCode;
}

// With uninstall-when-passive disabled this returns 0 and neither reports a status nor touches the
// sources.
int AptPackageManager::uninstallPackage()
{
    const QString package = packageName();
    if (!FilesetPropertyTools::isLinuxPackageUninstallWhenPassive(revision->properties())) {
        LOG_DEBUG(kLogTag + QStringLiteral("not uninstalling %1, uninstall-when-passive is disabled"), package);
        return 0;
    }
    if (!isPackageInstalled()) {
        LOG_INFO(kLogTag + QStringLiteral("%1 is not installed, nothing to uninstall"), package);
        // Our own revision is left out because it may still be active and would keep its
        // repository in use. The source stays if another active fileset names the same repository.
        pruneVendorRepos(pathPrefix(), reposInUse(revision->revisionId));
        reportStatus(0);
        return 0;
    }
    LOG_INFO(kLogTag + QStringLiteral("uninstalling %1"), package);
    const QStringList args = getUninstallParams(package);
    const ProcessResult removal = runProcess(kAptGet, args, kAptTimeoutMs);
    writeInstallerLog(QStringList{QStringLiteral("$ apt-get ") + args.join(u' ')} + removal.lines);
    if (removal.exitCode == 0) {
        LOG_INFO(kLogTag + QStringLiteral("%1 removed successfully"), package);
        // Pruned only after a successful removal: while the package remains, its source and
        // keyring remain too.
        pruneVendorRepos(pathPrefix(), reposInUse(revision->revisionId));
    } else {
        LOG_FATAL(kLogTag + QStringLiteral("failed to remove %1 (exit %2)"), package, removal.exitCode);
    }
    reportStatus(removal.exitCode);
    return removal.exitCode;
}

// dpkg-query can print one line for each architecture of the package; a single installed one is
// enough.
bool AptPackageManager::isPackageInstalled() const
{
    const QString package = packageName();
    if (!isValidPackageName(package))
        return false;
    for (const QString& line : dpkgStatuses(package)) {
        if (InstallerInfo::isDpkgStatusInstalled(line))
            return true;
    }
    return false;
}

// The line break in the format separates the records, which would otherwise run together. An
// unknown package makes dpkg-query fail, so it gives an empty list, just like a query that could
// not run.
QStringList AptPackageManager::dpkgStatuses(const QString& package) const
{
    const ProcessResult result = runProcess(QStringLiteral("dpkg-query"),
                                            {QStringLiteral("-W"), QStringLiteral("-f=${Status}\n"), package},
                                            kQueryTimeoutMs);
    return result.exitCode == 0 ? result.lines : QStringList();
}

// Judges by the package lists on disk, without refreshing them. A held package counts as having no
// upgrade, as apt would not move it.
bool AptPackageManager::isUpgradeAvailable() const
{
    const QString package = packageName();
    if (!isValidPackageName(package))
        return false;
    for (const QString& line : dpkgStatuses(package)) {
        if (InstallerInfo::isDpkgStatusHeld(line))
            return false;
    }
    const ProcessResult list = runProcess(QStringLiteral("apt"), {QStringLiteral("list"), QStringLiteral("--upgradable")},
                                          kQueryTimeoutMs);
    if (list.exitCode != 0)
        return false;
    // apt lists "name/suite ...", so the slash keeps "vim" from matching "vim-tiny/stable".
    const QString lead = package + u'/';
    for (const QString& line : list.lines) {
        if (line.startsWith(lead))
            return true;
    }
    return false;
}

bool AptPackageManager::autoUpgradeEnabled() const
{
    return FilesetPropertyTools::isLinuxPackageAutoUpgrade(revision->properties());
}

// Installs and removals both report here, so kFSInstalledSuccessfully says no more than that the
// exit code was 0.
void AptPackageManager::reportStatus(int exitCode)
{
    HX::Catalog* catalog = HX::Catalog::instance();
    catalog->sendFilesetStatus(exitCode == 0 ? kFSInstalledSuccessfully : kFSInstallFailed, revision->revisionId,
                               revision->version, 0, 0, __FILE__, __LINE__);
    catalog->sendInstallerScriptStatus(revision->revisionId, exitCode, QStringLiteral("apt"));
}
