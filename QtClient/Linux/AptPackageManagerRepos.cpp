// The vendor repositories and keyrings of the apt package manager.
#include "QtClient/Linux/AptPackageManager.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/fileset/FilesetContainer.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/InstallPaths.h"
#include "core/foundation/Logger.h"
#include "core/foundation/SafeFile.h"
#include "core/foundation/TreeRemoval.h"
#include "core/http/NetworkManager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace {

const QString kLogTag = QStringLiteral("[AptPackageManager] ");

// On failure the text is left as it was. pruneVendorRepos relies on this for other sources: a file
// it cannot read counts as empty and declares nothing.
bool readText(const QString& path, QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    text = QString::fromUtf8(file.readAll());
    return true;
}

// A URI as it may appear in a log line: never with its password.
QString redacted(const QString& uri)
{
    return splitCredentials(uri).uri;
}

// "halvex-a.b.sources" gives "halvex-a.b.conf": only the last suffix is cut, so an id with dots
// survives. authPath() and pruneVendorRepos both come through here and so agree on the file.
QString authFileFor(const QString& prefix, const QString& sourceFileName)
{
    return prefix + QStringLiteral("/etc/apt/auth.conf.d/") + QFileInfo(sourceFileName).completeBaseName()
        + QStringLiteral(".conf");
}

// Temporary key material goes whatever the outcome.
struct RemoveOnExit {
    QStringList files;
    QString folder;
    ~RemoveOnExit()
    {
        for (const QString& file : files)
            QFile::remove(file);
        HX::removeTreeNoFollow(folder);
    }
};

// Other names in the folder, such as "vendor.list.save", are passed over, as apt does not read
// them as sources either.
bool isSourceFileName(const QString& name)
{
    return name.endsWith(QLatin1String(".list"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".sources"), Qt::CaseInsensitive);
}

// pruneVendorRepos may delete whatever matches here, so the prefix and suffix must stay in step
// with sourcesPath(). A file with our prefix but the suffix "list" counts as foreign.
bool isOwnSourceFileName(const QString& name)
{
    return name.startsWith(QLatin1String("halvex-")) && QFileInfo(name).suffix() == QLatin1String("sources");
}

// A source that is not ours, read once and compared with each of our files. The name is empty for
// the main sources.list and thus sorts before every file name.
struct VendorSource {
    QString content;
    bool deb822 = false;
    QString name;
};

// Expects lower-case field names, as declaresRepo stores them. An empty stanza has no types and
// gives false, which covers repeated blank lines and an empty file. Components are not compared.
bool stanzaDeclares(const QMap<QString, QString>& fields, const QString& key, const QString& suite, bool acceptUnsigned)
{
    const QStringList types = splitWords(fields.value(QStringLiteral("types")));
    if (std::none_of(types.cbegin(), types.cend(), isDebType))
        return false;
    static const QStringList disabled{QStringLiteral("no"),  QStringLiteral("false"),   QStringLiteral("0"),
                                      QStringLiteral("off"), QStringLiteral("disable"), QStringLiteral("without")};
    // A missing Enabled field reads as an empty string, which is not in the list, so the stanza
    // counts as enabled.
    if (disabled.contains(fields.value(QStringLiteral("enabled")).toLower()))
        return false;
    if (!acceptUnsigned && fields.value(QStringLiteral("signed-by")).isEmpty())
        return false;
    if (!splitWords(fields.value(QStringLiteral("suites"))).contains(suite))
        return false;
    const QStringList uris = splitWords(fields.value(QStringLiteral("uris")));
    // One stanza may list several URIs; a single match is enough.
    return std::any_of(uris.cbegin(), uris.cend(), [&key](const QString& uri) { return repositoryKey(uri) == key; });
}

} // namespace

QString AptPackageManager::keyringsDir() const
{
    return pathPrefix() + kKeyringsDir;
}

QString AptPackageManager::sourcesDir() const
{
    return pathPrefix() + kSourcesDir;
}

