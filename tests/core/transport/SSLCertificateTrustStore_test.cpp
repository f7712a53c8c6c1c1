// The trust-store folder feeds the process's default TLS configuration as files come and go;
// only files no other account could have placed or changed count.
#include "core/transport/SSLCertificateTrustStore.h"

#include "core/foundation/Logger.h"
#include "core/transport/DistrustedCaCertificates.h"
#include "support/CertFactory.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSslConfiguration>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace hxtest;

namespace {

// Reads the process-wide default afresh on each call, so it shows what a new TLS connection would
// inherit, not what the store says of itself, and it can be polled while files change.
bool defaultTrusts(const QSslCertificate& certificate)
{
    return QSslConfiguration::defaultConfiguration().caCertificates().contains(certificate);
}

// Puts a file into the folder in one step, as a finished file appears to a watcher.
void placeFile(const QString& folder, const QString& name, const QByteArray& content)
{
    // The file is written outside the watched folder and then renamed in, so the store cannot read
    // it half written. QFile::rename does not overwrite, so the name must still be free in the
    // folder.
    const QString staging = tempPath(QStringLiteral("staging-") + name);
    QFile file(staging);
    // A failed ASSERT in this helper ends the helper only; the calling test goes on and is marked
    // as failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    ASSERT_TRUE(QFile::rename(staging, QDir(folder).filePath(name)));
}

// Runs the event loop until the condition holds (bounded).
bool waitFor(QSignalSpy& spy, const std::function<bool()>& condition)
{
    // At most 50 rounds of 200 ms, about ten seconds. The condition is tested before each wait, so
    // one that already holds costs nothing, and the result of wait() is ignored because an update
    // may belong to an earlier file.
    for (int round = 0; round < 50 && !condition(); ++round)
        spy.wait(200);
    return condition();
}

// Two unrelated CAs, each with a working folder of its own, so a test can tell which of two files
// is trusted. The trust they end up in is the process's default configuration, not state of the
// fixture.
class SSLCertificateTrustStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(factory.createCa(QStringLiteral("HX Private Root")).isNull()) << qPrintable(factory.error());
        ASSERT_FALSE(other.createCa(QStringLiteral("HX Second Root")).isNull()) << qPrintable(other.error());
    }

    // Only the path is set here. The first test needs the folder to be absent; the others create
    // it before they build the store.
    QString folder = tempPath(QStringLiteral("data/trust_store"));
    CertFactory factory{tempPath(QStringLiteral("ca"))};
    CertFactory other{tempPath(QStringLiteral("ca2"))};
};

TEST_F(SSLCertificateTrustStoreTest, CreatesTheFolderAndTrustsOnlyItsCaCertificates)
{
    const QString logPath = tempPath(QStringLiteral("test.log"));
    // The log is opened before the store exists, because the line about the initialized path,
    // checked at the end, is written while the store is being built.
    dlog_init(logPath, DEBUG, false, "TEST");
    ASSERT_FALSE(QDir(folder).exists());
    SSLCertificateTrustStore store(nullptr, folder);
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(store.certificates().isEmpty());

    const IssuedCertificate leaf = factory.issue(QStringLiteral("server.example"));
    QSignalSpy spy(&store, &SSLCertificateTrustStore::updated);
    // The leaf goes in before the root, so it was already in the folder when the root became
    // trusted. Its absence from the default trust then means it was left out, not that it had yet
    // to arrive.
    placeFile(folder, QStringLiteral("leaf.pem"), leaf.certificatePem);
    placeFile(folder, QStringLiteral("root.pem"), factory.ca().certificatePem);
    ASSERT_TRUE(waitFor(spy, [&] { return defaultTrusts(factory.ca().certificate()); }));
    EXPECT_FALSE(defaultTrusts(leaf.certificate()));
    EXPECT_EQ(store.certificates(), QSet<QSslCertificate>{factory.ca().certificate()});
    ASSERT_GE(spy.count(), 1);
    // The signal carries the new configuration as its first argument. The last emission is the one
    // to look at, since the leaf's arrival may have caused an update of its own.
    EXPECT_TRUE(spy.last().first().value<QSslConfiguration>().caCertificates().contains(factory.ca().certificate()));

    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("SSLCertificateTrustStore initialized on path " + folder.toUtf8()));
    EXPECT_TRUE(text.contains("SSL trust store updated with 1 certificate(s)."));
}

