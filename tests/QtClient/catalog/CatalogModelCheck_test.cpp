// The catalog's model check as far as it goes today: when a server exchange is due (the
// settable clock, tickleInterval), the logon's outcomes (a new or another user resets the
// catalog), and the logon, tickle and identities it sends in that order, answered by QA mocks.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerController.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/server/ServerRequestAbstractMock.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/ProcessFlags.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include "support/LogFile.h"
#include "support/TestRoot.h"
#include "support/CatalogTestAccess.h"

#include <QSignalSpy>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

constexpr quint32 code(const char (&text)[5])
{
    return (quint32(quint8(text[0])) << 24) | (quint32(quint8(text[1])) << 16) | (quint32(quint8(text[2])) << 8)
        | quint32(quint8(text[3]));
}

QByteArray framed(const google::protobuf::Message& message)
{
    const std::string body = message.SerializeAsString();
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), out.data());
    return out + QByteArray::fromStdString(body);
}

class Server : public HX::ServerRequestAbstractMock {
public:
    std::map<quint32, QByteArray> answers;
    QList<quint32> codes;
    bool matches(const Request& request) const override { return answers.count(request.first.requestCode) != 0; }
    QByteArray answer(const Request& request) override
    {
        codes << request.first.requestCode;
        return answers.at(request.first.requestCode);
    }

    static QByteArray tickle(bool locked, bool archived = false)
    {
        gpb_client::TickleResponse tickle;
        tickle.set_last_model_version(0);
        tickle.set_user_locked(locked);
        if (archived)
            tickle.set_user_archived(true);
        return framed(tickle);
    }
    // One exchange's answers with the model at 0, so the check ends after the identities: the
    // logon as `user` (none when not given), the tickle and the identities.
    void answerAnExchange(std::optional<quint64> user)
    {
        if (user) {
            gpb_client::LoginResponse logon;
            logon.set_last_user_id(*user);
            logon.set_user_allowed(true);
            logon.set_last_model_version(0);
            answers[code("F2BL")] = framed(logon);
        }
        answers[code("HXtk")] = tickle(false);
        QByteArray identities(56, '\0');
        qToBigEndian<quint32>(code("Kemu"), identities.data());
        qToBigEndian<quint32>(code("FSsi"), identities.data() + 4);
        answers[code("FSsi")] = identities;
    }
};

class ModelCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalog = HX::Catalog::instance();
        QMutexLocker lock(&HX::PrefManager::configLock());
        HX::HXSingleton<HX::PrefManager>::instance()->tickleInterval = 120;
        HX::HXSingleton<HX::PrefManager>::instance()->clientName = QStringLiteral("Lab Mac");
        HX::HXSingleton<HX::PrefManager>::instance()->syncComputerName = 0;
    }
    void TearDown() override { setUnitTestCurrentTime(0); }

    bool dueAt(long now)
    {
        setUnitTestCurrentTime(now);
        return catalog->shouldAttemptServerConnection();
    }

    HX::Catalog* catalog = nullptr;
};

