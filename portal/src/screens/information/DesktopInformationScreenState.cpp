/*
 * Feeds the information screen between start() and dispose() and drives the verify button. A 2 s
 * timer asks for the version and the device data; organisation data are asked for at start and
 * again from queueUpdate(), which folds a burst of API signals into one pass. Failed answers go
 * through handleFailure(), good ones land in optionals that the getters turn into texts and rows,
 * and changed() tells the view to read them again. Callbacks handed to ServerApi test a weak
 * pointer to m_alive first, so an answer may come after the object is gone.
 */
#include "portal/src/screens/information/DesktopInformationScreenState.h"

#include "portal/src/api/ServerApiException.h"
#include "portal/src/screens/ConnectionCheck.h"
#include "portal/src/screens/information/InformationTable.h"
#include "portal/src/utils/ScreenText.h"
#include "portal/src/utils/UnexpectedFailure.h"

namespace {

const QString kPrefix = QStringLiteral("[Information Screen] ");
// ScreenText lists its texts as English, French, German, while m_translate.choose() in
// failureText() takes English, German, French: texts moved between the two must change places.
const ScreenText kVerify{"Verify Device", "Vérifier l'appareil", "Gerät überprüfen"};
const ScreenText kPending{"Verify Request Pending", "Demande de vérification en cours", "Überprüfungsanfrage ausstehend"};
const ScreenText kAccepted{"Verify Request Accepted", "Demande de vérification acceptée", "Überprüfungsanfrage akzeptiert"};
const ScreenText kSent{"Verification sent successfully", "La demande de vérification a été envoyée",
                       "Überprüfung erfolgreich gesendet"};
const ScreenText kFailed{"Verification Failed", "La vérification a échoué", "Überprüfung fehlgeschlagen"};
// These two labels end in a space because versionLine() and buildLine() append the value directly.
const ScreenText kAppVersion{"App Version: ", "Version de l'application: ", "App Version: "};
const ScreenText kBuild{"Build Number: ", "Révision: ", "Build Nummer: "};

} // namespace

DesktopInformationScreenState::DesktopInformationScreenState(ServerApi& api, const Translate& translate,
                                                             VersionSource versions, QObject* parent)
    : QObject(parent), m_api(api), m_translate(translate), m_versions(std::move(versions))
{
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        // Each tick gives up what is still open under the previous token before it asks again, so
        // device requests do not pile up when the daemon is slow. handleFailure() passes over
        // cancelled outcomes without showing an error.
        if (m_cancelToken)
            m_cancelToken->cancel();
        m_cancelToken = m_api.newCancelToken();
        fetchInformation();
    });
}

DesktopInformationScreenState::~DesktopInformationScreenState()
{
    // A screen destroyed without dispose() still stops its timer and cancels its request here;
    // after an earlier dispose() the call returns at once.
    dispose();
    *m_alive = false;
}

// A second call while the screen is shown does nothing, which keeps the signals from being
// connected twice. Only the organisation data are requested at once: the device data wait for the
// timer's first tick.
void DesktopInformationScreenState::start()
{
    if (m_shown)
        return;
    // Set before the fetch, whose callback drops every answer while m_shown is false.
    m_shown = true;
    fetchCompanyInformation();
    // Updates come in bursts and may be handled inside the client's own signal: the screen
    // answers a burst once, from the event loop.
    m_updateSubscription = connect(&m_api, &ServerApi::updated, this, [this](ServerUpdate update) {
        // The flag is only ever raised here, so an appList update followed by others in the same
        // burst still leads to a fetch.
        m_companyQueued = m_companyQueued || update == ServerUpdate::appList;
        queueUpdate();
    });
    m_connectionWatch = connect(&m_api, &ServerApi::accountMayActChanged, this, [this] {
        // A failure that came with the sign-out (the daemon's close at its refusal) was that
        // refusal, which the notice tells.
        if (!m_api.accountMayAct()) {
            m_deviceError = m_companyError = false;
            m_deviceReason.clear();
            m_companyReason.clear();
        }
        // Raised for both directions of the change: fetchCompanyInformation() returns by itself
        // while the account may not act.
        m_companyQueued = true;
        queueUpdate();
    });
    m_refresh.start();
}