// Must share its base name with sourcesPath(): pruneVendorRepos finds the keyring to delete from
// the name of the source file alone.
QString AptPackageManager::keyringPath() const
{
    return keyringsDir() + QStringLiteral("/halvex-")
        + sanitizeId(FilesetPropertyTools::getLinuxPackageCatalogId(revision->properties())) + QStringLiteral(".gpg");
}

QString AptPackageManager::sourcesPath() const
{
    return sourcesDir() + QStringLiteral("/halvex-")
        + sanitizeId(FilesetPropertyTools::getLinuxPackageCatalogId(revision->properties())) + QStringLiteral(".sources");
}

QString AptPackageManager::authPath() const
{
    return authFileFor(pathPrefix(), QFileInfo(sourcesPath()).fileName());
}

// A line break inside a value would begin a new field or stanza in the file, so such input is
// refused. The empty result is what writeSourcesFile takes as failure.
QString AptPackageManager::buildSourcesFileContent(const QString& uri, const QString& suite,
                                                   const QStringList& components, const QString& keyring)
{
    bool broken = containsLineBreak(uri) || containsLineBreak(suite) || containsLineBreak(keyring);
    for (const QString& component : components)
        broken = broken || containsLineBreak(component);
    if (broken) {
        // simplified() folds the line breaks into spaces, so the refused values cannot split the
        // log entry.
        LOG_FATAL(kLogTag + QStringLiteral("refusing to write apt source, a repository field contains a line break "
                                           "(repo %1, suite %2)"),
                  redacted(uri).simplified(), QString(suite).simplified());
        return {};
    }
    // One arg() call with all the values fills the markers in a single pass. Chained calls would
    // search the inserted URI again and could take the "%20" of an encoded space for a marker.
    return QStringLiteral("Types: deb\nURIs: %1\nSuites: %2\nComponents: %3\nSigned-By: %4\n")
        .arg(uri, suite, components.join(u' '), keyring);
}

// Looks for an enabled entry with this repository and suite, in the one-line format or in deb822
// stanzas. Scheme and credentials do not matter, as both sides are compared through repositoryKey.
// Unless acceptUnsigned is set, the entry must also name its key with signed-by.
bool AptPackageManager::declaresRepo(const QString& text, bool deb822, const QString& uri, const QString& suite,
                                     bool acceptUnsigned)
{
    const QString key = repositoryKey(uri);
    // An empty key or suite matches nothing, so a fileset without repository data is never taken
    // as already declared.
    if (key.isEmpty() || suite.isEmpty())
        return false;
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    if (!deb822) {
        for (const QString& line : lines) {
            QStringList words = splitWords(line.left(line.indexOf(u'#') < 0 ? line.size() : line.indexOf(u'#')));
            if (words.isEmpty() || !isDebType(words.first()))
                continue;
            words.removeFirst();
            bool isSigned = false;
            if (!words.isEmpty() && words.first().startsWith(u'[')) {
                while (!words.isEmpty()) {
                    const QString taken = words.takeFirst();
                    QString option = taken;
                    option.remove(u'[').remove(u']');
                    const qsizetype eq = option.indexOf(u'=');
                    if (eq >= 0 && option.left(eq).compare(QLatin1String("signed-by"), Qt::CaseInsensitive) == 0
                        && eq + 1 < option.size())
                        isSigned = true;
                    if (taken.contains(u']'))
                        break;
                }
            }
            if ((isSigned || acceptUnsigned) && words.size() >= 2 && repositoryKey(words[0]) == key && words[1] == suite)
                return true;
        }
        return false;
    }
    QMap<QString, QString> fields;
    QString current;
    for (const QString& line : lines) {
        // Comment lines go first, so one in the middle of a stanza neither ends it nor breaks off
        // a continued field.
        if (line.startsWith(u'#'))
            continue;
        if (line.trimmed().isEmpty()) {
            // A blank line ends the stanza. It is judged and then cleared, or the suite of one
            // stanza could pair with the URI of the next.
            if (stanzaDeclares(fields, key, suite, acceptUnsigned))
                return true;
            fields.clear();
            current.clear();
            continue;
        }
        // An indented line continues the last field. It is joined with a space, so URIs or suites
        // spread over several lines still split into single words later.
        if (line.at(0).isSpace()) {
            if (!current.isEmpty())
                fields[current] += u' ' + line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            continue;
        current = line.left(colon).trimmed().toLower();
        fields[current] = line.mid(colon + 1).trimmed();
    }
    // The last stanza needs no blank line after it, so it is judged here.
    return stanzaDeclares(fields, key, suite, acceptUnsigned);
}

// The body is gathered in memory and written only when the request succeeded, so a failed download
// leaves no partial key file at the path.
bool AptPackageManager::downloadFromURL(const QString& url, const QString& path) const
{
    auto body = std::make_shared<QBuffer>();
    body->open(QIODevice::WriteOnly);
    const NetworkReply reply = NetworkManager::blockingGet(QNetworkRequest(QUrl(url, QUrl::TolerantMode)), body);
    if (!reply.errorString.isEmpty()) {
        LOG_FATAL(kLogTag + QStringLiteral("failed to download %1: %2 %3"), redacted(url), reply.status,
                  reply.errorDetail.isEmpty() ? reply.errorString : reply.errorDetail);
        return false;
    }
    QString error;
    if (!HX::SafeFile::write(path, body->data(), 0600, &error)) {
        LOG_FATAL(kLogTag + QStringLiteral("failed to open %1 for writing"), path);
        return false;
    }
    return true;
}

// Lets a fingerprint typed in groups compare equal to gpg's form: "ab12 cd34" becomes "AB12CD34".
QString AptPackageManager::normalizeFingerprint(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (!c.isSpace())
            out.append(c.toUpper());
    }
    return out;
}

