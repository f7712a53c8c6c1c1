// ML-KEM-768 with signed ciphertexts, where the crypto library has it; clean failures where not.
#include "core/transport/MLKEM.h"

#include "core/transport/CertificateFunctions.h"
#include "core/transport/KeyGeneration.h"

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace {

bool mlKemAvailable()
{
    EVP_KEYMGMT* management = EVP_KEYMGMT_fetch(nullptr, "ML-KEM-768", nullptr);
    ERR_clear_error();
    EVP_KEYMGMT_free(management);
    return management != nullptr;
}

TEST(MLKEM, FailsCleanlyWithoutTheAlgorithm)
{
    if (mlKemAvailable())
        GTEST_SKIP() << "this OpenSSL has ML-KEM";
    EXPECT_EQ(MLKEM::generatePrivateKey(), nullptr);
    EXPECT_TRUE(MLKEM::publicDerBytes(nullptr).isEmpty());
    EXPECT_EQ(MLKEM::publicKey(nullptr), nullptr);
    try {
        MLKEM::generateAESAndCipheredSignedKey(nullptr, HX::generatePrivateECKey());
        FAIL() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_TRUE(QByteArray(error.what()).startsWith("ML-KEM encapsulation init failed: ")) << error.what();
    }
    EXPECT_EQ(ERR_peek_error(), 0u);
}

TEST(MLKEM, RoundTripGivesBothSidesTheSameSecret)
{
    if (!mlKemAvailable())
        GTEST_SKIP() << "ML-KEM-768 cannot be fetched from this OpenSSL";
    HX::ossl::EvpPkeyPtr receiver = MLKEM::generatePrivateKey();
    ASSERT_NE(receiver, nullptr);
    HX::ossl::EvpPkeyPtr receiverPublic = MLKEM::publicKey(receiver.get());
    ASSERT_NE(receiverPublic, nullptr);
    const QSslKey senderSigning = HX::generatePrivateECKey();
    const MLKEM::AESAndCipheredSignedKey sent
        = MLKEM::generateAESAndCipheredSignedKey(receiverPublic.get(), senderSigning);
    EXPECT_EQ(sent.aesKey.size(), 32);
    EXPECT_EQ(sent.cipheredKey.size(), 1088);
    const QByteArray received = MLKEM::decapsulateAESKey(receiver.get(), HX::publicKeyFromPrivateKey(senderSigning),
                                                         sent.cipheredKey, sent.signature);
    EXPECT_EQ(received, sent.aesKey);

    const QSslKey stranger = HX::generatePrivateECKey();
    try {
        MLKEM::decapsulateAESKey(receiver.get(), HX::publicKeyFromPrivateKey(stranger), sent.cipheredKey, sent.signature);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "ML-KEM failed to check signature of ciphered AES key");
    }
}

} // namespace
