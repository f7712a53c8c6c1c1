/*
 * Checks text formatting with qstr() and toArg(), and class names taken from type_info. The
 * formatting cases form one table: a row holds a finished text and the text wanted, and a single
 * parameterised test compares them. Helper functions build the rows that need local variables,
 * such as buffers with chosen bytes behind the text. Separate tests cover argument and atomic
 * handling, then names of static, dynamic and undemanglable types.
 */
#include "core/foundation/qstr.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/ucgid_t.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QObject>
#include <QUrl>

#include <cstring>

namespace {

// The char base makes this the hard case: the value must come out as its number 65, although a
// plain char 'A' comes out as the letter.
enum class Colour : char { Red = 'A' };
enum Plain { PlainValue = -3 };

struct FormatCase {
    const char* name;
    QString actual;
    QString expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of FormatCase. Without it a failing row would be shown as a dump of its bytes.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class QstrTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(QstrTable, RendersAsExpected)
{
    EXPECT_EQ(GetParam().actual, GetParam().expected) << GetParam().name;
}

QString nullCString()
{
    // A typed variable is passed because a bare nullptr has the type std::nullptr_t and would not
    // be a const char* argument.
    const char* none = nullptr;
    return qstr("[%1]", none);
}

QString errorBuffer()
{
    char buffer[256];
    // The text takes 25 of the 256 bytes and zeros fill the rest. The '|' in the format shows that
    // the argument ended at the first NUL: 231 NULs would otherwise stand before it.
    std::memset(buffer, 0, sizeof buffer);
    std::strcpy(buffer, "No such file or directory");
    return qstr("%1|", buffer);
}

QString unterminatedBuffer()
{
    // No NUL inside: the buffer's length bounds the text.
    struct {
        char buffer[4] = {'a', 'b', 'c', 'd'};
        // Lies directly behind buffer, so a read past the four characters would show up as
        // "abcdxyz" instead of running into unknown memory.
        char after[4] = {'x', 'y', 'z', '\0'};
    } bytes;
    return toArg(bytes.buffer);
}

QString utf16Array()
{
    const char16_t units[6] = {u'h', u'\u00e9', u'\0', u'x', u'y', u'z'};
    return toArg(units);
}

QString stdStringFormat()
{
    return qstr(std::string("%1-%2"), std::string_view("s\xc3\xa9"), std::string("t"));
}

QString mapText()
{
    QVariantMap map;
    map.insert(QStringLiteral("b"), 1);
    map.insert(QStringLiteral("a"), QStringLiteral("x"));
    return toArg(map);
}

// Markers are filled by rising number, not by position: in "%3 %5" the lowest marker takes the
// first argument, giving "1 2", and in "%2 %1" with a and b, %1 becomes a and %2 becomes b. The
// rows call qstr() and toArg() while the parameter list is built, before the test bodies run.
INSTANTIATE_TEST_SUITE_P(
    Formatting, QstrTable,
    ::testing::Values(
        FormatCase{"integer", qstr("Value: %1", 42), "Value: 42"},
        FormatCase{"unsigned and negative", qstr("%1/%2", 3u, -4), "3/-4"},
        FormatCase{"ascending markers, not appearance", qstr("%2 %1", "a", "b"), "b a"},
        FormatCase{"repeated marker", qstr("%1 and %1", "x"), "x and x"},
        FormatCase{"marker inside an argument stays", qstr("a %1 %2", "%2", "b"), "a %2 b"},
        FormatCase{"gaps in numbering", qstr("%3 %5", 1, 2), "1 2"},
        FormatCase{"percent without digit", qstr("50% of %1", 8), "50% of 8"},
        FormatCase{"%L never localises", qstr("%L1", 1234567), "1234567"},
        FormatCase{"format alone", qstr("plain %1"), "plain %1"},
        FormatCase{"QString format", qstr(QStringLiteral("q%1"), 1), "q1"},
        FormatCase{"std::string format and string_view arg", stdStringFormat(), QString::fromUtf8("s\xc3\xa9-t")},
        FormatCase{"UTF-16 array format", qstr(u"w%1", 2), "w2"},
        FormatCase{"null C string", nullCString(), "[]"},
        FormatCase{"char is a character", qstr("%1", 'A'), "A"},
        FormatCase{"Latin-1 char", toArg(static_cast<char>(0xe9)), QString(QChar(0xe9))},
        FormatCase{"signed char is a number", qstr("%1", static_cast<signed char>(65)), "65"},
        FormatCase{"unsigned char is a number", toArg(static_cast<unsigned char>(200)), "200"},
        FormatCase{"bool true", toArg(true), "1"},
        FormatCase{"bool false", toArg(false), "0"},
        FormatCase{"short", toArg(static_cast<short>(-7)), "-7"},
        FormatCase{"long long min", toArg(std::numeric_limits<long long>::min()), "-9223372036854775808"},
        FormatCase{"unsigned long long max", toArg(std::numeric_limits<unsigned long long>::max()), "18446744073709551615"},
        FormatCase{"enum over char is a number", toArg(Colour::Red), "65"},
        FormatCase{"plain enum", toArg(PlainValue), "-3"},
        FormatCase{"double 0.1", toArg(0.1), "0.1"},
        FormatCase{"double million", toArg(1000000.0), "1e+06"},
        FormatCase{"double six digits", toArg(3.14159265), "3.14159"},
        FormatCase{"double small", toArg(0.00001234), "1.234e-05"},
        FormatCase{"milliseconds", toArg(std::chrono::milliseconds(1500)), "1500ms"},
        FormatCase{"zero milliseconds", toArg(std::chrono::milliseconds(0)), "0ms"},
        FormatCase{"seconds", toArg(std::chrono::seconds(30)), "30s"},
        FormatCase{"QByteArray as UTF-8", toArg(QByteArray("gr\xc3\xbc\xc3\x9f")), QString::fromUtf8("gr\xc3\xbc\xc3\x9f")},
        FormatCase{"QLatin1String", toArg(QLatin1String("caf\xe9")), QString::fromLatin1("caf\xe9")},
        FormatCase{"QChar", toArg(QChar(0x263A)), QString(QChar(0x263A))},
        FormatCase{"error buffer without trailing NULs", errorBuffer(), "No such file or directory|"},
        FormatCase{"buffer without NUL stops at its length", unterminatedBuffer(), "abcd"},
        FormatCase{"UTF-16 array stops at NUL", utf16Array(), QString::fromUtf8("h\xc3\xa9")},
        FormatCase{"empty string list", toArg(QStringList()), ""},
        FormatCase{"string list", toArg(QStringList{"a", "b"}), "a, b"},
        FormatCase{"list of unsigned", toArg(QList<unsigned>{1, 2, 3}), "1, 2, 3"},
        FormatCase{"unordered set of one", toArg(std::unordered_set<unsigned>{9}), "9"},
        FormatCase{"list of lists", toArg(QList<QStringList>{{"a", "b"}, {"c"}}), "a, b, c"},
        FormatCase{"variant list", toArg(QVariantList{1, QStringLiteral("x"), true}), "1, x, true"},
        FormatCase{"variant map in key order", mapText(), "{[a]: x,\n [b]: 1}"},
        FormatCase{"invalid variant", toArg(QVariant()), ""},
        FormatCase{"variant string", toArg(QVariant(QStringLiteral("s"))), "s"},
        FormatCase{"variant string list", toArg(QVariant(QStringList{"p", "q"})), "p, q"},
        FormatCase{"variant holding a map", toArg(QVariant(QVariantMap{{"k", 2}})), "{[k]: 2}"},
        FormatCase{"variant without text conversion", toArg(QVariant::fromValue(QHostAddress())), ""},
        FormatCase{"list of own type", toArg(QList<ucgid_t>{ucgid_t(1), ucgid_t(5000000000ull)}), "1, 5000000000"},
        FormatCase{"url", toArg(QUrl("https://example.org/a b")), "https://example.org/a b"},
        FormatCase{"host address", toArg(QHostAddress(QStringLiteral("::1"))), "::1"},
        FormatCase{"ucgid_t", qstr("id %1", ucgid_t::from_2_uint32(1, 2)), "id 8589934593"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores here and wants distinct names:
        // "double 0.1" becomes "double_0_1". Two rows that differ in punctuation alone would
        // clash. The cast matters because isalnum is undefined for negative char values.
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(Qstr, ArgumentsAreNotChanged)
{
    QString argument = QStringLiteral("%1");
    // Filling markers one argument after the other would go wrong here: after the first step the
    // text is "x %1 %2" again, and 7 would land in %1, giving "x 7 %2".
    const QString text = qstr("x %1 %2", argument, 7);
    EXPECT_EQ(text, "x %1 7");  // the marker inside the first argument is not filled again
    EXPECT_EQ(argument, "%1");
}

TEST(Qstr, AtomicIntegerGivesItsCurrentValue)
{
    std::atomic<int> counter{41};
    ++counter;
    EXPECT_EQ(qstr("%1", counter), "42");
}

class Base {
public:
    // Makes the class polymorphic; without a virtual member typeid on a Base object would give the
    // static type.
    virtual ~Base() = default;
};
class Derived : public Base {};

} // namespace

namespace HXTestNs {
struct Probe {};
} // namespace HXTestNs

TEST(ClassName, DemangledNames)
{
    EXPECT_EQ(getClassNameImpl(typeid(QObject)), "QObject");
    EXPECT_EQ(getClassNameImpl(typeid(HXTestNs::Probe)), "HXTestNs::Probe");
    EXPECT_EQ(getClassNameImpl(typeid(int)), "int");
}

TEST(ClassName, DynamicTypeOfTheObject)
{
    Derived derived;
    const Base* base = &derived;
    EXPECT_EQ(getClassName(base), "(anonymous namespace)::Derived");
}

TEST(ClassName, ASingletonIsNamedForItsOwnClass)
{
    // The log lines of a process-wide service name the service, not the singleton's wrapper.
    EXPECT_EQ(getClassName(HX::HXSingleton<Derived>::instance()), "(anonymous namespace)::Derived");
    EXPECT_EQ(getClassName(HX::HXSingleton<QObject>::instance()), "QObject");
}

TEST(ClassName, RawNameWhenDemanglingFails)
{
    // A type_info whose name() is no mangled name: the text comes back unchanged.
    struct FakeInfo : std::type_info {
        // The base constructor that takes a name is protected, so a derived type is needed to
        // reach it. It keeps the pointer, so the text has to outlive the object, as a literal
        // does.
        explicit FakeInfo(const char* n) : std::type_info(n) {}
    };
    const FakeInfo info("not a mangled name!");
    EXPECT_EQ(getClassNameImpl(info), "not a mangled name!");
}
