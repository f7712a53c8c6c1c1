// The script phases and the three layouts of execution options in a fileset's properties list:
// which layout wins, what each phase yields, the embedded scripts, and the writers that keep the
// older keys in step, delete, renumber and move entries.
#include "core/foundation/FilesetPropertyTools.h"

#include "support/ProtocEncode.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <QVariantList>

#include <set>

namespace {

using Tools = FilesetPropertyTools;
using gpb_client::FileToExecute;
using gpb_client::FileToExecuteArray;

const QString kClientProto = QStringLiteral("halvex/hx_gpb/HXClientMessages.proto");

QByteArray encoded(const char* type, const QByteArray& text)
{
    QByteArray bytes;
    QString error;
    EXPECT_TRUE(hxtest::protocEncode(kClientProto, QLatin1String(type), text, &bytes, &error)) << qPrintable(error);
    return bytes;
}

QByteArray list(const QByteArray& text) { return encoded("gpb_client.FileToExecuteArray", text); }

QVariantMap execElement(QVariant id, QVariant wait, QVariant minutes, QVariant args, QVariant doz)
{
    QVariantMap element;
    const std::pair<const char*, QVariant> fields[] = {{"ID", id}, {"wait", wait}, {"wtn#", minutes}, {"args", args}, {"DOZ", doz}};
    for (const auto& [key, value] : fields) {
        if (value.isValid())
            element.insert(QLatin1String(key), value);
    }
    return element;
}

std::vector<quint32> ids(const FileToExecuteArray& array)
{
    std::vector<quint32> result;
    for (const FileToExecute& entry : array.filestoexecute())
        result.push_back(entry.id());
    return result;
}

FileToExecuteArray phase(const PListDocument& doc, ActivationState state)
{
    FileToExecuteArray array;
    Tools::parseExecuteFileData(doc, array, state);
    return array;
}

QStringList arguments(const FileToExecute& entry)
{
    QStringList result;
    for (const std::string& argument : entry.arguments())
        result.append(QString::fromStdString(argument));
    return result;
}

// A per-phase list as the server writes it: requirement, activation and verification phases.
PListDocument perPhaseDoc()
{
    PListDocument doc;
    doc.insert(requirementScriptsKey, list("filesToExecute { id: 4 wait_seconds: 30 }"));
    doc.insert(activationScriptsKey,
               list("filesToExecute { id: 7 arguments: \"--quiet\" env_variables { name: \"MODE\" value: \"a\" } } "
                    "filesToExecute { id: 9 wait: false }"));
    doc.insert(verificationScriptsKey, list("filesToExecute { id: 7 wait_minutes: 2 }"));
    return doc;
}

TEST(FilesetScriptPhases, NamesKeysAndTheListOfPhases)
{
    const struct {
        int state;
        const char* name;
        const char* display;
        const char* key;
    } rows[] = {
        {0, "", "", ""},
        {1, "requirements", "Requirement Scripts", "requirementScripts"},
        {2, "preflight", "Preflight Scripts", "preflightScripts"},
        {3, "activation", "Activation Scripts", "activationScripts"},
        {4, "postflight", "Postflight Scripts", "postflightScripts"},
        {5, "verification", "Verification Scripts", "verificationScripts"},
        {6, "preuninstallation", "Pre-Uninstallation Scripts", "preUninstallationScripts"},
        {7, "postuninstallation", "Post-Uninstallation Scripts", "postUninstallationScripts"},
        {8, "", "Package Installer Script", ""},
        {9, "", "", ""},
        {-1, "", "", ""},
    };
    for (const auto& row : rows) {
        const auto state = static_cast<ActivationState>(row.state);
        EXPECT_EQ(Tools::activationStateToString(state), QLatin1String(row.name)) << row.state;
        EXPECT_EQ(Tools::activationStateName(state), QLatin1String(row.display)) << row.state;
        EXPECT_EQ(Tools::key(state), QLatin1String(row.key)) << row.state;
    }
    QList<int> phases;
    for (ActivationState state : Tools::activationStateList())
        phases.append(state);
    EXPECT_EQ(phases, (QList<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(FilesetScriptPhases, AStateIsOneSignedByteInAStream)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << kActivationStatePostUninstallation << static_cast<ActivationState>(-3);
    }
    EXPECT_EQ(bytes, QByteArray("\x07\xfd", 2));
    QDataStream in(bytes);
    ActivationState first = kActivationStateNone;
    ActivationState second = kActivationStateNone;
    in >> first >> second;
    EXPECT_EQ(first, kActivationStatePostUninstallation);
    EXPECT_EQ(int(second), -3);
}

TEST(FilesetScriptOptions, PerPhaseLayoutGivesEachPhaseItsList)
{
    const PListDocument doc = perPhaseDoc();
    ASSERT_TRUE(Tools::containsActivationStates(doc));
    EXPECT_EQ(ids(phase(doc, kActivationStateRequirements)), std::vector<quint32>{4});
    EXPECT_EQ(ids(phase(doc, kActivationStateActivation)), (std::vector<quint32>{7, 9}));
    EXPECT_EQ(ids(phase(doc, kActivationStateVerification)), std::vector<quint32>{7});
    EXPECT_TRUE(phase(doc, kActivationStatePreflight).filestoexecute().empty());

    FileToExecuteArray array;
    *array.add_filestoexecute() = FileToExecute();
    EXPECT_FALSE(Tools::getExecuteFilesForActivationState(kActivationStatePostflight, doc, array));
    EXPECT_EQ(array.filestoexecute_size(), 0) << "emptied first";
    EXPECT_TRUE(Tools::getExecuteFilesForActivationState(kActivationStateActivation, doc, array));
    const FileToExecute& seven = array.filestoexecute(0);
    EXPECT_TRUE(seven.wait()) << "the message default";
    EXPECT_EQ(arguments(seven), QStringList{QStringLiteral("--quiet")});
    ASSERT_EQ(seven.env_variables_size(), 1);
    EXPECT_EQ(seven.env_variables(0).value(), "a");

    EXPECT_EQ(Tools::getActivationStateForFileId(doc, 7), kActivationStateActivation) << "the first phase naming it";
    EXPECT_EQ(Tools::getActivationStateForFileId(doc, 4), kActivationStateRequirements);
    EXPECT_EQ(Tools::getActivationStateForFileId(doc, 100), kActivationStateActivation) << "named nowhere";

    FileToExecute out;
    Tools::getExecuteDataForFile(7, doc, out, kActivationStateVerification);
    EXPECT_EQ(out.wait_minutes(), 2);
    EXPECT_TRUE(arguments(out).isEmpty()) << "the verification entry, not the activation one";
}

TEST(FilesetScriptOptions, APhaseListThatDoesNotDecodeReadsAsAbsent)
{
    PListDocument doc = perPhaseDoc();
    doc.insert(verificationScriptsKey, QByteArray("\x0a\x05\x08", 3)); // a length running past the end
    doc.insert(postflightScriptsKey, list("filesToExecute { wait: true }"));  // lacks the required id
    FileToExecuteArray array;
    EXPECT_FALSE(Tools::getExecuteFilesForActivationState(kActivationStateVerification, doc, array));
    EXPECT_EQ(array.filestoexecute_size(), 0);
    EXPECT_FALSE(Tools::getExecuteFilesForActivationState(kActivationStatePostflight, doc, array));
    EXPECT_EQ(array.filestoexecute_size(), 0);
    doc.insert(preflightScriptsKey, QStringLiteral("not data"));
    EXPECT_FALSE(Tools::getExecuteFilesForActivationState(kActivationStatePreflight, doc, array));
}

TEST(FilesetScriptOptions, WithoutActivationScriptsTheOlderLayoutsAreTheActivationPhase)
{
    PListDocument doc;
    doc.insert(preflightScriptsKey, list("filesToExecute { id: 1 }"));
    doc.insert(kFSExecutableFiles, list("filesToExecute { id: 12 } filesToExecute { id: 3 }"));
    ASSERT_FALSE(Tools::containsActivationStates(doc));
    EXPECT_TRUE(phase(doc, kActivationStatePreflight).filestoexecute().empty());
    EXPECT_EQ(ids(phase(doc, kActivationStateActivation)), (std::vector<quint32>{3, 12})) << "ascending file ID";

    // Without the per-phase layout the phase form appends.
    FileToExecuteArray array;
    array.add_filestoexecute()->set_id(99);
    Tools::parseExecuteFileData(doc, array, kActivationStateActivation);
    EXPECT_EQ(ids(array), (std::vector<quint32>{99, 3, 12}));
    EXPECT_EQ(Tools::getActivationStateForFileId(doc, 1), kActivationStateActivation);

    FileToExecute out;
    Tools::getExecuteDataForFile(12, doc, out, kActivationStatePostflight);
    EXPECT_EQ(out.id(), 12u) << "the phase is ignored";
}

TEST(FilesetScriptOptions, TheOldestLayout)
{
    PListDocument doc;
    doc.insert(kFSPExectuablePropertyArrayID,
               QVariantList{execElement(5, 1, 3, QStringLiteral("-a  -b"), 1),
                            execElement(6, QVariant(), QVariant(), QString(), QVariant()),
                            execElement(5, true, 9, QStringLiteral(" only "), false),
                            execElement(QVariant(), 0, 0, QStringLiteral("x"), 0)});
    const Tools::ExecuteFileMap map = Tools::parseExecuteFileData(doc);
    ASSERT_EQ(map.keys(), (QList<quint32>{0, 5, 6}));
    const FileToExecute& five = map[5];
    EXPECT_TRUE(five.wait());
    EXPECT_EQ(five.wait_minutes(), 9) << "a later element of the same ID replaces an earlier one";
    EXPECT_FALSE(five.dos_window());
    EXPECT_EQ(arguments(five), QStringList{QStringLiteral("only")});
    const FileToExecute& six = map[6];
    EXPECT_TRUE(six.has_wait());
    EXPECT_FALSE(six.wait()) << "an element without \"wait\" does not wait";
    EXPECT_TRUE(arguments(six).isEmpty());
    EXPECT_EQ(map[0].id(), 0u) << "an element without an ID";

    doc.insert(kFSPExectuablePropertyArrayID, QVariantList{execElement(5, 1, 3, QStringLiteral("-a  -b"), 1)});
    const FileToExecute first = Tools::parseExecuteFileData(doc)[5];
    EXPECT_EQ(arguments(first), (QStringList{QStringLiteral("-a"), QStringLiteral("-b")}));
    EXPECT_TRUE(first.dos_window());
    EXPECT_EQ(first.wait_minutes(), 3);
}

TEST(FilesetScriptOptions, FilesToExecuteWinsOverExecWhenItDecodes)
{
    PListDocument doc;
    doc.insert(kFSPExectuablePropertyArrayID, QVariantList{execElement(5, 1, 0, QString(), 0)});
    doc.insert(kFSExecutableFiles, list("filesToExecute { id: 8 }"));
    EXPECT_EQ(Tools::parseExecuteFileData(doc).keys(), QList<quint32>{8});

    doc.insert(kFSExecutableFiles, QByteArray());
    EXPECT_TRUE(Tools::parseExecuteFileData(doc).isEmpty()) << "an empty list hides \"exec\"";

    doc.insert(kFSExecutableFiles, QByteArray("\x0a\x02\x10\x01", 4)); // an entry without its id
    EXPECT_EQ(Tools::parseExecuteFileData(doc).keys(), QList<quint32>{5}) << "undecodable falls back";

    // The same file without "wait": the message default waits, "exec" does not.
    doc.remove(kFSPExectuablePropertyArrayID);
    doc.insert(kFSExecutableFiles, list("filesToExecute { id: 5 }"));
    EXPECT_TRUE(Tools::parseExecuteFileData(doc)[5].wait());
}

TEST(FilesetScriptOptions, EmbeddedScripts)
{
    const QByteArray valid = encoded("gpb_client.EmbeddedScript", "path: \"/tmp/check.sh\" contents: \"#!/bin/sh\\nexit 0\\n\"");
    const QByteArray noContents = encoded("gpb_client.EmbeddedScript", "path: \"/tmp/x.sh\"");
    PListDocument doc;
    doc.insert(embeddedScriptsKey, QVariantMap{{QStringLiteral("12"), valid},
                                               {QStringLiteral("4294967295"), valid},
                                               {QStringLiteral("4294967296"), valid},
                                               {QStringLiteral("1a"), valid},
                                               {QStringLiteral(" 7"), valid},
                                               {QStringLiteral("+8"), valid},
                                               {QStringLiteral("13"), noContents},
                                               {QStringLiteral("14"), QStringLiteral("text")}});
    QStringList messages;
    static QStringList* sink = nullptr;
    sink = &messages;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtDebugMsg)
            sink->append(text);
    });
    Tools::EmbeddedScriptMap scripts;
    const bool ok = Tools::getEmbeddedScripts(doc, scripts);
    qInstallMessageHandler(previous);
    ASSERT_TRUE(ok);
    EXPECT_EQ(scripts.keys(), (QList<quint32>{12, 4294967295u}));
    EXPECT_EQ(scripts[12].contents(), "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(scripts[12].path(), "/tmp/check.sh");
    EXPECT_TRUE(messages.contains(
        QStringLiteral("Invalid file ID \"1a\" in the script contents property. Ignoring the entry.")))
        << qPrintable(messages.join(QLatin1Char('\n')));
    EXPECT_TRUE(messages.contains(
        QStringLiteral("Invalid file ID \"4294967296\" in the script contents property. Ignoring the entry.")));
    EXPECT_TRUE(messages.contains(
        QStringLiteral("Invalid contents for file ID 13 in the script contents property. Ignoring the entry.")));
    EXPECT_TRUE(messages.contains(
        QStringLiteral("Invalid contents for file ID 14 in the script contents property. Ignoring the entry.")));
    EXPECT_EQ(messages.size(), 6) << qPrintable(messages.join(QLatin1Char('\n')));

    doc.insert(embeddedScriptsKey, QVariantList{valid});
    EXPECT_FALSE(Tools::getEmbeddedScripts(doc, scripts));
    EXPECT_TRUE(scripts.isEmpty());

    // Written back, the valid ones read the same.
    Tools::EmbeddedScriptMap two;
    two[3] = gpb_client::EmbeddedScript();
    two[3].set_path("/a");
    two[3].set_contents("b");
    PListDocument written;
    Tools::setEmbeddedScripts(written, two);
    EXPECT_EQ(written.value(embeddedScriptsKey).toMap().value(QStringLiteral("3")).toByteArray(),
              encoded("gpb_client.EmbeddedScript", "path: \"/a\" contents: \"b\""));
    Tools::setEmbeddedScripts(written, {});
    EXPECT_EQ(written.value(embeddedScriptsKey).typeId(), QMetaType::QVariantMap);
}

