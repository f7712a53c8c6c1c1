#include "core/transport/DistrustedCaCertificates.h"

#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include <latch>
#include <thread>
#include <vector>

namespace {

QSslCertificate load(const char* name)
{
    const QList<QSslCertificate> certs =
        QSslCertificate::fromPath(hxtest::testDataPath(QStringLiteral("core/transport/testdata/") + name));
    EXPECT_EQ(certs.size(), 1) << name;
    return certs.value(0);
}

} // namespace

TEST(DistrustedCaCertificates, RemovesListedFingerprintsAndKeepsTheOrder)
{
    const QSslCertificate comodo = load("distrusted-comodo-aaa.pem");
    const QSslCertificate emsign = load("distrusted-emsign-ecc-g3.pem");
    const QSslCertificate isrg = load("trusted-isrg-root-x1.pem");
    const QSslCertificate digicert = load("trusted-digicert-global-g2.pem");
    ASSERT_EQ(comodo.digest(QCryptographicHash::Sha256).toHex().toUpper(),
              "D7A7A0FB5D7E2731D771E9484EBCDEF71D5F0C3E0A2948782BC83EE0EA699EF4");

    EXPECT_EQ(HX::withoutDistrustedCaCertificates({digicert, comodo, isrg, emsign, comodo}),
              (QList<QSslCertificate>{digicert, isrg}));
    EXPECT_EQ(HX::withoutDistrustedCaCertificates({isrg, digicert}), (QList<QSslCertificate>{isrg, digicert}));
    EXPECT_TRUE(HX::withoutDistrustedCaCertificates({comodo, emsign}).isEmpty());
    EXPECT_TRUE(HX::withoutDistrustedCaCertificates({}).isEmpty());
    // A null certificate has no matching digest and is passed on as it is.
    EXPECT_EQ(HX::withoutDistrustedCaCertificates({QSslCertificate()}).size(), 1);
}

TEST(DistrustedCaCertificates, ManyThreadsOnFirstUse)
{
    const QList<QSslCertificate> input = {load("trusted-isrg-root-x1.pem"), load("distrusted-comodo-aaa.pem")};
    std::latch start(8);
    std::vector<qsizetype> sizes(8, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            sizes[i] = HX::withoutDistrustedCaCertificates(input).size();
        });
    }
    for (auto& t : threads)
        t.join();
    for (qsizetype size : sizes)
        EXPECT_EQ(size, 1);
}