TEST_F(ModelCheck, ExchangeIsDueEveryTenSecondsAfterStartThenOncePerTickleInterval)
{
    struct Row {
        const char* name;
        bool connected;
        std::int64_t lastTickle; // 0: none yet
        long now;
        bool due;
        const char* text;
    };
    const Row rows[] = {
        {"at start", false, 0, 1000, true, "Checking for new model version"},
        {"5 s after start", false, 0, 1005, false, "Check for new model in 5 seconds"},
        {"10 s after start", false, 0, 1010, true, "Checking for new model version"},
        {"11 s: the tick may land a second late", false, 0, 1011, true, "Checking for new model version"},
        {"12 s", false, 0, 1012, false, "Check for new model in 8 seconds"},
        {"35 s: ten-second tries are over", false, 0, 1035, false, "Check for new model in 85 seconds"},
        {"one interval after start", false, 0, 1120, true, "Checking for new model version"},
        {"connected, exactly one interval after the tickle", true, 2000, 2120, false, "Check for new model in 120 seconds"},
        {"connected, past the interval", true, 2000, 2121, true, "Checking for new model version"},
        {"disconnected, two intervals after the tickle", false, 2000, 2240, true, "Checking for new model version"},
        {"disconnected, between the tries", false, 2000, 2242, false, "Check for new model in 118 seconds"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CatalogTestAccess::startTime(*catalog) = 1000;
        CatalogTestAccess::connected(*catalog) = row.connected;
        CatalogTestAccess::lastTickleTime(*catalog) = row.lastTickle;
        EXPECT_EQ(dueAt(row.now), row.due);
        EXPECT_EQ(HX::StatusServer::instance()->getMoreDescriptiveStatusText(), QString::fromLatin1(row.text));
    }
}

TEST_F(ModelCheck, LogsOnTicklesAndSendsTheIdentitiesInThatOrder)
{
    Server server;
    server.answerAnExchange(42);

    // The model stays at 0 and no smart filter changes: the check ends after the identities.
    catalog->serverConnection()->restrictionsNeeded_ = false;
    CatalogTestAccess::startTime(*catalog) = 5000;
    setUnitTestCurrentTime(5000);
    catalog->checkForNewModel(false);
    EXPECT_EQ(server.codes, (QList<quint32>{code("F2BL"), code("HXtk"), code("FSsi")}));
    EXPECT_TRUE(catalog->isConnected());
    EXPECT_EQ(CatalogTestAccess::userID(*catalog), ucgid_t(42));
    EXPECT_EQ(CatalogTestAccess::lastTickleTime(*catalog), 5000);

    // Connected and not due: nothing is sent; forced: the tickle and identities again.
    setUnitTestCurrentTime(5002);
    catalog->checkForNewModel(false);
    EXPECT_EQ(server.codes.size(), 3);
    catalog->checkForNewModel(true);
    EXPECT_EQ(server.codes.mid(3), (QList<quint32>{code("HXtk"), code("FSsi")}));

    // Locked by the server: no identities, the catalog waits.
    server.answers[code("HXtk")] = Server::tickle(true);
    catalog->checkForNewModel(true);
    EXPECT_EQ(server.codes.mid(5), (QList<quint32>{code("HXtk")}));

    // A tickle that fails marks the catalog disconnected.
    server.answers.erase(code("HXtk"));
    catalog->checkForNewModel(true);
    EXPECT_FALSE(catalog->isConnected());
}

// The portals are shown a logon with the whole state the catalog holds then (the server link,
// the enrolment, the device), whether or not the check goes on to a pass; never the link's
// flag alone, which a portal takes as an offer of nothing on an enrolled device's server.
TEST_F(ModelCheck, TheLogonIsShownToThePortalsWithTheWholeState)
{
    Server server;
    server.answerAnExchange(42);
    catalog->serverConnection()->restrictionsNeeded_ = false;
    CatalogTestAccess::connected(*catalog) = false;
    CatalogTestAccess::userID(*catalog) = ucgid_t(42);
    KioskServerController* portal = catalog->kioskServer()->controller();
    portal->setCurrentControllerState(gpb_kiosk::ControllerState());
    QSignalSpy pushed(portal, &KioskServerController::stateChanged);
    setUnitTestCurrentTime(9000);
    catalog->checkForNewModel(true);
    ASSERT_TRUE(catalog->isConnected());
    ASSERT_GE(pushed.count(), 1);
    for (const QList<QVariant>& state : pushed) {
        const auto shown = state.at(0).value<gpb_kiosk::ControllerState>();
        if (!shown.connected())
            continue;
        EXPECT_TRUE(shown.enrolled());
        EXPECT_FALSE(shown.device_id().empty());
    }
    EXPECT_TRUE(portal->currentControllerState().connected());
}

// What the tickle's answer stops: an archived client disconnects, a locked one waits connected,
// and neither sends its identities or looks at manifests.
TEST_F(ModelCheck, AnArchivedOrLockedClientGoesNoFurtherThanTheTickle)
{
    const struct {
        const char* name;
        bool locked;
        bool archived;
        int archivedLines;   // "Client archived, doing nothing"
        int notAllowedLines; // "Client not allowed, doing nothing"
        bool connected;
        bool identities;
        int updatesFoundFalse;
    } rows[] = {
        {"archived", false, true, 1, 0, false, false, 0},
        {"archived and locked", true, true, 1, 0, false, false, 0},
        {"locked", true, false, 0, 1, true, false, 1},
        {"neither", false, false, 0, 0, true, true, 1},
    };
    int rowNumber = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Server server;
        server.answerAnExchange(42);
        server.answers[code("HXtk")] = Server::tickle(row.locked, row.archived);
        CatalogTestAccess::connected(*catalog) = false;
        CatalogTestAccess::userID(*catalog) = ucgid_t(42);
        catalog->serverConnection()->restrictionsNeeded_ = false;
        QSignalSpy updates(catalog, &HX::Catalog::updatesFound);
        hxtest::LogFile log(101, QStringLiteral("tickle%1.log").arg(++rowNumber));
        setUnitTestCurrentTime(7000 + rowNumber);
        catalog->checkForNewModel(true);

        EXPECT_EQ(catalog->isConnected(), row.connected);
        EXPECT_EQ(CatalogTestAccess::lastTickleTime(*catalog), 7000 + rowNumber) << "an answered tickle counts";
        EXPECT_EQ(server.codes.contains(code("FSsi")), row.identities);
        EXPECT_EQ(log.containing(QStringLiteral("DEBUG Client archived, doing nothing")).size(), row.archivedLines);
        EXPECT_EQ(log.containing(QStringLiteral("DEBUG Client not allowed, doing nothing")).size(), row.notAllowedLines);
        int falses = 0;
        for (const QList<QVariant>& emitted : updates)
            falses += emitted.at(0).toBool() ? 0 : 1;
        EXPECT_EQ(falses, row.updatesFoundFalse);
    }
}

