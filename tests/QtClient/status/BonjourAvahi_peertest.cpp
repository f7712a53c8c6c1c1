// DNS-SD over Avahi's own client library, against a fake avahi-daemon (tests/peers/fake-avahi.py)
// on a private bus that stands in for the system bus: the announcement with the name the system
// chose (also after a collision), its withdrawal, a resolution, and no daemon at all.
#include "QtClient/status/BonjourServiceRegister.h"
#include "QtClient/status/BonjourServiceResolver.h"

#include "support/QtPrinters.h"
#include "support/TestRoot.h"

#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class FakeAvahi : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString socket = hxtest::tempPath(QStringLiteral("system_bus_socket"));
        m_bus.start(QStringLiteral("/usr/bin/dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                     QStringLiteral("--address=unix:path=") + socket, QStringLiteral("--print-address=1")});
        ASSERT_TRUE(m_bus.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_bus.canReadLine(); }, 10000)) << "the bus prints its address";
        m_address = QString::fromUtf8(m_bus.readLine().trimmed());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());
    }
    void TearDown() override
    {
        for (QProcess* process : {&m_avahi, &m_bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    void startAvahi(const QStringList& options = {})
    {
        m_avahi.start(QStringLiteral(HX_PYTHON3),
                      QStringList{QStringLiteral(HX_PEERS_DIR "/fake-avahi.py"), m_address} + options);
        ASSERT_TRUE(m_avahi.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_avahi.canReadLine(); }, 20000))
            << m_avahi.readAllStandardError().toStdString();
        ASSERT_EQ(m_avahi.readLine().trimmed(), "ready");
    }
    // The calls the fake received so far, by name, with their arguments.
    QList<QJsonObject> calls()
    {
        while (m_avahi.canReadLine())
            m_seen.append(QJsonDocument::fromJson(m_avahi.readLine()).object());
        return m_seen;
    }
    QStringList callNames()
    {
        QStringList names;
        for (const QJsonObject& call : calls())
            names << call.value("call").toString();
        return names;
    }

    QProcess m_bus, m_avahi;
    QString m_address;
    QList<QJsonObject> m_seen;
};

TEST_F(FakeAvahi, TheAnnouncementCarriesNameTypeAndPortAndIsWithdrawnWithTheObject)
{
    startAvahi();
    {
        HX::BonjourServiceRegister reg;
        reg.registerService(QStringLiteral("lab-mac-07"), QStringLiteral("_hxcld._tcp"), 20010);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !reg.registeredRecord().serviceName.isEmpty(); }, 10000))
            << callNames().join(',').toStdString();
        EXPECT_EQ(reg.registeredRecord(), (HX::BonjourRecord{"lab-mac-07", "_hxcld._tcp", "local."}));
        const QList<QJsonObject> seen = calls();
        QJsonObject added;
        for (const QJsonObject& call : seen)
            if (call.value("call") == "AddService")
                added = call;
        EXPECT_EQ(added.value("name").toString(), "lab-mac-07");
        EXPECT_EQ(added.value("type").toString(), "_hxcld._tcp");
        EXPECT_EQ(added.value("domain").toString(), "") << "the default domains";
        EXPECT_EQ(added.value("port").toInt(), 20010);
        EXPECT_TRUE(callNames().contains("Commit"));
        EXPECT_FALSE(callNames().contains("Free"));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return callNames().contains("Free"); }, 10000))
        << callNames().join(',').toStdString();
}

TEST_F(FakeAvahi, TheSystemChoosesTheNameWhenNoneOrATakenOneIsAsked)
{
    const struct {
        const char* name;
        QString asked;
        QStringList options;
        QString registered;
    } cases[] = {
        {"no name: the host's", QString(), {"--host-name", "lab-host"}, "lab-host"},
        {"taken: the next free one", "lab-mac-07", {"--taken", "lab-mac-07"}, "lab-mac-07 #2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_seen.clear();
        startAvahi(c.options);
        HX::BonjourServiceRegister reg;
        reg.registerService(c.asked, QStringLiteral("_hxcld._tcp"), 20010);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !reg.registeredRecord().serviceName.isEmpty(); }, 10000))
            << callNames().join(',').toStdString();
        EXPECT_EQ(reg.registeredRecord().serviceName, c.registered);
        m_avahi.kill();
        m_avahi.waitForFinished(5000);
    }
}

TEST_F(FakeAvahi, AnAnnouncedServiceResolvesToItsHostAndPort)
{
    startAvahi({"--host-name", "localhost"});
    HX::BonjourServiceRegister reg;
    reg.registerService(QStringLiteral("lab-mac-07"), QStringLiteral("_hxcld._tcp"), 20010);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reg.registeredRecord().serviceName.isEmpty(); }, 10000));

    HX::BonjourServiceResolver resolver;
    QSignalSpy resolved(&resolver, &HX::BonjourServiceResolver::bonjourRecordResolved);
    QSignalSpy txt(&resolver, &HX::BonjourServiceResolver::bonjourTXTRecordResolved);
    QSignalSpy errors(&resolver, &HX::BonjourServiceResolver::error);
    resolver.resolveBonjourRecord(reg.registeredRecord());
    ASSERT_TRUE(QTest::qWaitFor([&] { return resolved.count() == 1 || errors.count() > 0; }, 10000))
        << callNames().join(',').toStdString();
    ASSERT_EQ(errors.count(), 0) << errors.first().at(0).toInt();
    EXPECT_EQ(resolved.first().at(1).toInt(), 20010);
    EXPECT_FALSE(resolved.first().at(0).value<QHostInfo>().addresses().isEmpty());
    ASSERT_EQ(txt.count(), 1);
    EXPECT_EQ(txt.first().at(0).toInt(), 13) << "the TXT record in DNS-SD's wire form: a length byte, \"path=/status\"";

    // A name nobody announced ends in an error, and the resolution with it.
    HX::BonjourServiceResolver other;
    QSignalSpy failed(&other, &HX::BonjourServiceResolver::error);
    other.resolveBonjourRecord(HX::BonjourRecord{"nobody", "_hxcld._tcp", ""});
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_NE(failed.first().at(0).toInt(), 0);
}

TEST_F(FakeAvahi, WithoutADaemonTheAnnouncementFailsQuietly)
{
    // The bus runs, nobody owns Avahi's name: as on a machine without avahi-daemon.
    HX::BonjourServiceRegister reg;
    reg.registerService(QStringLiteral("lab-mac-07"), QStringLiteral("_hxcld._tcp"), 20010);
    EXPECT_FALSE(QTest::qWaitFor([&] { return !reg.registeredRecord().serviceName.isEmpty(); }, 500));
}

TEST_F(FakeAvahi, WithoutASystemBusTheAnnouncementFailsQuietly)
{
    // The bus library reads the address once, at its first connection: this one comes first.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + hxtest::tempPath(QStringLiteral("no-bus")).toUtf8());
    HX::BonjourServiceRegister reg;
    reg.registerService(QStringLiteral("lab-mac-07"), QStringLiteral("_hxcld._tcp"), 20010);
    EXPECT_FALSE(QTest::qWaitFor([&] { return !reg.registeredRecord().serviceName.isEmpty(); }, 500));
}

} // namespace
