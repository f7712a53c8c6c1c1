// The messages shown for the server's result codes: the whole table as the server documents
// it, the fallback for every other code, and translation in the context "QObject".

#include "admin/ServerAnswerErrorStrings.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

TEST(ServerAnswerErrorStrings, EveryCodeOfTheTableKeepsItsExactText)
{
    // Texts are compared character by character, including the missing full stop at the end of
    // -111 and -2.
    const struct {
        int code;
        const char* text;
    } table[] = {
        {-1000, "One of the parameters is invalid."},
        {-302, "Inventory server seems to be offline."},
        {-301, "Restarting apache timed out."},
        {-200, "Database Exception occurred."},
        {-118, "The smart group cannot be deleted/modified because is managed by a deployment."},
        {-111, "Invalid Fileset container"},
        {-110, "The group is not a smart group."},
        {-109, "Fileset is not complete."},
        {-107, "Item not found."},
        {-106, "The same item (or an item with the same name) already exists."},
        {-105, "One of the parameters of the request is wrong."},
        {-104, "Invalid mobile association."},
        {-101, "Unknown admin."},
        {-12, "Model update running."},
        {-10, "Not enough disk space."},
        {-8, "Invalid CRC."},
        {-7, "Revert model occurred."},
        {-6, "Lock or unlock command failed."},
        {-4, "Permission denied."},
        {-3, "Admin busy: action already in progress."},
        {-2, "Unknown admin session"},
        {-1, "Illegal admin request."},
    };
    // The code is streamed into the failure message because every row shares this one assertion.
    for (const auto& row : table)
        EXPECT_EQ(ServerAnswerErrorStrings::errorString(row.code).toStdString(), row.text) << row.code;
}

TEST(ServerAnswerErrorStrings, OtherCodesAreInternalErrorsWithTheirSignedCode)
{
    // The codes cover gaps inside the table (-5, -102, -103), zero, a positive value and INT_MIN,
    // whose sign cannot be dropped by negating it, as its positive counterpart does not fit an
    // int.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {-5, "Internal error (-5)."},      {0, "Internal error (0)."},         {7, "Internal error (7)."},
        {-102, "Internal error (-102)."},  {-103, "Internal error (-103)."},   {-999, "Internal error (-999)."},
        {INT_MIN, "Internal error (-2147483648)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerAnswerErrorStrings::errorString(c.code).toStdString(), c.text) << c.code;
}

namespace {

// Translates by upper-casing the source text, so a translated message is easy to tell from the
// original.
class Upper : public QTranslator {
public:
    // A QTranslator with nothing loaded reports itself empty, and installTranslator returns false
    // for an empty one, which would fail the assertion in the test below.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // A null string means "no translation here", and Qt then falls back to the source text. A
        // message looked up in another context would therefore stay in mixed case and fail the
        // test.
        if (QByteArray(context) != "QObject")
            return QString();
        return QString::fromUtf8(source).toUpper();
    }
};

} // namespace

TEST(ServerAnswerErrorStrings, InstalledTranslationsReplaceTheTexts)
{
    Upper upper;
    ASSERT_TRUE(QCoreApplication::installTranslator(&upper));
    EXPECT_EQ(ServerAnswerErrorStrings::errorString(-4), "PERMISSION DENIED.");
    // The fallback message is translated too, and its number still appears with its sign.
    EXPECT_EQ(ServerAnswerErrorStrings::errorString(-5), "INTERNAL ERROR (-5).");
    // Other tests in this program expect the untranslated texts, so the translator must not stay
    // installed.
    QCoreApplication::removeTranslator(&upper);
}