TEST(FilesetScriptOptions, WritingTheOlderLayoutsKeepsBothKeysInStep)
{
    PListDocument doc;
    Tools::setExecOptionsForFile(5, false, 4, {QStringLiteral("-x"), QStringLiteral("y z")},
                                 {{QStringLiteral("B"), QStringLiteral("2")}, {QStringLiteral("A"), QStringLiteral("1")}},
                                 true, doc);
    EXPECT_EQ(doc.value(kFSExecutableFiles).toByteArray(),
              list("filesToExecute { id: 5 wait: false wait_minutes: 4 dos_window: true arguments: \"-x\" "
                   "arguments: \"y z\" env_variables { name: \"A\" value: \"1\" } "
                   "env_variables { name: \"B\" value: \"2\" } }"));
    const QVariantList exec = doc.value(kFSPExectuablePropertyArrayID).toList();
    ASSERT_EQ(exec.size(), 1);
    EXPECT_EQ(exec[0].toMap(), execElement(5u, 0, 4u, QStringLiteral("-x y z"), 1));

    // A second file is appended, the same file replaced in both keys.
    Tools::setExecOptionsForFile(6, true, 0, {}, {}, false, doc);
    Tools::setExecOptionsForFile(5, true, 1, {QStringLiteral("-v")}, {}, false, doc);
    const Tools::ExecuteFileMap map = Tools::parseExecuteFileData(doc);
    ASSERT_EQ(map.keys(), (QList<quint32>{5, 6}));
    EXPECT_EQ(map[5].env_variables_size(), 0);
    EXPECT_EQ(arguments(map[5]), QStringList{QStringLiteral("-v")});
    const QVariantList again = doc.value(kFSPExectuablePropertyArrayID).toList();
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again[0].toMap(), execElement(5u, 1, 1u, QStringLiteral("-v"), 0));

    // Written through the message form, wait_seconds is dropped and a later variable wins.
    FileToExecute options;
    options.set_id(6);
    options.set_wait_seconds(30);
    for (const char* value : {"first", "second"}) {
        auto* variable = options.add_env_variables();
        variable->set_name("V");
        variable->set_value(value);
    }
    Tools::setExecOptionsForFile(options, doc);
    const FileToExecute six = Tools::parseExecuteFileData(doc)[6];
    EXPECT_FALSE(six.has_wait_seconds());
    ASSERT_EQ(six.env_variables_size(), 1);
    EXPECT_EQ(six.env_variables(0).value(), "second");
}

