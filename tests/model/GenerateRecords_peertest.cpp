// The record generator run on small tables: clear refusals of tables it cannot generate, and
// files whose text did not change are left untouched (so the build does not recompile them).

#include "support/Peer.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <vector>

namespace {

struct GeneratorRun {
    int code = -1;
    QByteArray err;
};

GeneratorRun generate(const std::map<QString, QByteArray>& tables)
{
    const QString in = hxtest::tempPath(QStringLiteral("tables"));
    QDir(in).removeRecursively();
    QDir().mkpath(in);
    QStringList args{QStringLiteral(HX_SOURCE_DIR "/model/generate_records.py"), QStringLiteral("--out"),
                     hxtest::tempPath(QStringLiteral("out"))};
    for (const auto& [name, text] : tables) {
        QFile file(in + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return {};
        args.append(file.fileName());
    }
    GeneratorRun run;
    run.code = hxtest::runProgram(QStringLiteral(HX_PYTHON3), args, nullptr, &run.err, 60000);
    return run;
}

const QByteArray kPlain = R"({"component": "Plain", "keys": [{"key": "name", "kind": "string"}]})";

struct RefusalCase {
    const char* name;
    std::map<QString, QByteArray> tables;
    const char* message;
};

} // namespace

TEST(GenerateRecords, RefusesTablesItCannotGenerate)
{
    const std::vector<RefusalCase> cases = {
        {"unknown kind", {{QStringLiteral("A.json"), R"({"component": "A", "keys": [{"key": "x", "kind": "text"}]})"}},
         "unknown kind"},
        {"file named after another component", {{QStringLiteral("B.json"), kPlain}}, "must be named Plain.json"},
        {"nested record without a table",
         {{QStringLiteral("A.json"), R"({"component": "A", "keys": [{"key": "x", "kind": "record", "type": "HXIMissing"}]})"}},
         "HXIMissing, which has no table"},
        {"base without a table", {{QStringLiteral("A.json"), R"({"component": "A", "base": "HXIMissing"})"}}, "has no table"},
        {"records nesting each other",
         {{QStringLiteral("A.json"), R"({"component": "A", "keys": [{"key": "b", "kind": "record", "type": "HXIB"}]})"},
          {QStringLiteral("B.json"), R"({"component": "B", "keys": [{"key": "a", "kind": "records", "type": "HXIA"}]})"}},
         "nest in a loop"},
        {"a wire value listed twice",
         {{QStringLiteral("A.json"), R"({"component": "A", "keys": [{"key": "e", "kind": "int_enum", "values": [["One", 1], ["Uno", 1]]}]})"}},
         "listed twice"},
        {"a text wire value on an integer enum",
         {{QStringLiteral("A.json"), R"({"component": "A", "keys": [{"key": "e", "kind": "int_enum", "values": [["One", "1"]]}]})"}},
         "not a 32-bit integer"},
        {"two members with one identifier",
         {{QStringLiteral("A.json"), R"({"component": "A", "keys": [{"key": "e", "kind": "string_enum", "values": [["a b", "x"], ["A-b", "y"]]}]})"}},
         "not a new identifier"},
        {"a key that is no identifier",
         {{QStringLiteral("A.json"), R"({"component": "A", "keys": [{"key": "first-name", "kind": "string"}]})"}},
         "must be a C++ identifier"},
        {"a key declared twice",
         {{QStringLiteral("A.json"), R"({"component": "A", "keys": [{"key": "x", "kind": "bool"}, {"key": "x", "kind": "bool"}]})"}},
         "declared twice"},
        {"a scope that is no class name",
         {{QStringLiteral("A.json"), R"({"component": "A", "scopes": ["x.h"], "keys": []})"}},
         "is a list of class names"},
        {"not JSON", {{QStringLiteral("A.json"), "{\"component\": "}}, "A.json"},
    };
    for (const RefusalCase& c : cases) {
        const GeneratorRun run = generate(c.tables);
        EXPECT_EQ(run.code, 1) << c.name;
        EXPECT_TRUE(run.err.contains(c.message)) << c.name << ": " << run.err.toStdString();
    }
}

TEST(GenerateRecords, UnchangedFilesAreNotRewritten)
{
    ASSERT_EQ(generate({{QStringLiteral("Plain.json"), kPlain}}).code, 0);
    const QString header = hxtest::tempPath(QStringLiteral("out/HXIPlain.h"));
    const QString source = hxtest::tempPath(QStringLiteral("out/HXIPlain.cpp"));
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    for (const QString& path : {header, source}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }

    ASSERT_EQ(generate({{QStringLiteral("Plain.json"), kPlain}}).code, 0);
    EXPECT_EQ(QFileInfo(header).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    EXPECT_EQ(QFileInfo(source).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());

    const QByteArray changed = R"({"component": "Plain", "keys": [{"key": "name", "kind": "string", "has": true}]})";
    ASSERT_EQ(generate({{QStringLiteral("Plain.json"), changed}}).code, 0);
    EXPECT_GT(QFileInfo(header).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
}

TEST(GenerateRecords, EnumeratorNamesAvoidHeaderMacros)
{
    const QByteArray table =
        R"({"component": "A", "keys": [{"key": "e", "kind": "string_enum", "values": [["None", "none"], ["iOS/iPadOS", "ios"], ["2 factor", "two"]]}]})";
    ASSERT_EQ(generate({{QStringLiteral("A.json"), table}}).code, 0);
    QFile header(hxtest::tempPath(QStringLiteral("out/HXIA.h")));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    const QByteArray text = header.readAll();
    EXPECT_TRUE(text.contains("NoneValue = 0,")) << text.toStdString();
    EXPECT_TRUE(text.contains("IOSIPadOS = 1,"));
    EXPECT_TRUE(text.contains("V2Factor = 2,"));
    EXPECT_TRUE(text.contains("Invalid = 3,"));
}