// Collects updates into one pass of the event loop. Five updates in a row, one of them appList,
// start one timer, at most one organisation fetch and one changed().
void DesktopInformationScreenState::queueUpdate()
{
    if (m_updateQueued)
        return;
    m_updateQueued = true;
    std::weak_ptr<bool> alive = m_alive;
    QTimer::singleShot(0, this, [this, alive] {
        if (alive.expired())
            return;
        // Lowered before the work below, so that an update raised by that work queues a new pass
        // instead of being lost.
        m_updateQueued = false;
        if (!m_shown)
            return;
        // The exchange stands first so that the request is used up even when the organisation data
        // are already there.
        if (std::exchange(m_companyQueued, false) && !m_company)
            fetchCompanyInformation();
        Q_EMIT changed();   // the banner follows every update
    });
}

void DesktopInformationScreenState::dispose()
{
    if (!m_shown)
        return;
    // Goes false before the cancel below: a fetch callback that runs during it stops at its own
    // m_shown check.
    m_shown = false;
    m_refresh.stop();
    disconnect(m_updateSubscription);
    disconnect(m_connectionWatch);
    if (m_cancelToken)
        m_cancelToken->cancel();
}

namespace {

// The reason the daemon gave with a failed web-service request ("Request failed with: ...").
QString daemonReason(const std::exception_ptr& error)
{
    static const QString marker = QStringLiteral("Request failed with: ");
    try {
        std::rethrow_exception(error);
    } catch (const ServerApiException& e) {
        const QString text = e.message().value_or(QString());
        // "Request failed with: no route" gives "no route". A message without the marker gives an
        // empty reason, and the view then keeps to its general lines.
        return text.startsWith(marker) ? text.mid(marker.size()).trimmed() : QString();
    } catch (...) {
    }
    return QString();
}

// The daemon's answers while the server names no web service for the portal: its own, and the
// HTTP client's of daemons before it.
bool namesNoWebService(const QString& reason)
{
    // The first answer is compared whole; of the second only the ending counts, so any text may
    // stand before it.
    return reason == QLatin1String(DesktopInformationScreenState::kNoWebService)
           || reason.endsWith(QLatin1String("names no host"));
}

} // namespace

QString DesktopInformationScreenState::failureText() const
{
    // An organisation failure with a reason comes first, then the device failure's reason. If the
    // organisation fetch timed out (no reason) and the device fetch failed with "busy", the text
    // ends in "busy". A reason left over from an earlier failure does not show, because the error
    // flags decide.
    const QString& reason = m_companyError && !m_companyReason.isEmpty() ? m_companyReason
                            : m_deviceError                          ? m_deviceReason
                                                                     : m_companyReason;
    if (!hasError() || reason.isEmpty())
        return QString();
    return m_translate.choose(QStringLiteral("The server's web service did not answer: "),
                              QStringLiteral("Der Webdienst des Servers hat nicht geantwortet: "),
                              QStringLiteral("Le service web du serveur n'a pas répondu : "))
           + reason;
}

// Sorts a failed outcome by kind and returns true for every failure, so that callers go on to
// outcome.get() only after a success. The order matters: cancelled, locked and missing outcomes
// are settled before the general branch, and therefore never set failed. The data fetched earlier
// are left in place in all cases.
template <typename T>
bool DesktopInformationScreenState::handleFailure(const Outcome<T>& outcome, bool& failed, QString& reason)
{
    if (outcome.ok())
        return false;
    if (outcome.template failedWith<ServerApiCancelledException>())
        return true;
    if (outcome.template failedWith<ServerApiDeviceLockedException>()
        || outcome.template failedWith<ServerApiDeviceMissingException>()) {
        Q_EMIT redirectToHomeScreen();
        return true;
    }
    if (outcome.template failedWith<ServerApiException>() || outcome.template failedWith<ServerApiNotFoundException>()) {
        // Refused (or left unanswered) because the account signed out: nothing failed to
        // load. The notice says why, and the last data stay under it.
        if (!m_api.accountMayAct())
            return true;
        failed = true;
        // A timeout means that no answer came, so there is no daemon reason to quote.
        reason = outcome.template failedWith<ServerApiTimeoutException>() ? QString() : daemonReason(outcome.error());
        Q_EMIT changed();
        return true;
    }
    logUnexpectedFailure(kPrefix, QStringLiteral("Failed to fetch the device information"), outcome.error());
    return true;
}

