#pragma once
// The daemon's configuration: every setting of the client, read from the configuration file
// (a property list), checked and repaired, written back, and announced by preferencesChanged.
// One process-wide object (HX::HXSingleton<HX::PrefManager>), living in the main thread; tests
// may build their own.
//
// Threading: every change of a value, and every read of the text members and the relay list
// that must agree with another value, holds the process-wide recursive lock (configLock()).
// The file is written outside the lock, on a thread of its own (writeConfig lets go of the lock
// while it waits, also when the caller holds it), so a slow or frozen disk delays only the
// write; while values wait for the disk, reads of the file keep the values held, which are newer.
// verifyRequested is atomic: the status, portal and messaging threads set it, the main
// controller reads and clears it. preferencesChanged is emitted on the thread that made the
// change.

#include "QtClient/settings/ConfigFileWriter.h"
#include "QtClient/settings/ConfigLock.h"

#include "model/HXIClient.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class PListDocument;

namespace HX {

class HxSettings;

// The port when it lies in 1024..65530, else 0.
quint16 validatedPort(qint64 port);

class PrefManager : public QObject {
    Q_OBJECT

public:
    class HostSetting {
    public:
        enum Flavour { Server = 0, Relay = 1 };
        explicit HostSetting(Flavour flavour = Server);
        static QString unsetValue(Flavour flavour);
        // Trimmed; empty gives the unset value; "0.0.0.0" is refused (TRACE line, value kept).
        HostSetting& operator=(const QString& text);
        bool isSet() const;
        operator QString() const { return value; }

        Flavour flavour;
        QString value;
    };

    struct Dravik {
        HostSetting host{HostSetting::Relay};
        quint16 port = 0;
        bool isSet() const { return host.isSet() && port != 0; }
    };

    PrefManager();
    ~PrefManager() override;

    // Tests only: every member back to its value at construction (the fixed paths below the
    // system root of the moment).
    void resetForTests();

    // The process-wide recursive lock around every configuration read and change.
    static ConfigLock& configLock();

    // The installation's default status password (8 lowercase letters), used when the file
    // holds none; never compiled in. Empty until the installation sets it.
    static void setDefaultStatusPassword(const QString& password);
    static QString defaultStatusPassword();

    bool setConfigPath(const QString& path, bool noWriteBack);
    bool readConfig(bool noWriteBack, bool notifyChanges);
    // Copies the values under the lock and has the file written outside it (ConfigFileWriter):
    // while it waits for the write, the calling thread's holds of the lock are let go of, so
    // call it last in a locked section. A stop of the daemon ends the wait within a second.
    bool writeConfig();
    void checkValidity();
    std::unique_ptr<HxSettings> getSettings();
    void syncName(bool force, bool keepIfComputerNameEmpty);
    bool readDravikConfig(HxSettings& settings, int index, bool fromFile);
    bool readDravikConfig(const PListDocument& document, int index, bool fromFile);

    // The remote forms.
    QVariantMap toClientMonitorFormat() const;
    void fromClientMonitorFormat(const QVariantMap& map);
    void readDravikConfigFromClientMonitorFormat(const QVariantMap& map, int index);
    void mergeWithNewPrefs(const QString& path);
    void setNameFromServer(const QString& name);
    void setServer(const QString& host);

    // The legacy file, the ini file beside the program, and the fallback store's names.
    static QString legacyConfigPath();
    static QString iniConfigPath();
    static QString defaultConfigPath();
    static QString defaultLocalCachePrivateKeyPath();
    static QString defaultLocalCacheSymmetricKeyPath();

    // Members read directly by the rest of the daemon (see the lock above).
    QString pidFilePath;
    QString configPath;
    QString logFilePath;
    QString dataRootPath;
    QString clientName;
    QString statusPassword;
    HostSetting server{HostSetting::Server};
    quint16 primaryPort = 20015;
    quint16 monitorPort = 20010;
    quint16 kioskPort = 20020;
    bool vncManaged = true;
    bool vncPromptClient = true;
    qint32 debugLevel = 10;
    qint32 fileCheckInterval = 86400;
    qint32 tickleInterval = 120;
    qint64 freeSpaceMargin = 5368709120LL;
    qint32 setUsersFilesOwner = 1;
    std::atomic<bool> verifyRequested{false};
    std::atomic<bool> verifyOnlyRun{false};
    qint32 syncComputerName = 1;
    bool denyPersonalDataCollection = true;
    qint32 locationRefreshInterval = -1;
    HXIClient::EState deviceState = HXIClient::EState::Untracked;
    bool dravikRouting = false;
    HXIClient::EManagement_mode managementMode = HXIClient::EManagement_mode::Managed;
    quint32 connectorProbeAttempts = 3;
    qint64 connectorProbeAttemptDelay = 5000;
    quint32 softwareUpdateAttempts = 4;
    qint32 softwareUpdateAttemptDelay = 1200;
    qint32 upgradeRebootSoftDeadlineHours = 72;
    qint32 upgradeRebootForcedDeadlineHours = 96;
    std::array<Dravik, 5> dravikRelays;
    // The key files of the local cache cryptography, installed with the daemon. Read from the
    // file when present ("localCachePrivateKeyPath", "localCacheSymmetricKeyPath"); never
    // written back and not part of the remote forms.
    QString localCachePrivateKeyPath;
    QString localCacheSymmetricKeyPath;
    // Set when a logon found the administration port 20016 configured and went to the server
    // port 20015 instead: later reads keep 20015 while the file still says 20016 (the file is
    // the administrator's and is not rewritten with the replacement).
    bool adminPortReplaced = false;
    // Why the last read found no usable settings ("" after a read that succeeded): the file and
    // the reason, for the user who started the daemon.
    QString readError;
    // One line per key of the last read whose value had the wrong type and was replaced by its
    // default. The read logs them too; start-up logs the first read's once its logger runs.
    QStringList replacedKeys;
    // Verification runs the activation scripts again first; off, and no configuration key
    // turns it on.
    bool executeDuringVerify = false;
    bool shouldExecuteDuringVerify() const { return executeDuringVerify; }

Q_SIGNALS:
    void preferencesChanged(HX::PrefManager* preferences);

private:
    struct SettingsFile {
        QString path;
        bool ini = false;
    };
    void setConstructionValues();
    // Which file holds the settings (the legacy file moved into place first); nothing when it
    // cannot be had. Under the lock.
    std::optional<SettingsFile> settingsFile();
    ConfigFileWriter::Values valuesToWrite(const SettingsFile& file) const;

    // Where the values the file could not take before the process ended are kept.
    QString keptValuesPath() const;
    // The kept values when they were kept against the configuration file as it is now (else they
    // go: the file was changed since), and only from a file of the daemon's own (else it stays,
    // unread). Under the lock.
    std::unique_ptr<HxSettings> keptValues(const QString& configFile);

    ConfigFileWriter m_writer;
    bool m_toldFileBehind = false;
    bool m_keptRead = false; // the last read took the kept values first: they must reach the file
    bool m_keptApplied = false; // kept values were taken since the kept copy appeared
    bool m_toldKeptRead = false;
    QString m_toldKeptRefused; // why the kept copy was last refused, as said
};

} // namespace HX