TEST_F(SSLCertificateTrustStoreTest, AddingAndRemovingFilesChangesTheDefaultTrust)
{
    QDir().mkpath(folder);
    placeFile(folder, QStringLiteral("first.pem"), factory.ca().certificatePem);
    SSLCertificateTrustStore store(nullptr, folder);
    // No event loop has run yet, so this holds only if the constructor itself reads the folder and
    // sets the default configuration.
    EXPECT_TRUE(defaultTrusts(factory.ca().certificate()));
    EXPECT_FALSE(defaultTrusts(other.ca().certificate()));

    QSignalSpy spy(&store, &SSLCertificateTrustStore::updated);
    // The second CA comes in DER form, so both encodings have to be read from the same folder.
    placeFile(folder, QStringLiteral("second.der"), other.ca().certificateDer());
    ASSERT_TRUE(waitFor(spy, [&] { return defaultTrusts(other.ca().certificate()); }));
    // An update must add to the trust and keep what is still in the folder; replacing the set with
    // the newest file would fail here.
    EXPECT_TRUE(defaultTrusts(factory.ca().certificate()));

    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("first.pem"))));
    ASSERT_TRUE(waitFor(spy, [&] { return !defaultTrusts(factory.ca().certificate()); }));
    EXPECT_TRUE(defaultTrusts(other.ca().certificate()));
    // System CAs stay trusted throughout.
    const QList<QSslCertificate> trusted = QSslConfiguration::defaultConfiguration().caCertificates();
    // The distrusted roots are taken out of the expectation, because the store removes them from
    // the default configuration even when the system ships them.
    for (const QSslCertificate& certificate : HX::withoutDistrustedCaCertificates(QSslConfiguration::systemCaCertificates()))
        EXPECT_TRUE(trusted.contains(certificate)) << qPrintable(certificate.subjectDisplayName());
}

TEST_F(SSLCertificateTrustStoreTest, RemovingAFileDropsTheCaEvenWhenTheSystemTrustsIt)
{
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    if (system.isEmpty())
        GTEST_SKIP() << "no system CA certificates";
    // Filtered before one is picked: a distrusted root would be missing from the default trust
    // from the start, and the test could not see the removal of the file take effect.
    const QSslCertificate systemCa = HX::withoutDistrustedCaCertificates(system).first();
    QDir().mkpath(folder);
    placeFile(folder, QStringLiteral("system.pem"), systemCa.toPem());
    SSLCertificateTrustStore store(nullptr, folder);
    EXPECT_TRUE(defaultTrusts(systemCa));
    QSignalSpy spy(&store, &SSLCertificateTrustStore::updated);
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("system.pem"))));
    // The CA is still among the system's own, so the store has to take a removed file's
    // certificate out explicitly; rebuilding the list from the system CAs plus the folder would
    // leave it trusted.
    ASSERT_TRUE(waitFor(spy, [&] { return !defaultTrusts(systemCa); }));
}

TEST_F(SSLCertificateTrustStoreTest, DistrustedCertificatesNeverStay)
{
    // Two of the distrusted roots still ship in Debian's store.
    const QList<QSslCertificate> distrusted
        = QSslCertificate::fromPath(QStringLiteral("/etc/ssl/certs/Comodo_AAA_Services_root.pem"))
        + QSslCertificate::fromPath(QStringLiteral("/etc/ssl/certs/emSign_ECC_Root_CA_-_G3.pem"));
    // fromPath gives an empty list for a missing file, so one of the two roots is enough to run
    // the test.
    if (distrusted.isEmpty())
        GTEST_SKIP() << "the system store holds none of the distrusted roots";
    ASSERT_TRUE(HX::withoutDistrustedCaCertificates(distrusted).isEmpty());

    // The roots are put into the default configuration before the store is built, and one also
    // into the folder. The store therefore has to remove what is already there, besides not adding
    // it.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(configuration.caCertificates() + distrusted);
    QSslConfiguration::setDefaultConfiguration(configuration);
    QDir().mkpath(folder);
    placeFile(folder, QStringLiteral("distrusted.pem"), distrusted.first().toPem());
    SSLCertificateTrustStore store(nullptr, folder);
    const QList<QSslCertificate> trusted = QSslConfiguration::defaultConfiguration().caCertificates();
    for (const QSslCertificate& certificate : distrusted)
        EXPECT_FALSE(trusted.contains(certificate)) << qPrintable(certificate.subjectDisplayName());
    // The store's own set still reports the file it read; the filter applies to the default
    // configuration alone.
    EXPECT_TRUE(store.certificates().contains(distrusted.first()));
}

