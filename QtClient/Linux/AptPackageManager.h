#pragma once
// The package manager of Linux apt filesets: one Debian package installed with apt-get from
// the vendor repository the fileset names. The repository is written as a deb822 source of
// our own beside a keyring that holds exactly the vendor's verified signing key, unless another
// source already declares it; our sources are pruned when no active apt fileset needs them.

#include "QtClient/fileset/ThirdPartyPackageManager.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class AptPackageManager : public ThirdPartyPackageManager {
public:
    struct ProcessResult {
        int exitCode = -1; // -1: did not start or ran past its time-out
        QStringList lines; // standard output, then standard error
    };
    // (repository URI without trailing "/", suite)
    using Repository = std::pair<QString, QString>;
    using Repositories = QList<Repository>;

    static inline const QString kAptGet = QStringLiteral("apt-get");
    static inline const QString kGpg = QStringLiteral("gpg");
    static inline const QString kKeyringsDir = QStringLiteral("/etc/apt/keyrings");
    static inline const QString kSourcesDir = QStringLiteral("/etc/apt/sources.list.d");
    static inline const QString kSourcesList = QStringLiteral("/etc/apt/sources.list");
    static constexpr int kAptTimeoutMs = 3600000;
    static constexpr int kQueryTimeoutMs = 60000;

    explicit AptPackageManager(HX::FilesetContainer* revision);
    ~AptPackageManager() override;

    int installPackage() override;
    int uninstallPackage() override;
    bool isUpgradeAvailable() const override;
    bool isPackageInstalled() const override;
    bool autoUpgradeEnabled() const override;

    // A package name as Debian policy has it: [a-z0-9][a-z0-9+.-]+ (so never an option).
    static bool isValidPackageName(const QString& name);

    static QStringList getLockTimeoutParams();
    static QStringList getConffileParams();
    static QStringList getUpdateParams();
    static QStringList getInstallParams(const QString& package);
    static QStringList getUninstallParams(const QString& package);
    static bool isLockFailure(int exitCode, const QStringList& lines);
    static QMap<QString, QString> processEnvironment();

    virtual ProcessResult runProcess(const QString& program, const QStringList& arguments, int timeoutMs) const;
    // Put in front of every absolute path under /etc/apt: the system root ("" in the product).
    virtual QString pathPrefix() const;

    QString installerLogPath() const;
    void writeInstallerLog(const QStringList& lines) const;
    QStringList dpkgStatuses(const QString& package) const;
    virtual void reportStatus(int exitCode);

    // Vendor repositories and keyrings.
    QString keyringsDir() const;
    QString sourcesDir() const;
    QString keyringPath() const;
    QString sourcesPath() const;
    // Repository credentials ("user:password@" in the URI) live here, readable by root only.
    QString authPath() const;
    static QString buildSourcesFileContent(const QString& uri, const QString& suite, const QStringList& components,
                                           const QString& keyring);
    static bool declaresRepo(const QString& text, bool deb822, const QString& uri, const QString& suite,
                             bool acceptUnsigned);
    virtual bool downloadFromURL(const QString& url, const QString& path) const;
    static QString normalizeFingerprint(const QString& text);
    static QStringList parsePrimaryKeyFingerprints(const QStringList& lines);
    bool installAndVerifyKey(const QString& keyUrl, const QString& fingerprint, const QString& keyringPath);
    bool writeSourcesFile();
    bool hasForeignVendorRepo() const;
    static std::optional<Repositories> reposInUse(uint leaveOut);
    static void pruneVendorRepos(const QString& prefix, const std::optional<Repositories>& inUse);
    void restoreVendorRepo();
    virtual bool ensureVendorRepo();

private:
    QString packageName() const;
};

QString sanitizeId(const QString& text);
QString withoutTrailingSlash(const QString& text);
QString repositoryKey(const QString& uri);
bool containsLineBreak(const QString& text);
QStringList splitWords(const QString& text);
bool isDebType(const QString& text);
// The URI without "user:password@", and the login and password it carried (empty when none).
struct AptCredentials {
    QString uri;
    QString login;
    QString password;
};
AptCredentials splitCredentials(const QString& uri);