// In gpg's colon listing the fpr record right after a pub record belongs to the primary key; those
// after sub records belong to subkeys and are skipped. The fingerprint is the tenth field, index
// 9. The loop starts at 1 because it looks back one line.
QStringList AptPackageManager::parsePrimaryKeyFingerprints(const QStringList& lines)
{
    QStringList fingerprints;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines[i].startsWith(QLatin1String("fpr:")) || !lines[i - 1].startsWith(QLatin1String("pub:")))
            continue;
        const QStringList fields = lines[i].split(u':');
        if (fields.size() >= 10 && !fields[9].isEmpty())
            fingerprints.append(normalizeFingerprint(fields[9]));
    }
    return fingerprints;
}

// The key is imported into a throwaway gpg home, and only the expected fingerprint is exported
// from there. The installed keyring is not touched until that export has been checked.
bool AptPackageManager::installAndVerifyKey(const QString& keyUrl, const QString& fingerprint, const QString& keyring)
{
    if (keyUrl.isEmpty() || fingerprint.isEmpty()) {
        LOG_FATAL(kLogTag + QStringLiteral("vendor package is missing a key URL or fingerprint"));
        return false;
    }
    const QString id = sanitizeId(FilesetPropertyTools::getLinuxPackageCatalogId(revision->properties()));
    const QString staging = UnixClientInstallersPath() + QStringLiteral("/apt_") + QString::number(revision->revisionId);
    if (!QDir().mkpath(staging)) {
        LOG_FATAL(kLogTag + QStringLiteral("could not create staging folder %1"), QFileInfo(staging).absoluteFilePath());
        return false;
    }
    const QString downloaded = staging + QStringLiteral("/halvex-") + id + QStringLiteral(".key");
    const QString exported = staging + QStringLiteral("/halvex-") + id + QStringLiteral(".gpg.tmp");
    const QString home = staging + QStringLiteral("/gnupg-") + id;
    // Remains of an interrupted run must go first: gpg in batch mode does not overwrite an
    // existing output file, and an old home could still hold other keys.
    QFile::remove(downloaded);
    QFile::remove(exported);
    HX::removeTreeNoFollow(home);
    const RemoveOnExit cleanup{{downloaded, exported}, home};

    if (!downloadFromURL(keyUrl, downloaded)) {
        LOG_FATAL(kLogTag + QStringLiteral("could not download signing key from %1"), redacted(keyUrl));
        return false;
    }
    // gpg warns about a home that others can access, so only the owner gets rights to it.
    if (!QDir().mkpath(home) || !QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        LOG_FATAL(kLogTag + QStringLiteral("could not create gpg home %1"), home);
        return false;
    }
    const QString expected = normalizeFingerprint(fingerprint);
    const QStringList lead{QStringLiteral("--batch"), QStringLiteral("--no-autostart"), QStringLiteral("--homedir"), home};
    const ProcessResult imported = runProcess(kGpg, lead + QStringList{QStringLiteral("--import"), downloaded}, kQueryTimeoutMs);
    // Not an error by itself, since gpg can complain about part of a file and still import the
    // wanted key. The export and the listing below decide.
    if (imported.exitCode != 0)
        LOG_INFO(kLogTag + QStringLiteral("gpg --import exited with %1 for key from %2"), imported.exitCode, redacted(keyUrl));
    const ProcessResult exportRun = runProcess(
        kGpg, lead + QStringList{QStringLiteral("--output"), exported, QStringLiteral("--export"), expected}, kQueryTimeoutMs);
    if (exportRun.exitCode != 0) {
        LOG_FATAL(kLogTag + QStringLiteral("gpg --export of %1 failed for key from %2"), expected, redacted(keyUrl));
        return false;
    }
    // Lists the exported file rather than the gpg home, so what is checked is the very file that
    // becomes the keyring.
    const ProcessResult listing = runProcess(
        kGpg, lead + QStringList{QStringLiteral("--show-keys"), QStringLiteral("--with-colons"), exported}, kQueryTimeoutMs);
    const QStringList found = parsePrimaryKeyFingerprints(listing.lines);
    // The whole list must equal the one expected fingerprint: no key, a different key or an extra
    // primary key all end the install.
    if (listing.exitCode != 0 || found != QStringList{expected}) {
        LOG_FATAL(kLogTag + QStringLiteral("signing key fingerprint mismatch (expected %1, got %2) -- aborting"), expected,
                  found.join(QStringLiteral(", ")));
        return false;
    }
    const QString folder = QFileInfo(keyring).absolutePath();
    if (!QDir().mkpath(folder)) {
        LOG_FATAL(kLogTag + QStringLiteral("could not create %1"), folder);
        return false;
    }
    // Neither rename nor copy in QFile replaces an existing file, so the old keyring has to go
    // first. The copy covers a rename that fails; the cleanup then removes the exported file.
    QFile::remove(keyring);
    if (!QFile::rename(exported, keyring) && !QFile::copy(exported, keyring)) {
        LOG_FATAL(kLogTag + QStringLiteral("could not install keyring at %1"), keyring);
        return false;
    }
    // apt checks signatures as an unprivileged user, so the keyring must be readable by everyone.
    QFile::setPermissions(keyring, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    LOG_INFO(kLogTag + QStringLiteral("installed and verified signing key at %1"), keyring);
    return true;
}

// Writes the credentials before the source, so that apt never finds a new source whose login is
// still missing.
bool AptPackageManager::writeSourcesFile()
{
    const PListDocument& properties = revision->properties();
    const AptCredentials credentials = splitCredentials(FilesetPropertyTools::getLinuxAptRepoUri(properties));
    const QString text = buildSourcesFileContent(credentials.uri, FilesetPropertyTools::getLinuxAptSuite(properties),
                                                 FilesetPropertyTools::getLinuxAptComponents(properties), keyringPath());
    if (text.isEmpty())
        return false;
    const QString folder = sourcesDir();
    if (!QDir().mkpath(folder)) {
        LOG_FATAL(kLogTag + QStringLiteral("could not create %1"), folder);
        return false;
    }
    // Credentials never go into the world-readable source: apt finds them in auth.conf.d.
    const QString auth = authPath();
    if (!credentials.login.isEmpty() || !credentials.password.isEmpty()) {
        // Entries in auth.conf.d are separated by white space, so login and password must be
        // exactly one word each. "bob" with "my pass" makes three words and is refused, as is a
        // login with an empty password, which makes one.
        if (containsLineBreak(credentials.login) || containsLineBreak(credentials.password)
            || splitWords(credentials.login + u' ' + credentials.password).size() != 2) {
            LOG_FATAL(kLogTag + QStringLiteral("refusing the credentials of the repository %1"), credentials.uri);
            return false;
        }
        const QString machine = repositoryKey(credentials.uri);
        const QByteArray entry =
            QStringLiteral("machine %1 login %2 password %3\n").arg(machine, credentials.login, credentials.password).toUtf8();
        if (!QDir().mkpath(QFileInfo(auth).absolutePath()) || !HX::SafeFile::write(auth, entry, 0600)) {
            LOG_FATAL(kLogTag + QStringLiteral("could not write %1"), auth);
            return false;
        }
    } else {
        // Without credentials, an entry left by an earlier write for the same catalog id must not
        // stay in effect.
        QFile::remove(auth);
    }
    const QString path = sourcesPath();
    QString error;
    if (!HX::SafeFile::write(path, text.toUtf8(), 0644, &error)) {
        LOG_FATAL(kLogTag + QStringLiteral("could not write %1"), path);
        return false;
    }
    LOG_INFO(kLogTag + QStringLiteral("wrote apt source %1"), path);
    return true;
}

// Checks the main sources.list first, then the source folder by name, and stops at the first
// match. Our own file is left out, so it never counts as a reason not to write it.
bool AptPackageManager::hasForeignVendorRepo() const
{
    const PListDocument& properties = revision->properties();
    const QString uri = FilesetPropertyTools::getLinuxAptRepoUri(properties);
    const QString suite = FilesetPropertyTools::getLinuxAptSuite(properties);
    const QString own = QFileInfo(sourcesPath()).fileName();

    QList<std::pair<QString, bool>> candidates{{pathPrefix() + kSourcesList, false}};
    QStringList names = QDir(sourcesDir()).entryList(QDir::Files | QDir::Hidden);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& name : names) {
        // A source without signed-by counts only if its name sorts after ours: "vendor.list" does,
        // "alpha.list" does not. pruneVendorRepos uses the same comparison, and the two must
        // agree, or one would remove what the other writes.
        if (isSourceFileName(name) && name != own)
            candidates.append({sourcesDir() + u'/' + name, name > own});
    }
    for (const auto& [path, acceptUnsigned] : candidates) {
        QString text;
        if (!readText(path, text))
            continue;
        if (declaresRepo(text, path.endsWith(QLatin1String(".sources")), uri, suite, acceptUnsigned)) {
            LOG_INFO(kLogTag + QStringLiteral("%1 already declares %2 %3"), path, redacted(uri), suite);
            return true;
        }
    }
    return false;
}

