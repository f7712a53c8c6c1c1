// The smart-group registrars run in statically linked programs: hxcld holds every registrar
// object, and a program linked and started like it finds every operator and field registered.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The probe must print exactly these 22 lines in this order, since the test compares whole lists.
// A new operator or field therefore needs its line here at its place. Numbers can have gaps:
// expression 8 is followed by 10.
const QStringList kExpected{
    "expression 0 in in",
    "expression 1 is equals",
    "expression 2 contains contains",
    "expression 3 begins begins with",
    "expression 4 ends ends with",
    "expression 5 < less than",
    "expression 6 > greater than",
    "expression 7 <= less than or equal",
    "expression 8 >= greater than or equal",
    "expression 10 in_not not in",
    "field 0 client_name Client Name",
    "field 1 client_comment Client Comment",
    "field 2 client_platform Client OS Platform",
    "field 3 client_ip Client IP Address",
    "field 4 client_subnet Client IP Subnet",
    "field 5 ldap_user LDAP User",
    "field 6 legacy_inventory Old Inventory (9.x)",
    "field 7 ldap_computer LDAP Computer",
    "field 8 ios_device_type iOS Device Type",
    "field 9 inventory Report",
    "logical 0 any Any",
    "logical 1 all All",
};

// EXPECT is used because gtest's ASSERT macros need a function returning void. After a failure the
// caller still gets whatever standard output there was; standard error is not returned.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // False both when the program cannot start and when it runs past 60000 ms.
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

TEST(SmartGroupRegistryLinking, AProgramLinkedLikeTheDaemonHasEveryKindRegistered)
{
    const QString probe = QStringLiteral(HX_BUILD_DIR "/tests/hx_smartgroup_registry_probe");
    ASSERT_TRUE(QFile::exists(probe));
    // The newline ending the last line would otherwise add an empty entry and break the
    // comparison.
    const QStringList lines = run(probe, {}).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, kExpected);
}

TEST(SmartGroupRegistryLinking, TheDaemonBinaryHoldsEveryRegistrar)
{
    const QString daemon = QStringLiteral(HX_BUILD_DIR "/QtClient/hxcld");
    ASSERT_TRUE(QFile::exists(daemon));
    // The registrar objects are file-level statics: a linked object's static constructors run
    // before main, a dropped one leaves no symbol.
    const QString symbols = run("nm", {"-C", daemon});
    // One registrar for each line of kExpected, in the same order: ten operators, ten fields, two
    // logical operators. The names are looked up in the symbol table, so a stripped daemon fails
    // for every one.
    const QStringList registrars{
        "s__OperatorIn__operatorRegistrar", "s__OperatorEqual__operatorRegistrar",
        "s__OperatorContains__operatorRegistrar", "s__OperatorBeginsWith__operatorRegistrar",
        "s__OperatorEndsWith__operatorRegistrar", "s__OperatorLessThan__operatorRegistrar",
        "s__OperatorGreaterThan__operatorRegistrar", "s__OperatorLessThanOrEqual__operatorRegistrar",
        "s__OperatorGreaterThanOrEqual__operatorRegistrar", "s__OperatorNotIn__operatorRegistrar",
        "s__ClientName__fieldRegistrar", "s__ClientComment__fieldRegistrar", "s__ClientOSPlatform__fieldRegistrar",
        "s__ClientIPAddress__fieldRegistrar", "s__ClientIPSubnet__fieldRegistrar",
        "s__ComputerFromUser__fieldRegistrar", "s__Inventory9x__fieldRegistrar", "s__LDComputer__fieldRegistrar",
        "s__IOSDeviceType__fieldRegistrar", "s__IntegratedInventory__fieldRegistrar",
        "s__OperatorOr__operatorRegistrar", "s__OperatorAnd__operatorRegistrar"};
    // The leading \s and the closing $ demand the whole symbol name, so a longer name that merely
    // ends or starts with it does not count. MultilineOption lets $ match at each line of the nm
    // output, not just at its end.
    for (const QString& registrar : registrars)
        EXPECT_TRUE(symbols.contains(QRegularExpression("\\s" + registrar + "$", QRegularExpression::MultilineOption)))
            << registrar.toStdString();
}