TEST(FilesetScriptOptions, WritingOneFileOfTheOldestLayout)
{
    PListDocument doc;
    doc.insert(kFSPExectuablePropertyArrayID, QVariantList{execElement(5, 1, 0, QString(), 0),
                                                           execElement(2, 1, 0, QString(), 0),
                                                           execElement(5u, 0, 0, QString(), 0)});
    Tools::setOldExecOptionsForFile(5, false, 7, QStringLiteral("a  b"), true, doc);
    const QVariantList exec = doc.value(kFSPExectuablePropertyArrayID).toList();
    ASSERT_EQ(exec.size(), 3);
    EXPECT_EQ(exec[0].toMap(), execElement(5u, 0, 7u, QStringLiteral("a  b"), 1)) << "args unchanged";
    EXPECT_EQ(exec[2].toMap(), exec[0].toMap()) << "every element of the ID";
    Tools::setOldExecOptionsForFile(9, true, 0, QString(), false, doc);
    EXPECT_EQ(doc.value(kFSPExectuablePropertyArrayID).toList().size(), 4);
    EXPECT_FALSE(doc.contains(kFSExecutableFiles));
}

TEST(FilesetScriptOptions, RebuildingTheOlderKeysFromAMap)
{
    PListDocument doc;
    Tools::ExecuteFileMap map;
    map[9].set_id(9);
    map[2].set_id(2);
    map[2].set_wait(false);
    Tools::setExecuteFileData(map, doc);
    EXPECT_EQ(doc.value(kFSExecutableFiles).toByteArray(),
              list("filesToExecute { id: 2 wait: false wait_minutes: 0 dos_window: false } "
                   "filesToExecute { id: 9 wait: true wait_minutes: 0 dos_window: false }"));
    EXPECT_EQ(doc.value(kFSPExectuablePropertyArrayID).toList().size(), 2);

    Tools::setExecuteFileData(Tools::ExecuteFileMap(), doc);
    EXPECT_FALSE(doc.contains(kFSExecutableFiles));
    EXPECT_FALSE(doc.contains(kFSPExectuablePropertyArrayID));
}

