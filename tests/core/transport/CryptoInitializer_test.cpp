// The digest and cipher handles shared by every thread.
#include "core/transport/CryptoInitializer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Eight threads race through the first initialization, and all must end up with the same two
// handles. Pointers are compared, since equal algorithms fetched twice would differ in address.
TEST(CryptoInitializer, HandlesAreFetchedOnceForAllThreads)
{
    // Sized beforehand: each thread writes only its own element, so no lock is needed, and join()
    // makes the results visible here.
    std::vector<const EVP_MD*> digests(8);
    std::vector<const EVP_CIPHER*> ciphers(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            CryptoInitializer::ensureInitialized();
            digests[i] = CryptoInitializer::instance().sha256();
            ciphers[i] = CryptoInitializer::instance().aes256();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(digests.front(), nullptr);
    ASSERT_NE(ciphers.front(), nullptr);
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(digests[i], digests.front());
        EXPECT_EQ(ciphers[i], ciphers.front());
    }
    EXPECT_TRUE(EVP_MD_is_a(digests.front(), "SHA256"));
    EXPECT_TRUE(EVP_CIPHER_is_a(ciphers.front(), "AES-256-GCM"));
}

} // namespace
