#include "core/startup/Startup.h"

#include "admin/HashTaggedJsonQuery.h"
#include "core/foundation/FilesetStatusValue.h"
#include "core/foundation/KDByteSize.h"
#include "core/foundation/KDHertz.h"
#include "core/foundation/Logger.h"
#include "core/foundation/RebootOption.h"
#include "core/foundation/TimespanField.h"
#include "core/foundation/ucgid_t.h"
#include "core/messaging/Message.h"
#include "core/transport/DistrustedCaCertificates.h"
#include "halvex/hx_gpb/HXInventoryMessages.pb.h"

#include "support/QtPrinters.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkProxyFactory>
#include <QSet>
#include <QSslConfiguration>

#include <functional>
#include <unordered_set>

namespace {

QSslCertificate load(const char* name)
{
    return QSslCertificate::fromPath(hxtest::testDataPath(QStringLiteral("core/transport/testdata/") + name)).value(0);
}

QSet<QByteArray> fingerprints(const QList<QSslCertificate>& certs)
{
    QSet<QByteArray> result;
    for (const QSslCertificate& c : certs)
        result.insert(c.digest(QCryptographicHash::Sha256));
    return result;
}

const QSet<QByteArray> kDistrusted = {
    QByteArray::fromHex("D7A7A0FB5D7E2731D771E9484EBCDEF71D5F0C3E0A2948782BC83EE0EA699EF4"),
    QByteArray::fromHex("86A1ECBA089C4A8D3BBE2734C612BA341D813E043CF9E8A862CD5C57A36BBE6B"),
    QByteArray::fromHex("7DD78D5F4F13459A83DFF9ABBBA62EDBAF6F2D102BF257FD712F4D9F2746ED8D"),
    QByteArray::fromHex("F2EDAAFF3D9B701FB4D14C9F285F8C0BAD90FC3BCC1FA07D47F4718EDABA34A5"),
};

} // namespace

TEST(Startup, RegistersTheMetaTypesAndConverters)
{
    initMetaTypesAndNetworkLayer(false, QSslSocket::AutoVerifyPeer);

    EXPECT_EQ(QMetaType::fromName("ucgid_t"), QMetaType::fromType<ucgid_t>());
    EXPECT_EQ(QMetaType::fromName("Action"), QMetaType::fromType<std::function<void()>>());
    EXPECT_EQ(QMetaType::fromName("msg::Subject"), QMetaType::fromType<QByteArray>());
    EXPECT_EQ(QMetaType::fromName("msg::Message"), QMetaType::fromType<msg::Message>());
    EXPECT_EQ(QMetaType::fromName("HashTaggedJsonQuery"), QMetaType::fromType<HashTaggedJsonQuery>());
    EXPECT_EQ(QMetaType::fromName("FilesetStatusValue"), QMetaType::fromType<FilesetStatusValue>());
    EXPECT_EQ(QMetaType::fromName("RebootOption"), QMetaType::fromType<RebootOption>());
    EXPECT_TRUE(QMetaType::fromType<std::unordered_set<HashTaggedJsonQuery>>().isRegistered());
    EXPECT_TRUE(QMetaType::fromType<QList<ucgid_t>>().isRegistered());

    const QVariant ids = QVariant::fromValue(QList<ucgid_t>{ucgid_t(0), ucgid_t(8589934593ull)});
    ASSERT_TRUE(ids.canConvert<QVariantList>());
    const QVariantList asList = ids.value<QVariantList>();
    ASSERT_EQ(asList.size(), 2);
    EXPECT_FALSE(asList[0].isValid());
    EXPECT_EQ(asList[1], QVariant(qulonglong(8589934593ull)));

    EXPECT_EQ(QVariant::fromValue(KDByteSize(1024)).toString(), "1 kB");
    EXPECT_EQ(QVariant::fromValue(KDHertz(999)).toString(), "999 Hz");
    EXPECT_EQ(QVariant::fromValue(TimespanField(3725)).toString(), "1 hours 2 minutes");
    EXPECT_EQ(QVariant::fromValue(KDByteSize(5)), QVariant::fromValue(KDByteSize(5)));
    EXPECT_NE(QVariant::fromValue(KDByteSize(5)), QVariant::fromValue(KDByteSize(6)));
    EXPECT_EQ(QVariant::compare(QVariant::fromValue(TimespanField(1)), QVariant::fromValue(TimespanField(2))),
              QPartialOrdering::Less);

    // A second run registers nothing twice and changes nothing.
    initMetaTypesAndNetworkLayer(false, QSslSocket::AutoVerifyPeer);
    EXPECT_EQ(QVariant::fromValue(KDByteSize(1024)).toString(), "1 kB");
}

TEST(Startup, DefaultTlsConfiguration)
{
    initMetaTypesAndNetworkLayer(false, QSslSocket::VerifyNone);
    const QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    EXPECT_EQ(config.peerVerifyMode(), QSslSocket::VerifyNone);
    EXPECT_TRUE(config.testSslOption(QSsl::SslOptionDisableEmptyFragments));
    EXPECT_TRUE(config.testSslOption(QSsl::SslOptionDisableCompression));
    EXPECT_FALSE(QNetworkProxyFactory::usesSystemConfiguration());

    // The system roots were seen by the filter: what is left is the system list without the
    // distrusted ones, and a fresh socket starts from it.
    const QSet<QByteArray> system = fingerprints(QSslConfiguration::systemCaCertificates());
    ASSERT_FALSE(system.isEmpty());
    if (system.intersects(kDistrusted)) {
        EXPECT_EQ(fingerprints(config.caCertificates()), system - kDistrusted);
        QSslSocket socket;
        EXPECT_EQ(fingerprints(socket.sslConfiguration().caCertificates()), system - kDistrusted);
    }
}

TEST(Startup, CaListWithoutDistrustedCertificatesIsLeftAlone)
{
    const QList<QSslCertificate> own = {load("trusted-digicert-global-g2.pem"), load("trusted-isrg-root-x1.pem")};
    QSslConfiguration start = QSslConfiguration::defaultConfiguration();
    start.setCaCertificates(own);
    QSslConfiguration::setDefaultConfiguration(start);

    initMetaTypesAndNetworkLayer(false, QSslSocket::AutoVerifyPeer);
    EXPECT_EQ(QSslConfiguration::defaultConfiguration().caCertificates(), own);
}

TEST(Startup, CaListWithADistrustedCertificateIsFiltered)
{
    const QSslCertificate isrg = load("trusted-isrg-root-x1.pem");
    QSslConfiguration start = QSslConfiguration::defaultConfiguration();
    start.setCaCertificates({load("distrusted-emsign-ecc-g3.pem"), isrg, load("distrusted-comodo-aaa.pem")});
    QSslConfiguration::setDefaultConfiguration(start);

    initMetaTypesAndNetworkLayer(false, QSslSocket::AutoVerifyPeer);
    EXPECT_EQ(QSslConfiguration::defaultConfiguration().caCertificates(), QList<QSslCertificate>{isrg});
    EXPECT_EQ(QSslConfiguration::defaultConfiguration().peerVerifyMode(), QSslSocket::AutoVerifyPeer);
}

TEST(Startup, InstallsTheLoggerMessageHandlerWhenAsked)
{
    const QString path = hxtest::tempPath("hxcld.log");
    dlog_init(path, 99, false, "CLIENT");
    initMetaTypesAndNetworkLayer(true, QSslSocket::AutoVerifyPeer);
    qWarning("from Qt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("|WARN|CLIENT|Qt: from Qt\n"));
    qInstallMessageHandler(nullptr);
}