void DesktopInformationScreenState::fetchInformation()
{
    std::weak_ptr<bool> alive = m_alive;
    // The daemon would refuse the request: the screen keeps what it has.
    const bool ask = m_api.accountMayAct();
    // The version does not come from the daemon, so it is asked for even while the account may not
    // act.
    if (m_versions) {
        m_versions([this, alive](QString version, QString build) {
            if (alive.expired() || !m_shown)
                return;
            m_version = std::make_pair(std::move(version), std::move(build));
            Q_EMIT changed();
        });
    }
    if (!ask)
        return;
    m_api.getDesktopGeneralInformation(m_cancelToken, [this, alive](const Outcome<DesktopInformationModel>& outcome) {
        if (alive.expired() || !m_shown || handleFailure(outcome, m_deviceError, m_deviceReason))
            return;
        // The error flag falls with the new data and before changed(), so the view never reads
        // fresh data beside the old error.
        m_device = outcome.get();
        m_deviceError = false;
        Q_EMIT changed();
    });
}

// Runs at start and from queueUpdate(), which calls it only while m_company is unset. One stored
// answer, even an empty model, thus ends the requests.
void DesktopInformationScreenState::fetchCompanyInformation()
{
    if (!m_api.accountMayAct())
        return;
    std::weak_ptr<bool> alive = m_alive;
    m_api.getGeneralInformation(m_cancelToken, [this, alive](const Outcome<InformationScreenModel>& outcome) {
        if (alive.expired() || !m_shown)
            return;
        // A server that names no web service for the portal has no organisation data to give:
        // the card says there is none; nothing failed and nothing is asked again.
        if (!outcome.ok() && namesNoWebService(daemonReason(outcome.error()))) {
            // Storing an empty model instead of leaving m_company unset is what ends loading() and
            // keeps queueUpdate() from asking again. This case has to be tested before
            // handleFailure(), which would show it as an error.
            m_company = InformationScreenModel{};
            m_noWebService = true;
            m_companyError = false;
            m_companyReason.clear();
            Q_EMIT changed();
            return;
        }
        if (handleFailure(outcome, m_companyError, m_companyReason))
            return;
        m_company = outcome.get();
        m_noWebService = false;
        m_companyError = false;
        Q_EMIT changed();
    });
}

ConnectionStatus DesktopInformationScreenState::status() const
{
    return m_api.connectionStatus();
}

bool DesktopInformationScreenState::loading() const
{
    // While the daemon refuses this account nothing is on its way: what is known is shown.
    if (!m_api.accountMayAct())
        return false;
    // Organisation data are waited for only while connected, device data in either case. With
    // device data but no organisation data, the screen loads when connected and shows what it has
    // when not.
    return (status() == ConnectionStatus::connected && !m_company) || !m_device;
}

bool DesktopInformationScreenState::noConnectionShown() const
{
    const auto& state = m_api.controllerState();
    // Without a controller state only the connection counts; with one, anything but enrolled ==
    // true brings up the banner, even on a working connection.
    return status() != ConnectionStatus::connected || (state && state->enrolled != true);
}

QString DesktopInformationScreenState::noConnectionText() const
{
    const auto& state = m_api.controllerState();
    // A client that is not enrolled is reported as not connected, whatever the link itself says.
    const ConnectionStatus shown = state && state->enrolled != true ? ConnectionStatus::notConnected : status();
    return ConnectionCheck::bannerMessage(shown, m_translate);
}

QVariantList DesktopInformationScreenState::deviceRows() const
{
    return InformationTable::rowsForView(InformationTable::_getDeviceSectionData(m_device, m_translate));
}