// What the logon makes of the catalog, with the server link answering as the server does: a
// user id of 0 or no answer changes nothing, another user id than the catalog's resets it.
TEST_F(ModelCheck, LogonResetsTheCatalogForANewUserOnly)
{
    constexpr qint64 kNoAnswer = -1;
    const struct {
        const char* name;
        ucgid_t before; // the catalog's user id
        qint64 answer;  // the logon reply's user id
        bool reset;
        bool connected;
        ucgid_t after;
    } rows[] = {
        {"no answer", ucgid_t(42), kNoAnswer, false, false, ucgid_t(42)},
        {"answered without a user id", ucgid_t(42), 0, false, false, ucgid_t(42)},
        {"the same user", ucgid_t(42), 42, false, true, ucgid_t(42)},
        {"another user", ucgid_t(42), 77, true, true, ucgid_t(77)},
        {"the first user", ucgid_t(0), 42, true, true, ucgid_t(42)},
    };
    int rowNumber = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Server server;
        server.answerAnExchange(row.answer == kNoAnswer ? std::nullopt : std::optional<quint64>(quint64(row.answer)));

        CatalogTestAccess::connected(*catalog) = false;
        CatalogTestAccess::userID(*catalog) = row.before;
        catalog->serverConnection()->restrictionsNeeded_ = false;
        catalog->QAaddFilesetToInventory(
            900, QSharedPointer<HX::FilesetContainer>::create(nullptr, 900, 1, 90, "Held", "1.0", kFSActive, 0));
        QSignalSpy connected(catalog, &HX::Catalog::connected);
        hxtest::LogFile log(101, QStringLiteral("row%1.log").arg(++rowNumber));
        catalog->checkForNewModel(true);

        EXPECT_EQ(CatalogTestAccess::userID(*catalog), row.after);
        EXPECT_EQ(catalog->isConnected(), row.connected);
        EXPECT_EQ(CatalogTestAccess::inventory(*catalog).contains(900), !row.reset);
        EXPECT_EQ(log.containing(QStringLiteral("Forcing connected status")).size(), row.reset ? 1 : 0);
        int connectedTrue = 0;
        for (const QList<QVariant>& emitted : connected)
            connectedTrue += emitted.at(0).toBool() ? 1 : 0;
        EXPECT_EQ(connectedTrue, row.connected ? 1 : 0);
        // Only a logged-on catalog goes on to the tickle.
        EXPECT_EQ(server.codes.contains(code("HXtk")), row.connected);
        CatalogTestAccess::inventory(*catalog).clear();
    }
}

} // namespace