TEST(FilesetScriptOptions, WritingOnePhase)
{
    PListDocument doc = perPhaseDoc();
    // A phase whose key is absent from a per-phase list is not created.
    const PListDocument before = doc;
    Tools::setExecOptionsForFile(3, true, 0, {}, {}, false, doc, kActivationStatePostflight);
    EXPECT_EQ(doc, before);

    Tools::setExecOptionsForFile(4, false, 1, {QStringLiteral("-r")}, {}, false, doc, kActivationStateRequirements);
    EXPECT_EQ(ids(phase(doc, kActivationStateRequirements)), std::vector<quint32>{4});
    EXPECT_FALSE(phase(doc, kActivationStateRequirements).filestoexecute(0).has_wait_seconds()) << "replaced whole";
    EXPECT_FALSE(doc.contains(kFSExecutableFiles)) << "only the activation phase is mirrored";

    Tools::setExecOptionsForFile(11, true, 0, {}, {}, false, doc, kActivationStateActivation);
    EXPECT_EQ(ids(phase(doc, kActivationStateActivation)), (std::vector<quint32>{7, 9, 11}));
    EXPECT_EQ(Tools::parseExecuteFileData(doc).keys(), (QList<quint32>{7, 9, 11}));
    QList<quint32> execIds;
    for (const QVariant& element : doc.value(kFSPExectuablePropertyArrayID).toList())
        execIds.append(element.toMap().value(QStringLiteral("ID")).toUInt());
    EXPECT_EQ(execIds, (QList<quint32>{7, 9, 11}));

    // Without the per-phase layout the phase is ignored: the options go to the older keys.
    PListDocument old;
    Tools::setExecOptionsForFile(3, true, 0, {}, {}, false, old, kActivationStatePostflight);
    EXPECT_EQ(Tools::parseExecuteFileData(old).keys(), QList<quint32>{3});
    EXPECT_FALSE(old.contains(postflightScriptsKey));

    FileToExecuteArray replacement;
    replacement.add_filestoexecute()->set_id(1);
    Tools::setExecuteFilesForActivationState(kActivationStatePostflight, doc, replacement);
    EXPECT_EQ(ids(phase(doc, kActivationStatePostflight)), std::vector<quint32>{1});
    Tools::setExecuteFilesForActivationState(kActivationStatePackageInstallerScript, doc, replacement);
    EXPECT_FALSE(doc.contains(QString())) << "a phase without a key stores nothing";
}