// Every file of the folder is trusted as a CA, so a file that another account placed, may
// change, or reaches through a folder or link of its own is refused, and said once while it
// lasts, however often the folder is read again.
TEST_F(SSLCertificateTrustStoreTest, ACaAnotherAccountCouldHavePlacedIsRefusedAndSaidOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing files to another account needs root";
    constexpr uid_t kNobody = 65534;
    const QString elsewhere = tempPath(QStringLiteral("elsewhere"));
    struct Case {
        const char* name;
        // Runs after both CA files are in a sound folder and before the store is built, so each
        // case differs from a trusted setup by this one change.
        std::function<void()> plant;
        QString reason; // in the refusal
    };
    const Case cases[] = {
        {"the folder is another account's",
         [&] { ASSERT_EQ(::chown(qPrintable(folder), kNobody, kNobody), 0); },
         QStringLiteral("\"%1\" belongs to another account").arg(folder)},
        {"the folder is writable by others",
         [&] { ASSERT_EQ(::chmod(qPrintable(folder), 0777), 0); },
         QStringLiteral("\"%1\" is writable by other accounts").arg(folder)},
        {"the file is another account's",
         [&] { ASSERT_EQ(::chown(qPrintable(folder + QStringLiteral("/root.pem")), kNobody, kNobody), 0); },
         QStringLiteral("\"%1/root.pem\" belongs to another account").arg(folder)},
        {"the file is writable by others",
         [&] { ASSERT_EQ(::chmod(qPrintable(folder + QStringLiteral("/root.pem")), 0666), 0); },
         QStringLiteral("\"%1/root.pem\" is writable by other accounts").arg(folder)},
        {"a link of root's leads into another account's folder",
         [&] {
             // The link in the trust folder belongs to root and so does the file behind it; only
             // the folder holding that file changes hands. The refusal must name that folder, not
             // the link.
             QDir().mkpath(elsewhere);
             ASSERT_TRUE(QFile::rename(folder + QStringLiteral("/root.pem"), elsewhere + QStringLiteral("/root.pem")));
             ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/root.pem"), folder + QStringLiteral("/root.pem")));
             ASSERT_EQ(::chown(qPrintable(elsewhere), kNobody, kNobody), 0);
         },
         QStringLiteral("\"%1\" belongs to another account").arg(elsewhere)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folders are made anew for each case, which also resets the owner and mode the
        // previous case changed. The chmod is needed because mkpath leaves the mode to the umask.
        QDir(folder).removeRecursively();
        QDir(elsewhere).removeRecursively();
        QDir().mkpath(folder);
        ASSERT_EQ(::chmod(qPrintable(folder), 0755), 0);
        placeFile(folder, QStringLiteral("root.pem"), factory.ca().certificatePem);
        placeFile(folder, QStringLiteral("second.pem"), other.ca().certificatePem);
        c.plant();
        LogFile log(DEBUG, QString::fromLatin1(c.name) + QStringLiteral(".log"));

        SSLCertificateTrustStore store(nullptr, folder);
        // With the constructor's own read this makes three reads of an unchanged folder, against
        // the single refusal expected below.
        store.update();
        store.update();
        EXPECT_FALSE(defaultTrusts(factory.ca().certificate()));
        EXPECT_FALSE(store.certificates().contains(factory.ca().certificate()));
        const QStringList refusals = log.containing(QStringLiteral("SSLCertificateTrustStore refuses"));
        ASSERT_EQ(refusals.size(), 1) << log.messages().join('\n').toStdString();
        EXPECT_TRUE(refusals.first().startsWith(QLatin1String("FATAL "))) << refusals.first().toStdString();
        EXPECT_TRUE(refusals.first().contains(c.reason)) << refusals.first().toStdString();
        // Only the refused file's certificate is left out when the folder itself is sound.
        const bool folderRefused = c.reason.contains(QLatin1String("\"") + folder + QLatin1String("\""));
        EXPECT_EQ(defaultTrusts(other.ca().certificate()), !folderRefused);
    }
}

// A CA that was trusted goes once its folder becomes another account's, and comes back, with
// the refusal said again if it recurs, once the folder is root's again.
TEST_F(SSLCertificateTrustStoreTest, TrustFollowsWhoOwnsTheFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing files to another account needs root";
    QDir().mkpath(folder);
    placeFile(folder, QStringLiteral("root.pem"), factory.ca().certificatePem);
    LogFile log(DEBUG);
    SSLCertificateTrustStore store(nullptr, folder);
    ASSERT_TRUE(defaultTrusts(factory.ca().certificate()));

    ASSERT_EQ(::chown(qPrintable(folder), 65534, 65534), 0);
    store.update();
    EXPECT_FALSE(defaultTrusts(factory.ca().certificate()));
    ASSERT_EQ(::chown(qPrintable(folder), 0, 0), 0);
    store.update();
    EXPECT_TRUE(defaultTrusts(factory.ca().certificate()));
    ASSERT_EQ(::chown(qPrintable(folder), 65534, 65534), 0);
    store.update();
    store.update();
    EXPECT_FALSE(defaultTrusts(factory.ca().certificate()));
    // Two refusals from three refused reads: one at the first chown, none for the sound read,
    // which ends that refusal, and one for the two updates after the second chown.
    EXPECT_EQ(log.containing(QStringLiteral("SSLCertificateTrustStore refuses")).size(), 2)
        << log.messages().join('\n').toStdString();
}

} // namespace
