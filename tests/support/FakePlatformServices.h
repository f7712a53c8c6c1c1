#pragma once
// Platform services for tests: scripted device properties and locale, and a locked flag kept
// in memory for paths (real items on disk; the fake never touches their real flags).
// Installed while it lives (construct with install = false to use it directly).

#include "core/platform/PlatformServices.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

namespace hxtest {

class FakePlatformServices : public HX::PlatformServices {
public:
    struct FlagCall {
        enum Kind { Query, Set } kind;
        QString path;
        bool value = false; // the value set
    };

    explicit FakePlatformServices(bool install = true);
    ~FakePlatformServices() override;

    void setHasPlatformExpertDevice(bool has);
    void setProperty(const QString& key, const HX::PlatformPropertyValue& value);
    void setLocaleName(const QString& name);
    // Makes the registry entry exist; a property set on it implies the entry.
    void addRegistryEntry(const QString& path);
    void setRegistryProperty(const QString& path, const QString& key, const HX::PlatformPropertyValue& value);

    // Paths are absolute and clean; an item must exist on disk for its flag to be read or set.
    void lock(const QString& path);
    bool isLocked(const QString& path) const;
    QSet<QString> lockedPaths() const;
    // Setting the flag of this path fails.
    void failSettingFlag(const QString& path);
    // Items at or below this folder lie on a volume that can be unmounted.
    void addUnmountableVolume(const QString& folder);
    // Called (without the fake's lock held) before every flag query or change, with the path.
    void setBeforeFlagAccess(std::function<void(const QString& path)> hook);

    void setComputerName(const QString& name);
    void setConsoleUserName(const QString& name);
    void setPreferredLanguages(const QStringList& languages);
    // The answer to the next certificate additions; every certificate handed in is kept.
    void setTrustResult(TrustResult result);
    QList<QByteArray> trustedCertificates() const;
    void setOpenUrlResult(bool result);
    QList<QUrl> openedUrls() const;

    QList<FlagCall> flagCalls() const;
    // The paths whose flag was cleared, in order.
    QStringList unlockedPaths() const;

    bool hasPlatformExpertDevice() override;
    HX::PlatformPropertyValue platformExpertProperty(const QString& key) override;
    std::optional<HX::PlatformPropertyValue> registryEntryProperty(const QString& path, const QString& key) override;
    QString localeName() override;
    std::optional<bool> immutableFlag(int dirFd, const QByteArray& name) override;
    bool setImmutableFlag(int dirFd, const QByteArray& name, bool immutable) override;
    std::optional<bool> volumeIsUnmountable(int dirFd, const QByteArray& name) override;
    QString computerName() override;
    QString consoleUserName() override;
    QStringList preferredLanguages() override;
    TrustResult addTrustedCertificate(const QByteArray& der) override;
    bool openUrl(const QUrl& url) override;

    // The absolute path of name relative to the folder open as dirFd.
    static QString resolve(int dirFd, const QByteArray& name);

private:
    void beforeAccess(const QString& path);

    bool m_installed;
    mutable std::mutex m_mutex;
    bool m_hasDevice = true;
    QMap<QString, HX::PlatformPropertyValue> m_properties;
    QString m_locale;
    QSet<QString> m_locked;
    QSet<QString> m_failing;
    QStringList m_unmountable;
    QList<FlagCall> m_calls;
    std::function<void(const QString&)> m_hook;
    QMap<QString, QMap<QString, HX::PlatformPropertyValue>> m_registry;
    QString m_computerName;
    QString m_consoleUser;
    QStringList m_languages;
    TrustResult m_trustResult = TrustResult::Added;
    QList<QByteArray> m_certificates;
    bool m_openUrlResult = true;
    QList<QUrl> m_openedUrls;
};

} // namespace hxtest
