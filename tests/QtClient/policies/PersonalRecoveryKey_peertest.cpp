// The escrowed FileVault recovery key: fetched from a scripted management web service, kept in
// "prk.ini" only as ciphertext that openssl reads back with the installed key file, turned
// into the password list for fdesetup, and the older RSA form and damaged stores.
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/policies/PersonalRecoveryKeyManager.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/PListDocument.h"
#include "core/http/DjangoService.h"
#include "support/CertFactory.h"
#include "support/LogFile.h"
#include "support/RecordingHttpsServer.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kFingerprint = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
const QByteArray kKeyPath = "/apple/filevault2/personal_recovery_key/0123456789abcdef0123456789abcdef01234567";
const QByteArray kRecoveryKey = "QWER-TYUI-OPAS-DFGH-JKLZ-XCVB";

// One pair of cache keys for the whole process: the cryptography singletons load theirs once.
const QString& processKeys()
{
    static QTemporaryDir folder;
    static const bool made = [] {
        return hxtest::runProgram(QStringLiteral(HX_TEST_SOURCE_DIR "/../scripts/make-local-cache-keys"),
                                  {folder.path()}) == 0;
    }();
    static const QString path = made ? folder.path() : QString();
    return path;
}

class RecoveryKeyEscrow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(processKeys().isEmpty());
        HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
        aesPath = prefs->localCacheSymmetricKeyPath;
        rsaPath = prefs->localCachePrivateKeyPath;
        for (const auto& [name, to] : {std::pair{QStringLiteral("hxcld_symmetrickey.aes"), aesPath},
                                       std::pair{QStringLiteral("hxcld_privatekey.der"), rsaPath}}) {
            QDir().mkpath(QFileInfo(to).absolutePath());
            QFile::remove(to);
            ASSERT_TRUE(QFile::copy(processKeys() + "/" + name, to)) << to.toStdString();
        }
        storePath = HX::PathTool::getPersonalRecoveryKeyPath();
        QDir().mkpath(QFileInfo(storePath).absolutePath());

        HX::HXSingleton<HX::ClientFingerprint>::instance()->setStoredFingerprint(kFingerprint);
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        server.trustInDefaultConfiguration();
        HX::DjangoService* service = HX::HXSingleton<HX::DjangoService>::instance();
        service->setHost(QStringLiteral("localhost"));
        service->setPort(server.port());
        service->setSharedSecret(QStringLiteral("fleet-secret"));
    }

    void TearDown() override { HX::HXSingleton<HX::DjangoService>::instance()->setSharedSecret(QString()); }

    void answer(int status, const QByteArray& body)
    {
        server.clearAnswers();
        server.addAnswer(hxtest::ScriptedAnswer::json("GET", kKeyPath, status, body));
    }

    // Fetches and runs the event loop until the reply has been handled (bounded).
    void fetch(PersonalRecoveryKeyManager& manager)
    {
        const qsizetype before = server.requests().size();
        const QByteArray stored = hxtest::fileContents(storePath);
        manager.fetchPersonalRecoveryKey();
        ASSERT_TRUE(server.waitForRequests(int(before) + 1));
        // The completion runs queued on this thread once the exchange is done.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 1500) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (hxtest::fileContents(storePath) != stored)
                break;
        }
    }

    // openssl's reading of the stored value with the installed key file.
    QByteArray opensslDecrypt(const QByteArray& cipher)
    {
        const QByteArray key = hxtest::fileContents(aesPath);
        EXPECT_EQ(key.size(), 57);
        QByteArray plain;
        EXPECT_TRUE(openssl.openssl({"enc", "-d", "-aes-256-cbc", "-K", QString::fromLatin1(key.left(32).toHex()),
                                     "-iv", QString::fromLatin1(key.mid(41).toHex())},
                                    &plain, cipher))
            << openssl.error().toStdString();
        return plain;
    }

    QByteArray storedCipher() const
    {
        return QSettings(storePath, QSettings::IniFormat).value("personal_recovery_key").toByteArray();
    }

    void storeCipher(const QByteArray& cipher) const
    {
        QSettings store(storePath, QSettings::IniFormat);
        store.setValue("personal_recovery_key", cipher);
    }

    hxtest::RecordingHttpsServer server;
    hxtest::CertFactory openssl{hxtest::tempPath(QStringLiteral("openssl"))};
    QString aesPath, rsaPath, storePath;
};

