/*
 * Checks that a file is accepted only if its MD5 is among the hashes fetched for the platform and
 * application, and that a refusal logs its reason. The hashes reach the verifier in three ways:
 * from a fetch function passed to the constructor, from an overridden getTrustedMD5FromUrl(), or
 * from the web service by default. Replies are built by hand, and a log capture has to be set up
 * before the verifier runs so that its messages land in the file read afterwards. The last test
 * covers the error text that such replies supply.
 */
#include "support/ChecksumPeers.h"
#include "support/TestFiles.h"

#include "core/foundation/Logger.h"
#include "core/http/FileHashVerifier.h"
#include "core/http/NetworkReply.h"

#include <QFile>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// An invalid QVariant leaves the key out altogether, which gives an empty object. An empty list
// keeps the key, so the two cases can be told apart.
NetworkReply hashesReply(const QVariant& hashes)
{
    NetworkReply reply;
    QVariantMap body;
    if (hashes.isValid())
        body.insert(QStringLiteral("hashes"), hashes);
    reply.json = body;
    return reply;
}

// Sends the process's log to a temporary file from construction on. The destructor undoes nothing,
// so the log stays there until the next dlog_init.
class LogCapture {
public:
    LogCapture() : m_path(hxtest::tempPath("verifier.log")) { dlog_init(m_path, DEBUG, false, "CLIENT"); }
    QByteArray text() const
    {
        QFile f(m_path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private:
    QString m_path;
};

} // namespace

TEST(FileHashVerifier, VerdictAgainstTrustedHashes)
{
    const QString path = hxtest::writeTempFile("pkg", QByteArray("package bytes"));
    const QString md5 = hxtest::md5sumOf(path);
    ASSERT_EQ(md5.size(), 32);
    struct Case {
        const char* name;
        NetworkReply reply;
        bool verdict;
        // A part of the expected message; a prefix is enough because the log is searched for it.
        const char* logged;
    };
    NetworkReply failed;
    failed.errorString = QStringLiteral("Host unreachable");
    failed.errorDetail = QStringLiteral("no route");
    // A default reply has neither an error nor valid JSON, so the exchange counts as successful
    // but yields no hashes.
    NetworkReply notJson;
    // The hash comparison is exact: the right digest in capitals is refused, and the log then
    // gives the number of hashes compared, here 1. A bare string in place of the list is not
    // accepted either, even if it is the right digest.
    const Case cases[] = {
        {"listed", hashesReply(QVariantList{QStringLiteral("0123"), md5}), true, "Calculated MD5 for file"},
        {"listed in capitals", hashesReply(QVariantList{md5.toUpper()}), false, "is not among the 1 trusted hashes for HalvexAgent/OSX"},
        {"empty list", hashesReply(QVariantList{}), false, "Failed to retrieve trusted MD5 hash for file verification. Aborting verification."},
        {"no hashes key", hashesReply(QVariant()), false, "Failed to retrieve trusted MD5 hash"},
        {"hashes not a list", hashesReply(md5), false, "Failed to retrieve trusted MD5 hash"},
        {"body no JSON", notJson, false, "Failed to retrieve trusted MD5 hash"},
        {"exchange failed", failed, false, "Failed to fetch hashes from trusted url: Host unreachable: no route"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        QString askedPlatform, askedApp;
        FileHashVerifier verifier(QStringLiteral("HalvexAgent"), [&](const QString& platform, const QString& app) {
            askedPlatform = platform;
            askedApp = app;
            return c.reply;
        });
        EXPECT_EQ(verifier.verifyFileHash(path), c.verdict);
        EXPECT_EQ(askedPlatform, QStringLiteral("OSX"));
        EXPECT_EQ(askedApp, QStringLiteral("HalvexAgent"));
        EXPECT_TRUE(log.text().contains(c.logged)) << log.text().constData();
    }
}

// The file is hashed before the hashes are fetched, so an unreadable file costs no request. The
// empty digest signals the failure, and both the cause and the abort are logged.
TEST(FileHashVerifier, UnreadableFileFailsBeforeAnyFetch)
{
    LogCapture log;
    bool fetched = false;
    FileHashVerifier verifier(QStringLiteral("App"), [&](const QString&, const QString&) {
        fetched = true;
        return NetworkReply();
    });
    const QString missing = hxtest::tempPath("missing.pkg");
    EXPECT_FALSE(verifier.verifyFileHash(missing));
    EXPECT_FALSE(fetched);
    EXPECT_TRUE(FileHashVerifier::calculateMd5(missing).isEmpty());
    EXPECT_TRUE(log.text().contains(qstr("Failed to open file %1 for MD5 calculation: ", missing).toUtf8()));
    EXPECT_TRUE(log.text().contains(qstr("Failed to calculate MD5 for file %1. Aborting verification.", missing).toUtf8()));
}

TEST(FileHashVerifier, SubclassCanSupplyTheHashes)
{
    class Fixed : public FileHashVerifier {
    public:
        explicit Fixed(QStringList hashes) : FileHashVerifier(QStringLiteral("App")), m_hashes(std::move(hashes)) {}
        QStringList getTrustedMD5FromUrl() override { return m_hashes; }

    private:
        QStringList m_hashes;
    };
    const QString path = hxtest::writeTempFile("pkg", QByteArray());
    // An empty file is valid input and has the well-known MD5 of zero bytes, unlike an unreadable
    // one, whose digest is an empty string.
    EXPECT_EQ(FileHashVerifier::calculateMd5(path), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_TRUE(Fixed({QStringLiteral("d41d8cd98f00b204e9800998ecf8427e")}).verifyFileHash(path));
    EXPECT_FALSE(Fixed({QStringLiteral("D41D8CD98F00B204E9800998ECF8427E")}).verifyFileHash(path));
}

TEST(FileHashVerifier, DefaultFetchGoesThroughTheWebServiceClient)
{
    // Without a reachable web service the reply carries an error, so the verdict is false.
    LogCapture log;
    const QString path = hxtest::writeTempFile("pkg", QByteArray("x"));
    FileHashVerifier verifier(QStringLiteral("App"));
    EXPECT_FALSE(verifier.verifyFileHash(path));
    EXPECT_TRUE(log.text().contains("Failed to fetch hashes from trusted url: ")) << log.text().constData();
    // The logged error includes the address asked for, which shows the path and both query
    // parameters without a server.
    EXPECT_TRUE(log.text().contains("api/get-package-hashes?platform=OSX&app=App")) << log.text().constData();
}

// The detail is joined with a colon and a space: "Forbidden" and "bad token" give "Forbidden: bad
// token". Without a detail no separator is added, and a new reply has an empty message.
TEST(NetworkReply, ErrorMessageAddsTheDetailWhenThereIsOne)
{
    NetworkReply reply;
    EXPECT_TRUE(reply.errorMessage().isEmpty());
    EXPECT_FALSE(reply.json.isValid());
    reply.errorString = QStringLiteral("Forbidden");
    EXPECT_EQ(reply.errorMessage(), QStringLiteral("Forbidden"));
    reply.errorDetail = QStringLiteral("bad token");
    EXPECT_EQ(reply.errorMessage(), QStringLiteral("Forbidden: bad token"));
}