TEST(FilesetScriptOptions, DeletingAFile)
{
    PListDocument doc = perPhaseDoc();
    doc.insert(activationScriptsKey,
               list("filesToExecute { id: 7 } filesToExecute { id: 9 } filesToExecute { id: 7 wait: false }"));
    Tools::setExecOptionsForFile(7, true, 0, {}, {}, false, doc);
    Tools::setExecOptionsForFile(8, true, 0, {}, {}, false, doc);
    Tools::EmbeddedScriptMap scripts;
    scripts[7].set_path("/a");
    scripts[7].set_contents("x");
    scripts[20].set_path("/b");
    scripts[20].set_contents("y");
    Tools::setEmbeddedScripts(doc, scripts);

    const PListDocument before = doc;
    EXPECT_FALSE(Tools::deleteExecuteDataForFile(100, doc));
    EXPECT_EQ(doc, before) << "a file that occurs nowhere";

    EXPECT_TRUE(Tools::deleteExecuteDataForFile(7, doc));
    EXPECT_EQ(ids(phase(doc, kActivationStateActivation)), std::vector<quint32>{9}) << "all entries of the ID";
    EXPECT_TRUE(phase(doc, kActivationStateVerification).filestoexecute().empty());
    EXPECT_EQ(ids(phase(doc, kActivationStateRequirements)), std::vector<quint32>{4});
    EXPECT_EQ(Tools::parseExecuteFileData(doc).keys(), QList<quint32>{8});
    EXPECT_EQ(doc.value(kFSPExectuablePropertyArrayID).toList().size(), 1);
    ASSERT_TRUE(Tools::getEmbeddedScripts(doc, scripts));
    EXPECT_EQ(scripts.keys(), QList<quint32>{20});

    // Only an embedded script.
    EXPECT_TRUE(Tools::deleteExecuteDataForFile(20, doc));
    ASSERT_TRUE(Tools::getEmbeddedScripts(doc, scripts));
    EXPECT_TRUE(scripts.isEmpty());

    // The last older entry leaves neither older key.
    EXPECT_TRUE(Tools::deleteExecuteDataForFile(8, doc));
    EXPECT_FALSE(doc.contains(kFSExecutableFiles));
    EXPECT_FALSE(doc.contains(kFSPExectuablePropertyArrayID));
}

