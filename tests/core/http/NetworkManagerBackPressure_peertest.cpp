// A download whose sink falls behind must not pile the rest of the resource up in memory: the
// transport stops reading from the server until the sink catches up.
#include "core/foundation/CRC32.h"
#include "core/http/NetworkManager.h"
#include "core/http/NetworkReplyWrapper.h"
#include "tests/support/CertFactory.h"
#include "tests/support/Peer.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/TestRoot.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

constexpr qint64 kResourceSize = qint64(128) << 20;
constexpr long kMemoryBoundKib = 48 * 1024;

// A pipe-like sink that keeps only a running CRC and stops taking data for two seconds at the
// start and again halfway, the way a full disk queue or a slow consumer would.
class StallingSink : public QIODevice {
public:
    StallingSink() { open(QIODevice::WriteOnly); }
    bool isSequential() const override { return true; }

    HX::CRC32 crc;
    std::atomic<qint64> received{0};
    std::atomic<int> stalls{0};

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        const qint64 before = received.load();
        if (before == 0 || (before < kResourceSize / 2 && before + length >= kResourceSize / 2)) {
            ++stalls;
            QThread::sleep(2);
        }
        crc.accumulateDataToCRC32(reinterpret_cast<const unsigned char*>(data), length);
        received += length;
        return length;
    }
};

class HttpBackPressure : public ::testing::Test {
protected:
    void SetUp() override
    {
        factory = std::make_unique<hxtest::CertFactory>(hxtest::tempPath("pki"));
        ca = factory->createCa("Test CA");
        hxtest::CertRequest request;
        request.commonName = "127.0.0.1";
        request.ipAddresses = {"127.0.0.1"};
        server = factory->issue(request);
        ASSERT_FALSE(server.isNull()) << factory->error().toStdString();

        QDir().mkpath(hxtest::tempPath("www/files"));
        resourcePath = hxtest::tempPath("www/files/large.bin");
        QFile file(resourcePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 written = 0; written < kResourceSize; written += block.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            ASSERT_EQ(file.write(block), block.size());
        }
        file.close();

        peer = std::make_unique<hxtest::Peer>(
            "nginx", QStringList{server.certificatePath, server.keyPath, hxtest::tempPath("www")});
        ASSERT_TRUE(peer->started()) << peer->error().toStdString();
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({ca.certificate()});
        QSslConfiguration::setDefaultConfiguration(tls);
    }

    // Computed by zlib, independently of our CRC code.
    quint32 expectedCrc() const
    {
        QByteArray out;
        const int code = hxtest::runProgram(
            "python3",
            {"-c", "import sys, zlib\n"
                   "crc = 0\n"
                   "with open(sys.argv[1], 'rb') as f:\n"
                   "    for block in iter(lambda: f.read(1 << 20), b''):\n"
                   "        crc = zlib.crc32(block, crc)\n"
                   "print(crc)\n",
             resourcePath},
            &out);
        EXPECT_EQ(code, 0);
        return out.trimmed().toUInt();
    }

    std::unique_ptr<hxtest::CertFactory> factory;
    hxtest::IssuedCertificate ca;
    hxtest::IssuedCertificate server;
    std::unique_ptr<hxtest::Peer> peer;
    QString resourcePath;
};

TEST_F(HttpBackPressure, StallingSinkKeepsMemoryBoundedAndGetsEveryByte)
{
    const quint32 expected = expectedCrc();
    auto sink = std::make_shared<StallingSink>();
    const QUrl url(QString("https://127.0.0.1:%1/files/large.bin").arg(peer->port()));

    const long before = hxtest::residentKib();
    ASSERT_GT(before, 0);
    ASSERT_TRUE(hxtest::resetPeakResident());
    const NetworkReply reply = NetworkManager::blockingGet(QNetworkRequest(url), sink);
    const long peak = hxtest::peakResidentKib();

    EXPECT_EQ(reply.status, 200) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.error, 0);
    EXPECT_EQ(sink->stalls.load(), 2);
    EXPECT_EQ(sink->received.load(), kResourceSize);
    EXPECT_TRUE(reply.body.isEmpty());
    EXPECT_EQ(sink->crc.crc, expected);
    EXPECT_LT(peak - before, kMemoryBoundKib) << "resident before " << before << " KiB, peak " << peak << " KiB";
}

// The body of an error answer is not written to the sink but kept for the record, so the
// limit must not hold such a reply up when it is longer than what the limit allows.
TEST_F(HttpBackPressure, ErrorBodyLongerThanTheReadLimitEndsUpInTheRecord)
{
    QByteArray errorBody(3 * NetworkPrivate::NetworkReplyWrapper::kReadBufferSize, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(errorBody.data()), errorBody.size() / 4);
    QFile file(hxtest::tempPath("www/files/error-body.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(errorBody), errorBody.size());
    file.close();

    auto sink = std::make_shared<StallingSink>();
    QNetworkRequest request(QUrl(QString("https://127.0.0.1:%1/gone").arg(peer->port())));
    request.setTransferTimeout(20000);
    const NetworkReply reply = NetworkManager::blockingGet(request, sink);

    EXPECT_EQ(reply.status, 410) << reply.errorMessage().toStdString();
    EXPECT_EQ(sink->received.load(), 0);
    EXPECT_EQ(reply.body.size(), errorBody.size());
    EXPECT_TRUE(reply.body == errorBody);
}

} // namespace
