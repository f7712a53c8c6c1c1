// Custom fields set with the built daemon's "-writecustomfield" and "-deletecustomfield", as an
// administrator's tool does, then read by the command-line custom field scanner.
#include "QtClient/settings/PathTool.h"

#include "core/inventory/CustomFieldCmdLineScanner.h"

#include "core/foundation/VariantTools.h"

#include "support/QtPrinters.h"
#include "support/TestRoot.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

int rooted(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(HX_HXCLD_ROOTED), QStringList{hxtest::tempRoot()} + args);
    if (!process.waitForStarted(10000))
        return -1;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(2000);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QSharedPointer<CustomField> definition(const QString& name, const QString& type, const QVariantList& choices = {})
{
    return CustomField::fromVariant({{"field_name", name}, {"data_type", type}, {"provider", 2}, {"choices", choices}});
}

} // namespace

TEST(CustomFieldCommandLine, ValuesWrittenByTheDaemonReachTheScannersResult)
{
    const QString path = HX::PathTool::getCustomDataFilePath();
    ASSERT_EQ(path, hxtest::tempPath("private/var/Halvex/custom.ini"));
    const std::pair<QString, QString> writes[] = {
        {"asset_tag", "HX-0042, 2nd floor = east"},
        {"seats", "12"},
        {"seats_typo", "12a"},
        {"tier", "gold"},
        {"since", "2024-04-30T12:00:00Z"},
        {"building", "North"},
    };
    for (const auto& [key, value] : writes)
        ASSERT_EQ(rooted({"-writecustomfield", "-key", key, "-value", value, "-silent"}), 0) << key.toStdString();
    ASSERT_EQ(rooted({"-writecustomfield", "-key", "note", "-silent"}), 0);

    CustomFieldCmdLineScanner scanner(nullptr, path);
    scanner.setFieldList({definition("asset_tag", "string"), definition("seats", "int"), definition("seats_typo", "int"),
                          definition("tier", "string", {"silver", "bronze"}), definition("since", "datetime"),
                          definition("note", "string")});
    HXIMacOSClient record = scanner.runScanner();
    QVariantMap fields = record.value("CustomFields").toMap();
    const auto field = [&](const char* name) { return fields.value(name).toMap(); };

    EXPECT_EQ(field("asset_tag").value("value").toString(), "HX-0042, 2nd floor = east");
    EXPECT_EQ(field("asset_tag").value("status").toInt(), 0);
    EXPECT_EQ(field("seats").value("value"), QVariant(12));
    EXPECT_EQ(field("seats_typo").value("status").toInt(), 2);
    EXPECT_TRUE(isVariantNull(field("seats_typo").value("value")));
    EXPECT_EQ(field("tier").value("status").toInt(), 3);
    EXPECT_EQ(field("since").value("value").toDateTime(), QDateTime(QDate(2024, 4, 30), QTime(12, 0), Qt::UTC));
    // Written without a value: null, which an unrestricted field accepts.
    EXPECT_EQ(field("note").value("status").toInt(), 0);
    EXPECT_TRUE(isVariantNull(field("note").value("value")));
    // A legacy key goes to the top of the record, never among the fields.
    EXPECT_EQ(record.value("building").toString(), "North");
    EXPECT_FALSE(fields.contains("building"));
    EXPECT_TRUE(record.contains("department"));

    ASSERT_EQ(rooted({"-deletecustomfield", "-key", "seats", "-silent"}), 0);
    ASSERT_EQ(rooted({"-deletecustomfield", "-key", "building", "-silent"}), 0);
    record = scanner.runScanner();
    fields = record.value("CustomFields").toMap();
    EXPECT_FALSE(fields.contains("seats"));
    EXPECT_TRUE(fields.contains("asset_tag"));
    EXPECT_TRUE(record.contains("building"));
    EXPECT_FALSE(record.value("building").isValid());
}