TEST(FilesetScriptOptions, DeletingASetOfFiles)
{
    PListDocument doc = perPhaseDoc();
    Tools::setExecOptionsForFile(7, true, 0, {}, {}, false, doc);
    Tools::setExecOptionsForFile(8, true, 0, {}, {}, false, doc);
    const QVariant requirements = doc.value(requirementScriptsKey);
    EXPECT_TRUE(Tools::deleteExecuteDataForFiles({7, 9, 100}, doc));
    EXPECT_TRUE(phase(doc, kActivationStateActivation).filestoexecute().empty());
    EXPECT_EQ(Tools::parseExecuteFileData(doc).keys(), QList<quint32>{8});
    EXPECT_EQ(doc.value(requirementScriptsKey), requirements) << "a phase without the IDs is not rewritten";
    EXPECT_FALSE(Tools::deleteExecuteDataForFiles({100, 101}, doc));
}

TEST(FilesetScriptOptions, Renumbering)
{
    PListDocument doc = perPhaseDoc();
    Tools::setExecOptionsForFile(7, true, 0, {QStringLiteral("seven")}, {}, false, doc);
    Tools::setExecOptionsForFile(9, true, 0, {QStringLiteral("nine")}, {}, false, doc);
    Tools::setExecOptionsForFile(5, true, 0, {QStringLiteral("five")}, {}, false, doc);

    // Swapping two IDs swaps their options in every layout.
    EXPECT_TRUE(Tools::updateExecuteFiles({{7, 9}, {9, 7}}, doc, false));
    EXPECT_EQ(ids(phase(doc, kActivationStateActivation)), (std::vector<quint32>{9, 7}));
    EXPECT_EQ(ids(phase(doc, kActivationStateVerification)), std::vector<quint32>{9});
    EXPECT_EQ(ids(phase(doc, kActivationStateRequirements)), std::vector<quint32>{4}) << "unmapped entries stay";
    Tools::ExecuteFileMap map = Tools::parseExecuteFileData(doc);
    EXPECT_EQ(map.keys(), (QList<quint32>{5, 7, 9}));
    EXPECT_EQ(arguments(map[9]), QStringList{QStringLiteral("seven")});
    EXPECT_EQ(arguments(map[7]), QStringList{QStringLiteral("nine")});
    EXPECT_EQ(map[9].id(), 9u);

    // Mapping each ID to itself changes nothing unless unmapped entries are dropped.
    EXPECT_FALSE(Tools::updateExecuteFiles({{7, 7}, {9, 9}, {5, 5}, {4, 4}}, doc, false));
    EXPECT_TRUE(Tools::updateExecuteFiles({{7, 7}, {9, 9}, {5, 5}, {4, 4}}, doc, true))
        << "with dropUnmapped every decodable phase list is stored again";

    EXPECT_TRUE(Tools::updateExecuteFiles({{9, 19}}, doc, true));
    EXPECT_EQ(ids(phase(doc, kActivationStateActivation)), std::vector<quint32>{19});
    EXPECT_TRUE(phase(doc, kActivationStateRequirements).filestoexecute().empty());
    EXPECT_EQ(Tools::parseExecuteFileData(doc).keys(), QList<quint32>{19});

    EXPECT_TRUE(Tools::moveExecuteDataToAnotherFile(19, 3, doc));
    EXPECT_EQ(ids(phase(doc, kActivationStateActivation)), std::vector<quint32>{3});
    EXPECT_EQ(Tools::parseExecuteFileData(doc).keys(), QList<quint32>{3});
    EXPECT_FALSE(Tools::moveExecuteDataToAnotherFile(50, 51, doc));
}