QVariantList DesktopInformationScreenState::serverRows() const
{
    // The live connection status is passed beside the model, since m_device may date from before
    // the connection was lost.
    return InformationTable::rowsForView(InformationTable::_getServerSectionData(m_device, status(), m_translate));
}

QVariantMap DesktopInformationScreenState::company() const
{
    // Before the first answer an empty model stands in, so the view always finds all six keys,
    // with "empty" telling whether there is something to show.
    const InformationScreenModel model = m_company.value_or(InformationScreenModel{});
    static const ScreenText noService{
        "The management server offers no web service for this portal, so there is no company information to show.",
        "Le serveur de gestion n'offre aucun service web à ce portail : aucune information sur l'organisme à afficher.",
        "Der Verwaltungsserver bietet diesem Portal keinen Webdienst an, daher gibt es keine Firmeninformation."};
    return {{"empty", model.isEmpty()},
            {"note", m_noWebService ? noService.in(m_translate) : QString()},
            {"nameLine", InformationTable::companyNameLine(model)},
            {"address", model.organizationAddress},
            {"phone", model.organizationPhone},
            {"email", model.organizationEmail}};
}

QStringList DesktopInformationScreenState::relayLines() const
{
    return m_device ? InformationTable::relayLines(m_device->relays) : QStringList();
}

QString DesktopInformationScreenState::versionLine() const
{
    // Until the version source has answered, the line is the label alone.
    return kAppVersion.in(m_translate) + (m_version ? m_version->first : QString());
}

QString DesktopInformationScreenState::buildLine() const
{
    return kBuild.in(m_translate) + (m_version ? m_version->second : QString());
}

QString DesktopInformationScreenState::linkUri(const QString& type, const QString& value) const
{
    // Every type other than "tel" becomes a mail link.
    return InformationTable::linkUri(type == QLatin1String("tel") ? LinkType::tel : LinkType::mail, value);
}

VerifyButtonState::VerifyButtonState(ServerApi& api, const Translate& translate, QObject* parent)
    : QObject(parent), m_api(api), m_translate(translate)
{
}

VerifyButtonState::~VerifyButtonState()
{
    *m_alive = false;
}

QString VerifyButtonState::text() const
{
    switch (m_status) {
    case VerificationStatus::notSent:
        return kVerify.in(m_translate);
    case VerificationStatus::pending:
        return kPending.in(m_translate);
    case VerificationStatus::sentSuccess:
        break;
    }
    // sentSuccess leaves the switch to end here, so the function returns a text on every path.
    return kAccepted.in(m_translate);
}

// Moves the button from notSent through pending to sentSuccess, or back to notSent after a
// ServerApiException so that the user can try again.
void VerifyButtonState::_onVerifyButtonPressed()
{
    if (m_status != VerificationStatus::notSent)
        return;
    // Set before the request goes out: the check above then turns away a second press while the
    // first is unanswered.
    m_status = VerificationStatus::pending;
    Q_EMIT changed();
    std::weak_ptr<bool> alive = m_alive;
    m_api.verifyDevice([this, alive](const Outcome<NoValue>& outcome) {
        if (alive.expired())
            return;
        if (outcome.ok()) {
            m_status = VerificationStatus::sentSuccess;
            Q_EMIT changed();
            Q_EMIT snackBar(kSent.in(m_translate), QStringLiteral("success"));
            return;
        }
        // Tested before the general exception, so a locked or missing device leads to the home
        // screen without a failure message.
        if (outcome.failedWith<ServerApiDeviceLockedException>() || outcome.failedWith<ServerApiDeviceMissingException>()) {
            Q_EMIT redirectToHomeScreen();
            return;
        }
        if (outcome.failedWith<ServerApiException>()) {
            // The status is reset before the message appears, so the button can already be pressed
            // again when the user reads it.
            m_status = VerificationStatus::notSent;
            Q_EMIT changed();
            Q_EMIT snackBar(kFailed.in(m_translate), QStringLiteral("error"));
            return;
        }
        logUnexpectedFailure(kPrefix, QStringLiteral("Verification"), outcome.error());
    });
}