// No value means unknown, and then nothing is pruned; an empty list means that no repository is
// needed, and all our sources go. The two must not be confused.
std::optional<AptPackageManager::Repositories> AptPackageManager::reposInUse(uint leaveOut)
{
    Repositories inUse;
    for (const QSharedPointer<HX::FilesetContainer>& revision : HX::Catalog::instance()->inventoryContainers()) {
        if (!revision || revision->revisionId == leaveOut || !revision->isActive())
            continue;
        // One active container that does not load makes the whole answer unknown, because its
        // repository would be missing from the list and its source could be deleted while in use.
        if (revision->processFilesetContainer() != 0) {
            LOG_INFO(kLogTag + QStringLiteral("not pruning apt sources: the container of %1 did not load"),
                     revision->getNameOrIdOrBoth(true));
            return std::nullopt;
        }
        const PListDocument& properties = revision->properties();
        if (FilesetPropertyTools::isLinuxAptFileset(properties))
            inUse.append({withoutTrailingSlash(FilesetPropertyTools::getLinuxAptRepoUri(properties)),
                          FilesetPropertyTools::getLinuxAptSuite(properties)});
    }
    return inUse;
}

// Sorts the source files into foreign ones and ours, then keeps one of ours only if an active
// fileset needs its repository, no earlier file of ours covers it and no foreign source declares
// it.
void AptPackageManager::pruneVendorRepos(const QString& prefix, const std::optional<Repositories>& inUse)
{
    if (!inUse)
        return;
    QList<VendorSource> foreign;
    {
        QString text;
        readText(prefix + kSourcesList, text);
        foreign.append({text, false, QString()});
    }
    const QString dir = prefix + kSourcesDir;
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    // The sorted order decides which of our files stays when two declare the same repository: the
    // first by name.
    std::sort(names.begin(), names.end());
    QStringList own;
    for (const QString& name : names) {
        if (!isSourceFileName(name))
            continue;
        if (isOwnSourceFileName(name)) {
            own.append(name);
            continue;
        }
        QString text;
        readText(dir + u'/' + name, text);
        foreign.append({text, QFileInfo(name).suffix() == QLatin1String("sources"), name});
    }
    QList<Repository> taken;
    for (const QString& name : own) {
        QString text;
        const bool readable = readText(dir + u'/' + name, text);
        std::optional<Repository> needed;
        if (readable) {
            for (const Repository& repository : *inUse) {
                // Our files are written with Signed-By, so one without it does not count as
                // declaring anything and is removed below.
                if (declaresRepo(text, true, repository.first, repository.second, false)) {
                    needed = repository;
                    break;
                }
            }
        }
        bool keep = needed && !taken.contains(*needed);
        if (keep) {
            for (const VendorSource& source : foreign) {
                if (declaresRepo(source.content, source.deb822, needed->first, needed->second, source.name > name)) {
                    keep = false;
                    break;
                }
            }
        }
        if (keep) {
            taken.append(*needed);
            continue;
        }
        // The source goes before its keyring, so apt never sees a source that points to a keyring
        // already deleted.
        QFile::remove(dir + u'/' + name);
        QFile::remove(prefix + kKeyringsDir + u'/' + QFileInfo(name).completeBaseName() + QStringLiteral(".gpg"));
        QFile::remove(authFileFor(prefix, name));
        LOG_INFO(kLogTag + QStringLiteral("removed apt source %1 and its keyring: no active fileset needs it, or another "
                                          "source already declares its repository"),
                 name);
    }
}

// Acts only for an active fileset whose package is installed while neither our source nor a
// foreign one exists. The order keeps the dpkg-query run from starting for inactive revisions. Our
// own file only has to exist; its content is not compared.
void AptPackageManager::restoreVendorRepo()
{
    if (!revision->isActive() || !isPackageInstalled() || QFileInfo::exists(sourcesPath()) || hasForeignVendorRepo())
        return;
    LOG_INFO(kLogTag + QStringLiteral("no apt source declares the repository of %1 any more, restoring Halvex's"),
             FilesetPropertyTools::getLinuxPackageName(revision->properties()));
    ensureVendorRepo();
}

// If a foreign source declares the repository, nothing is downloaded or written. Otherwise the key
// comes first, and the source follows only once the key is verified and installed, so the source
// never names a missing keyring. An existing source of ours does not shorten this: key and source
// are written again.
bool AptPackageManager::ensureVendorRepo()
{
    if (hasForeignVendorRepo())
        return true;
    const PListDocument& properties = revision->properties();
    return installAndVerifyKey(FilesetPropertyTools::getLinuxAptKeyUrl(properties),
                               FilesetPropertyTools::getLinuxAptKeyFingerprint(properties), keyringPath())
        && writeSourcesFile();
}
