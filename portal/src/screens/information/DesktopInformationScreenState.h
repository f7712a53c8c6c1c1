#pragma once
// The information screen's state: the device data fetched every 2 s, the organisation data
// fetched at start and at appList events until it came, the connection banner, and the texts
// of the tables and cards. A result that arrives after the screen was closed is dropped.
//
// Each fetch keeps its own failure: only a success of the same fetch clears it, so the device
// data of the next tick do not hide a failed organisation fetch (the screen would otherwise
// wait for organisation data that never come).

#include "portal/src/api/ServerApi.h"
#include "portal/src/models/DesktopInformationModel.h"
#include "portal/src/models/InformationScreenModel.h"
#include "portal/src/utils/Translate.h"

#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class DesktopInformationScreenState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    // What is wrong, when the daemon said why a fetch failed; empty for the general lines.
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    Q_PROPERTY(bool noConnectionShown READ noConnectionShown NOTIFY changed)
    Q_PROPERTY(QString noConnectionText READ noConnectionText NOTIFY changed)
    Q_PROPERTY(QVariantList deviceRows READ deviceRows NOTIFY changed)
    Q_PROPERTY(QVariantList serverRows READ serverRows NOTIFY changed)
    // {empty, note, nameLine, address, phone, email}; note says why there is none, when known
    Q_PROPERTY(QVariantMap company READ company NOTIFY changed)
    Q_PROPERTY(QStringList relayLines READ relayLines NOTIFY changed)
    Q_PROPERTY(QString versionLine READ versionLine NOTIFY changed)
    Q_PROPERTY(QString buildLine READ buildLine NOTIFY changed)
    Q_PROPERTY(QString privacyPolicyUrl READ privacyPolicyUrl CONSTANT)

public:
    static constexpr int kRefreshMs = 2000;
    // The daemon's answer to a web-service request while the server names no such service.
    static constexpr const char* kNoWebService = "The server names no portal web service";
    static inline const QString kPrivacyPolicyUrl = QStringLiteral("https://www.halvex.com/privacy-policy");

    // The portal's version and build identifier, when the package information is known.
    using VersionSource = std::function<void(std::function<void(QString version, QString build)>)>;

    DesktopInformationScreenState(ServerApi& api, const Translate& translate, VersionSource versions,
                                  QObject* parent = nullptr);
    ~DesktopInformationScreenState() override;

    bool loading() const;
    bool hasError() const { return m_deviceError || m_companyError; }
    QString failureText() const;
    bool noConnectionShown() const;
    QString noConnectionText() const;
    QVariantList deviceRows() const;
    QVariantList serverRows() const;
    QVariantMap company() const;
    QStringList relayLines() const;
    QString versionLine() const;
    QString buildLine() const;
    QString privacyPolicyUrl() const { return kPrivacyPolicyUrl; }

    const std::optional<DesktopInformationModel>& deviceModel() const { return m_device; }
    const std::optional<InformationScreenModel>& companyModel() const { return m_company; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void dispose();
    Q_INVOKABLE QString linkUri(const QString& type, const QString& value) const;
    void fetchInformation();
    void fetchCompanyInformation();

Q_SIGNALS:
    void changed();
    void redirectToHomeScreen();

private:
    // True when the outcome failed (and was handled); a failure that shows sets failed.
    template <typename T>
    bool handleFailure(const Outcome<T>& outcome, bool& failed, QString& reason);
    ConnectionStatus status() const;
    void queueUpdate();

    ServerApi& m_api;
    const Translate& m_translate;
    VersionSource m_versions;
    std::optional<DesktopInformationModel> m_device;
    std::optional<InformationScreenModel> m_company;
    bool m_deviceError = false;
    bool m_companyError = false;
    // The server names no web service for the portal: there is no organisation data to ask for.
    bool m_noWebService = false;
    // The daemon's reasons for the failed fetches, each cleared by its own success.
    QString m_deviceReason;
    QString m_companyReason;
    std::shared_ptr<CancelToken> m_cancelToken;
    std::optional<std::pair<QString, QString>> m_version;
    QTimer m_refresh;
    QMetaObject::Connection m_updateSubscription;
    QMetaObject::Connection m_connectionWatch;
    bool m_shown = false;
    bool m_updateQueued = false;
    bool m_companyQueued = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The verify button's state; a new button starts at notSent.
class VerifyButtonState : public QObject {
    Q_OBJECT
    Q_PROPERTY(int status READ status NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)

public:
    enum class VerificationStatus { notSent, pending, sentSuccess };

    VerifyButtonState(ServerApi& api, const Translate& translate, QObject* parent = nullptr);
    ~VerifyButtonState() override;

    int status() const { return int(m_status); }
    VerificationStatus verificationStatus() const { return m_status; }
    QString text() const;
    bool enabled() const { return m_status == VerificationStatus::notSent; }

    // Runs after checkConnection let the press through.
    Q_INVOKABLE void _onVerifyButtonPressed();

Q_SIGNALS:
    void changed();
    void redirectToHomeScreen();
    // type: "success" or "error".
    void snackBar(const QString& text, const QString& type);

private:
    ServerApi& m_api;
    const Translate& m_translate;
    VerificationStatus m_status = VerificationStatus::notSent;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