TEST(FilesetScriptOptions, RenumberedEntryLandingOnAKeptOneWins)
{
    PListDocument doc;
    Tools::setExecOptionsForFile(1, true, 0, {QStringLiteral("one")}, {}, false, doc);
    Tools::setExecOptionsForFile(2, true, 0, {QStringLiteral("two")}, {}, false, doc);
    EXPECT_TRUE(Tools::updateExecuteFiles({{1, 2}}, doc, false));
    const Tools::ExecuteFileMap map = Tools::parseExecuteFileData(doc);
    ASSERT_EQ(map.keys(), QList<quint32>{2});
    EXPECT_EQ(arguments(map[2]), QStringList{QStringLiteral("one")});
}

TEST(FilesetScriptOptions, MovingAFileToAnotherList)
{
    PListDocument source = perPhaseDoc();
    PListDocument target;
    target.insert(activationScriptsKey, list("filesToExecute { id: 1 }"));
    EXPECT_TRUE(Tools::moveFileExecuteData(7, source, target));
    EXPECT_EQ(ids(phase(source, kActivationStateActivation)), std::vector<quint32>{9});
    EXPECT_TRUE(phase(source, kActivationStateVerification).filestoexecute().empty());
    EXPECT_EQ(ids(phase(target, kActivationStateActivation)), (std::vector<quint32>{1, 7})) << "appended";
    EXPECT_EQ(ids(phase(target, kActivationStateVerification)), std::vector<quint32>{7}) << "created";
    EXPECT_FALSE(Tools::moveFileExecuteData(7, source, target));

    // The older layouts move into the target's older layouts.
    PListDocument oldSource;
    Tools::setExecOptionsForFile(5, false, 2, {QStringLiteral("-q")}, {}, false, oldSource);
    Tools::setExecOptionsForFile(6, true, 0, {}, {}, false, oldSource);
    PListDocument oldTarget;
    EXPECT_TRUE(Tools::moveFileExecuteData(5, oldSource, oldTarget));
    EXPECT_EQ(Tools::parseExecuteFileData(oldSource).keys(), QList<quint32>{6});
    const Tools::ExecuteFileMap moved = Tools::parseExecuteFileData(oldTarget);
    ASSERT_EQ(moved.keys(), QList<quint32>{5});
    EXPECT_FALSE(moved[5].wait());
    EXPECT_EQ(arguments(moved[5]), QStringList{QStringLiteral("-q")});
}

TEST(FilesetScriptOptions, ReadsWhatItWroteThroughAPropertyListFile)
{
    PListDocument doc = perPhaseDoc();
    Tools::setExecOptionsForFile(11, false, 3, {QStringLiteral("--all")}, {}, true, doc, kActivationStateActivation);
    const QString path = hxtest::tempPath(QStringLiteral("props.plist"));
    ASSERT_TRUE(doc.save(path, true));
    const PListDocument read = PListDocument::fromPath(path, false);
    EXPECT_EQ(ids(phase(read, kActivationStateActivation)), (std::vector<quint32>{7, 9, 11}));
    const FileToExecute eleven = Tools::parseExecuteFileData(read)[11];
    EXPECT_FALSE(eleven.wait());
    EXPECT_EQ(eleven.wait_minutes(), 3);
    EXPECT_TRUE(eleven.dos_window());
}

} // namespace