TEST_F(RecoveryKeyEscrow, TheFetchedKeyIsStoredOnlyAsCiphertextAndNeverLogged)
{
    hxtest::LogFile log;
    answer(200, R"({"prk": ")" + kRecoveryKey + R"(", "serial": "C02X"})");
    PersonalRecoveryKeyManager manager;
    fetch(manager);

    ASSERT_EQ(server.requests().size(), 1);
    const hxtest::RecordedRequest& request = server.requests()[0];
    EXPECT_EQ(request.method, QByteArray("GET"));
    EXPECT_EQ(request.target, kKeyPath);
    EXPECT_EQ(request.header("Authorization"), QByteArray("fleet-secret").toBase64());

    const QByteArray file = hxtest::fileContents(storePath);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_FALSE(file.contains(kRecoveryKey));
    EXPECT_FALSE(file.contains(kRecoveryKey.toBase64()));
    EXPECT_EQ(hxtest::fileMode(storePath), 0600u);
    EXPECT_EQ(opensslDecrypt(storedCipher()), R"({"prk":")" + kRecoveryKey + R"(","serial":"C02X"})");

    const PListDocument passwords(manager.loadPersonalRecoveryKey());
    EXPECT_EQ(passwords.map(), (QVariantMap{{"Password", QString::fromLatin1(kRecoveryKey)}}));
    EXPECT_EQ(log.containing("New Personal Recovery Key data stored in " + storePath).size(), 1);
    EXPECT_TRUE(log.containing(QString::fromLatin1(kRecoveryKey)).isEmpty());
    EXPECT_FALSE(hxtest::fileContents(log.path()).contains(kRecoveryKey));
}

TEST_F(RecoveryKeyEscrow, WhatEachAnswerLeavesInTheStore)
{
    struct Row {
        const char* name;
        int status;
        QByteArray body;
        bool replaces;          // the answer becomes the stored value
        QByteArray passwords;   // "Password" of the list afterwards; empty: no list
        bool fatal;
    };
    const Row rows[] = {
        {"a new key", 200, R"({"prk": "NEW-KEY"})", true, "NEW-KEY", false},
        {"an empty key is stored, and gives no list", 200, R"({"prk": ""})", true, "", false},
        {"no key in the answer is stored unchanged", 200, R"({"other": 1})", true, "", false},
        {"not found keeps the old key silently", 404, R"({"detail": "none"})", false, "OLD-KEY", false},
        {"a server error keeps the old key, logged", 500, R"({"detail": "boom"})", false, "OLD-KEY", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PersonalRecoveryKeyManager manager;
        manager.encryptAndStoreData(QVariantMap{{"prk", "OLD-KEY"}});
        hxtest::LogFile log(101, QStringLiteral("row.log"));
        answer(row.status, row.body);
        fetch(manager);
        if (row.replaces)
            EXPECT_EQ(manager.loadAndDecryptData(), jsonParse(row.body));
        else
            EXPECT_EQ(manager.loadAndDecryptData(), (QVariantMap{{"prk", "OLD-KEY"}}));
        const QByteArray list = manager.loadPersonalRecoveryKey();
        if (row.passwords.isEmpty())
            EXPECT_TRUE(list.isEmpty()) << list.toStdString();
        else
            EXPECT_EQ(PListDocument(list).map().value("Password").toByteArray(), row.passwords);
        EXPECT_EQ(log.containing("[fetchPersonalRecoveryKey] Error loading PRK for the device").size(),
                  row.fatal ? 1 : 0);
    }
}

TEST_F(RecoveryKeyEscrow, AnOlderValueUnderTheRsaKeyIsStillRead)
{
    QByteArray cipher;
    ASSERT_TRUE(openssl.openssl({"pkeyutl", "-encrypt", "-keyform", "DER", "-inkey", rsaPath, "-pkeyopt",
                                 "rsa_padding_mode:oaep"},
                                &cipher, R"({"prk":"RSA-KEY"})"))
        << openssl.error().toStdString();
    storeCipher(cipher);
    hxtest::LogFile log;
    PersonalRecoveryKeyManager manager;
    EXPECT_EQ(manager.loadAndDecryptData(), (QVariantMap{{"prk", "RSA-KEY"}}));
    EXPECT_EQ(PListDocument(manager.loadPersonalRecoveryKey()).map().value("Password").toString(), "RSA-KEY");
    EXPECT_TRUE(log.containing("Error loading personal recovery key").isEmpty());
}

TEST_F(RecoveryKeyEscrow, AValueNeitherKeyReadsGivesNoPasswordList)
{
    storeCipher(QByteArray(256, '\x5a'));
    hxtest::LogFile log;
    PersonalRecoveryKeyManager manager;
    EXPECT_FALSE(manager.loadAndDecryptData().isValid());
    EXPECT_EQ(log.containing("[loadAndDecryptData] Error loading personal recovery key: ").size(), 1);
    EXPECT_TRUE(manager.loadPersonalRecoveryKey().isEmpty());
}

TEST_F(RecoveryKeyEscrow, AManagerGoneBeforeTheAnswerStoresNothing)
{
    hxtest::ScriptedAnswer held = hxtest::ScriptedAnswer::json("GET", kKeyPath, 200, R"({"prk": "LATE"})");
    held.held = true;
    server.clearAnswers();
    server.addAnswer(held);
    {
        PersonalRecoveryKeyManager manager;
        manager.fetchPersonalRecoveryKey();
        ASSERT_TRUE(server.waitForRequests(1));
    }
    server.releaseHeld();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(QFile::exists(storePath));
}

} // namespace
