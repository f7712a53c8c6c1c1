// The catalog file "theCatalog": its bytes against fixtures written from the file's layout by
// an independent script, every stored field through a save and a read, cut and damaged files
// (an error and the old state, never a crash, and the file kept aside), the values kept in
// the settings store beside it, and a write that cannot be committed.
#include "support/DataRoot.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/settings/PathTool.h"

#include "core/foundation/Utilities.h"
#include "support/CatalogTestAccess.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using HX::ActionType;
using HX::Catalog;

// Runs the Python script with the kind and an output path, then returns the bytes it wrote. A
// script that does not start, takes more than 30 seconds or exits with an error gives an empty
// array, which is why several tests assert a non-empty fixture first: the loops over its bytes
// would otherwise run zero times and pass.
QByteArray fixture(const char* kind)
{
    const QString out = hxtest::tempPath(QStringLiteral("fixture-") + QLatin1String(kind));
    QProcess python;
    python.start(QStringLiteral(HX_PYTHON3),
                 {hxtest::testDataPath(QStringLiteral("QtClient/testdata/catalog_fixture.py")), QLatin1String(kind), out});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {};
    QFile file(out);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QString catalogPath() { return HX::PathTool::catalogFilePath(); }

// GoogleTest builds a new object of this class for each test, so the data root is in place before
// the test body makes its first catalog and outlives every catalog local to that body.
class CatalogFile : public ::testing::Test {
protected:
    hxtest::DataRoot m_dataRoot;
};

// Same set-up under a second name, so the tests of the settings store can be selected apart from
// those of the file.
class CatalogSettings : public CatalogFile {};

// Has to run before the catalog under test is made, because the constructor is what reads the
// file. The ASSERT inside leaves just this helper: the test is marked as failed but its body goes
// on.
void writeCatalog(const QByteArray& bytes)
{
    HX::PathTool::getBasePath();
    QFile file(catalogPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A missing, an unopenable and an empty file all give an empty array, so comparing the result with
// non-empty bytes also proves that the file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Covers what a refused read must leave untouched: the header values, the three inventories and
// the work list. Imaging paths and SUFilesets are left out on purpose of the check, since they
// keep what a failed read had already given them.
bool isEmptyCatalog(const Catalog& c)
{
    return CatalogTestAccess::modelNumber(c) == 0 && CatalogTestAccess::userID(c) == ucgid_t(0) && CatalogTestAccess::reservedHeaderWord(c) == 0 && CatalogTestAccess::inventory(c).isEmpty()
        && CatalogTestAccess::deferredInventory(c).isEmpty() && CatalogTestAccess::filesetsWithRequirementFailure(c).isEmpty() && CatalogTestAccess::worklist(c).isEmpty();
}

TEST_F(CatalogFile, EmptyCatalogIsTheHeaderAndTwoZeroCounts)
{
    Catalog catalog(false);
    ASSERT_TRUE(catalog.saveCatalog());
    // Numbers are stored with the high byte first. The second word, 0x50, is 80, the length of the
    // header from the first magic to the second; 0x34 and 0x38 are 52 and 56, the lengths the
    // timeslot test uses for inventory records and work-list entries. Two zero counts of 4 bytes
    // follow, 88 bytes in all.
    const QByteArray expected = QByteArray::fromHex("48584348" "00000050" "00000000" "00000000" "00000000" "00000000"
                                                    "00000000" "00000034" "00000000" "00000038" "00000000" "00000000"
                                                    "00000000" "000000000000000000000000000000000000000000000000"
                                                    "48584348" "00000000" "00000000");
    // Compared as hex text so that a failure prints readable bytes.
    EXPECT_EQ(readFile(catalogPath()).toHex().toStdString(), expected.toHex().toStdString());
    // The literal above and the script must agree too, otherwise the other tests would rest on a
    // fixture of another layout.
    EXPECT_EQ(fixture("empty"), expected);
}

TEST_F(CatalogFile, GoldenFixtureRestoresEveryStoredFieldAndSavesToTheSameBytes)
{
    const QByteArray golden = fixture("golden");
    ASSERT_FALSE(golden.isEmpty());
    writeCatalog(golden);
    Catalog catalog(false);
    EXPECT_EQ(CatalogTestAccess::modelNumber(catalog), 77);
    // The ID is stored as two 32-bit halves: 0x12 above and 0x3456789A below make 0x123456789A.
    // Halves read in the wrong order would give another number.
    EXPECT_EQ(static_cast<quint64>(CatalogTestAccess::userID(catalog)), (0x12ULL << 32) | 0x3456789AULL);
    EXPECT_EQ(CatalogTestAccess::reservedHeaderWord(catalog), 5u);

    // One expected inventory record. The rows below fill it by position, so a changed field order
    // here changes the meaning of each row.
    struct Revision {
        uint id, version, filesetId;
        int status;
        std::int64_t statusTime, rebootDeadline;
        bool active;
    };
    // The size is compared first, so a surplus record fails even when all listed ones match. A
    // missing revision gives a null pointer, and the ASSERT stops before it is used; it leaves the
    // lambda, not the test.
    const auto check = [](const Catalog::Inventory& inventory, std::vector<Revision> rows) {
        ASSERT_EQ(inventory.size(), qsizetype(rows.size()));
        for (const Revision& r : rows) {
            SCOPED_TRACE(r.id);
            const auto rev = inventory.value(r.id);
            ASSERT_TRUE(rev);
            EXPECT_EQ(rev->revisionId, r.id);
            EXPECT_EQ(rev->version, r.version);
            EXPECT_EQ(rev->filesetId, r.filesetId);
            EXPECT_EQ(int(rev->status), r.status);
            EXPECT_EQ(rev->statusTime, r.statusTime);
            EXPECT_EQ(rev->rebootDeadline, r.rebootDeadline);
            EXPECT_EQ(rev->isActive(), r.active);
            // The file has no room for names, so a revision read back has an empty one.
            EXPECT_TRUE(rev->name.isEmpty());
        }
    };
    // The last column follows from the status: 4 and 8 count as active, 5 does not. Revision 34 is
    // the one with a restart deadline, which shows that 0 and a set deadline both survive.
    check(CatalogTestAccess::inventory(catalog), {{34, 3, 12, 4, 1700000001, 1700900000, true},
                               {35, 1, 13, 5, 1700000002, 0, false},
                               {36, 2, 14, 8, 1700000003, 0, true}});
    check(CatalogTestAccess::deferredInventory(catalog), {{40, 7, 20, 2, 1700000004, 0, false}});
    check(CatalogTestAccess::filesetsWithRequirementFailure(catalog), {{50, 9, 30, 97, 1700000005, 0, false}});

    // The size must hold before the entries are taken by index. They are expected in the order 36
    // (time 0), the download, then the activation at 1700000100.
    ASSERT_EQ(CatalogTestAccess::worklist(catalog).size(), 3);
    const auto& first = *CatalogTestAccess::worklist(catalog)[0];
    EXPECT_EQ(first.time, 0);
    EXPECT_EQ(first.type, ActionType::checkRequirements);
    EXPECT_EQ(first.filesetRevisionID, 36u);
    const auto& activate = *CatalogTestAccess::worklist(catalog)[2];
    EXPECT_EQ(activate.time, 1700000100);
    EXPECT_EQ(activate.type, ActionType::activateFiles);
    EXPECT_EQ(activate.filesetRevisionID, 34u);
    EXPECT_EQ(activate.version, 3u);
    EXPECT_EQ(activate.filesetID, 12u);
    EXPECT_EQ(activate.rebootDeadline, 1700900000);
    EXPECT_EQ(activate.associationID, 901u);
    // Each dependency is three numbers of 4 bytes, 12 bytes in the file. Two of them prove that
    // the reader steps on by the right length.
    EXPECT_EQ(activate.dependencies, (QList<HX::ActionDependency>{{5, 2, 50}, {6, 1, 60}}));
    // Checking both ends of the text shows that the timeslot was cut at its stored length, without
    // bytes of the neighbouring fields.
    EXPECT_TRUE(activate.allowedTimeslot.startsWith("BEGIN:VCALENDAR\r\n"));
    EXPECT_TRUE(activate.allowedTimeslot.endsWith("END:VCALENDAR\r\n"));
    const auto& download = *CatalogTestAccess::worklist(catalog)[1];
    EXPECT_EQ(download.type, ActionType::downloadFiles);
    EXPECT_EQ(download.associationID, 902u);
    for (const auto& a : CatalogTestAccess::worklist(catalog)) {
        // What the file does not store comes back as its fixed value.
        EXPECT_TRUE(a->name.isEmpty() && a->revisionName.isEmpty());
        EXPECT_TRUE(a->force);
        EXPECT_FALSE(a->delayed);
        EXPECT_EQ(a->distanceToTarget, 0u);
        EXPECT_EQ(a->initialTime, a->time);
    }
    // The accented letter makes the path depend on its text encoding, which plain ASCII would not
    // test.
    EXPECT_EQ(CatalogTestAccess::imagingPaths(catalog), (QMap<uint, QString>{{198, QStringLiteral("C:\\Images\\w\u00e9")}}));
    // A set with one member can be written in one order only, so the byte comparison below holds.
    // Several members are compared as a set in the next test.
    EXPECT_EQ(CatalogTestAccess::SUFilesets(catalog), (std::unordered_set<uint>{36}));

    // Saving right after reading must give the input again. A value that was read wrongly but
    // plausibly, or a field written at another place, shows up here.
    ASSERT_TRUE(catalog.saveCatalog());
    EXPECT_EQ(readFile(catalogPath()).toHex().toStdString(), golden.toHex().toStdString());
}

TEST_F(CatalogFile, SavedStateReadsBackWithSetsComparedAsSets)
{
    {
        // The inner scope ends this catalog before the second one is made and reads the file.
        Catalog catalog(false);
        // 4294967295 is the highest value of an unsigned 32-bit number; a signed conversion on the
        // way would spoil it.
        CatalogTestAccess::SUFilesets(catalog) = {1, 2, 3, 1000, 4294967295u};
        CatalogTestAccess::imagingPaths(catalog) = {{199, QString()}, {198, QStringLiteral("/Images/a")}};
        CatalogTestAccess::worklist(catalog) << std::make_shared<HX::ActionContainer>(4294967296LL + 5, ActionType::downloadFiles, 8, 1, 1,
                                                                   QStringLiteral("n"), QStringLiteral("r"),
                                                                   QList<HX::ActionDependency>{}, false, -1, 3, 9, "");
        ASSERT_TRUE(catalog.saveCatalog());
    }
    Catalog catalog(false);
    EXPECT_EQ(CatalogTestAccess::SUFilesets(catalog), (std::unordered_set<uint>{1, 2, 3, 1000, 4294967295u}));
    EXPECT_EQ(CatalogTestAccess::imagingPaths(catalog).value(198), QStringLiteral("/Images/a"));
    // Asked with contains() because value() gives an empty string for a missing key as well, and
    // could not tell a stored empty path from a lost one.
    EXPECT_TRUE(CatalogTestAccess::imagingPaths(catalog).contains(199));
    ASSERT_EQ(CatalogTestAccess::worklist(catalog).size(), 1);
    // Times are stored in 32 bits: 2^32 + 5 comes back as 5, -1 as 4294967295.
    EXPECT_EQ(CatalogTestAccess::worklist(catalog)[0]->time, 5);
    EXPECT_EQ(CatalogTestAccess::worklist(catalog)[0]->rebootDeadline, 4294967295LL);
}

TEST_F(CatalogFile, EveryCutOfTheFileIsRefusedAndLeavesTheCatalogAsItWas)
{
    const QByteArray golden = fixture("golden");
    ASSERT_FALSE(golden.isEmpty());
    Catalog catalog(false);
    // Runs from no bytes at all up to one byte short of the whole, so each strict beginning of the
    // file must be refused. The one catalog serves all rounds, which works because a refused read
    // leaves it empty.
    for (qsizetype cut = 0; cut < golden.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(catalog.readCatalogFrom(golden.left(cut), QStringLiteral("cut")));
        EXPECT_TRUE(isEmptyCatalog(catalog));
    }
    // The uncut bytes are accepted by the same catalog, so the refusals above came from the cuts
    // and not from a bad fixture.
    EXPECT_TRUE(catalog.readCatalogFrom(golden, QStringLiteral("whole")));
}

TEST_F(CatalogFile, DamagedBytesGiveAnErrorOrAUsableCatalogNeverACrash)
{
    const QByteArray golden = fixture("golden");
    const QByteArray empty = fixture("empty");
    ASSERT_FALSE(golden.isEmpty());
    ASSERT_FALSE(empty.isEmpty());
    auto catalog = std::make_unique<Catalog>(false);
    for (qsizetype at = 0; at < golden.size(); ++at) {
        // Inverts all bits, the highest or the lowest bit of the byte. A count of 0x03 becomes
        // 0xFC, 0x83 and 0x02 in turn: far too large twice, and once just one too small.
        for (char flip : {char(0xFF), char(0x80), char(0x01)}) {
            SCOPED_TRACE(at);
            QByteArray damaged = golden;
            damaged[at] = char(damaged[at] ^ flip);
            // Damage in a plain value, such as a time, cannot be noticed, so both outcomes are
            // right. A refusal must leave the catalog empty, and then the next round can start
            // without a reset.
            if (!catalog->readCatalogFrom(damaged, QStringLiteral("damaged"))) {
                EXPECT_TRUE(isEmptyCatalog(*catalog));
                continue;
            }
            // What was accepted holds only actions the work list can order.
            for (const auto& action : CatalogTestAccess::worklist(*catalog))
                EXPECT_TRUE(HX::isValidActionType(static_cast<std::uint32_t>(action->type)));
            // Sorting must cope with whatever the reader let through, which is why unknown types
            // have to be dropped during the read.
            EXPECT_NO_THROW(catalog->sortWorklist());
            // Back to an empty catalog by a read rather than a new one: a catalog's making and
            // end each sync files to disk, which would cost this loop minutes.
            ASSERT_TRUE(catalog->readCatalogFrom(empty, QStringLiteral("empty")));
            ASSERT_TRUE(isEmptyCatalog(*catalog));
        }
    }
}

TEST_F(CatalogFile, ReaderEdgeCases)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        bool ok;
        const char* logLine;
    };
    QByteArray size100 = fixture("empty");
    // Byte 7 is the low byte of the header's second word, so 80 becomes 100. The row expects
    // success: the reader goes by the magics and does not hold this word against the real length.
    size100[7] = 100;
    QByteArray wrongInventoryMagic = fixture("golden");
    wrongInventoryMagic[wrongInventoryMagic.size() - 1] = 'X'; // trailing magic of the failed-requirement record
    // 79 bytes is one short of a header. The text in the last column is a part of the expected log
    // line, which shows that the read ended for the reason named in the row.
    const Row rows[] = {
        {"header size word 100 with right magics", size100, true, "Catalog read (model number: 0)."},
        {"79 bytes", fixture("empty").left(79), false, "Invalid catalog header when reading catalog file: "},
        {"wrong magic", QByteArray("HXCX") + fixture("empty").mid(4), false, "Invalid catalog header when reading catalog file: "},
        {"failed-requirement record with a wrong trailing magic", wrongInventoryMagic, false,
         "Invalid fileset entry when reading catalog file: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new log for each row, opened before the catalog, so a line from an earlier row cannot
        // satisfy this one.
        hxtest::LogFile log;
        Catalog catalog(false);
        EXPECT_EQ(catalog.readCatalogFrom(row.bytes, catalogPath()), row.ok);
        EXPECT_FALSE(log.containing(QLatin1String(row.logLine)).isEmpty()) << log.messages().join('\n').toStdString();
    }
}

TEST_F(CatalogFile, FailedReadKeepsWhatTheImagingAndUpdateSectionsGave)
{
    QByteArray bytes = fixture("golden");
    // The last byte belongs to the failed-requirement record, which is stored at the very end. By
    // then the imaging and update sections have been read.
    bytes[bytes.size() - 1] = 'X';
    Catalog catalog(false);
    EXPECT_FALSE(catalog.readCatalogFrom(bytes, QStringLiteral("x")));
    EXPECT_TRUE(isEmptyCatalog(catalog));
    // These two are not taken back when a later section fails, unlike the inventories and the work
    // list.
    EXPECT_EQ(CatalogTestAccess::imagingPaths(catalog).size(), 1);
    EXPECT_EQ(CatalogTestAccess::SUFilesets(catalog).size(), 1u);
}

TEST_F(CatalogFile, DuplicateInventoryRecordKeepsTheFirst)
{
    QByteArray bytes = fixture("golden");
    // Make the second inventory record (revision 35) name revision 34.
    const qsizetype second = 80 + 52 + 8;
    // Records start at byte 80 and take 52 bytes, so the second starts at 132, and its revision ID
    // lies 8 bytes in, at 140. Byte 143 is the low byte of that ID; setting it turns 35 into 34.
    bytes[second + 3] = 34;
    hxtest::LogFile log;
    Catalog catalog(false);
    ASSERT_TRUE(catalog.readCatalogFrom(bytes, QStringLiteral("x")));
    EXPECT_EQ(CatalogTestAccess::inventory(catalog).size(), 2);
    // Version 3 comes from the first record; the second carried version 1 and would show if it had
    // replaced the first.
    EXPECT_EQ(CatalogTestAccess::inventory(catalog).value(34)->version, 3u);
    // The log counts records read, not records kept: 3 here, although the inventory holds 2.
    EXPECT_FALSE(log.containing(QStringLiteral("Read 3 inventory records from the disk Catalog")).isEmpty());
}

TEST_F(CatalogFile, EarlierEightByteDependencyIsReadAndTheNextEntryToo)
{
    Catalog catalog(false);
    ASSERT_TRUE(catalog.readCatalogFrom(fixture("legacy-dependency"), QStringLiteral("x")));
    ASSERT_EQ(CatalogTestAccess::worklist(catalog).size(), 2);
    // The 8-byte form holds two numbers, 5 and 2. The third is filled with the first one, hence 5
    // again.
    EXPECT_EQ(CatalogTestAccess::worklist(catalog)[0]->dependencies, (QList<HX::ActionDependency>{{5, 2, 5}}));
    // The second entry comes out right only if the reader moved on by 8 bytes for the short
    // dependency; with 12 it would start 4 bytes too late.
    EXPECT_EQ(CatalogTestAccess::worklist(catalog)[1]->filesetRevisionID, 8u);
    EXPECT_EQ(CatalogTestAccess::worklist(catalog)[1]->type, ActionType::activateFiles);
}

TEST_F(CatalogFile, TimeslotLongerThanTheRestFailsTheRead)
{
    // The third work-list entry of the golden file carries a timeslot: keep 10 of its bytes.
    const qsizetype slotStart = 80 + 4 * 52 + 3 * 56 + 2 * 12;
    // Header, four inventory records (three held, one deferred), three entries and two
    // dependencies make 80 + 208 + 168 + 24 = 480 bytes, so 490 are kept. The entry itself is
    // whole; its stated timeslot length is more than what is left.
    const QByteArray bytes = fixture("golden").left(slotStart + 10);
    hxtest::LogFile log;
    Catalog catalog(false);
    EXPECT_FALSE(catalog.readCatalogFrom(bytes, QStringLiteral("x")));
    EXPECT_FALSE(log.containing(QStringLiteral("Invalid action allowed timeslots string in the worklist")).isEmpty());
}

TEST_F(CatalogFile, UnknownStoredActionTypesAreDroppedNotSorted)
{
    hxtest::LogFile log;
    Catalog catalog(false);
    ASSERT_TRUE(catalog.readCatalogFrom(fixture("bad-type"), QStringLiteral("x")));
    ASSERT_EQ(CatalogTestAccess::worklist(catalog).size(), 1);
    EXPECT_EQ(CatalogTestAccess::worklist(catalog)[0]->filesetRevisionID, 4u);
    // One line for each dropped entry. The read as a whole still succeeds and keeps the entry with
    // a known type.
    EXPECT_EQ(log.containing(QStringLiteral("unknown action type")).size(), 2);
}

TEST_F(CatalogFile, UnreadableCatalogIsKeptAsideAndTheNextSaveStartsAFreshFile)
{
    // The work list starts at byte 288, so 300 bytes end 12 bytes into its first entry: the header
    // and the inventory records are good, and the read still fails.
    const QByteArray damaged = fixture("golden").left(300);
    writeCatalog(damaged);
    {
        Catalog catalog(false);
        EXPECT_TRUE(isEmptyCatalog(catalog));
        EXPECT_FALSE(QFile::exists(catalogPath()));
        EXPECT_EQ(readFile(catalogPath() + QStringLiteral(".corrupt")), damaged);
        ASSERT_TRUE(catalog.saveCatalog());
    }
    // 88 bytes are the 80-byte header and two zero counts: nothing of the damaged file got into
    // the new one.
    EXPECT_EQ(readFile(catalogPath()).size(), 88);
    // The save leaves the copy that was put aside alone.
    EXPECT_EQ(readFile(catalogPath() + QStringLiteral(".corrupt")), damaged);
    // A missing file is nothing to keep.
    QFile::remove(catalogPath());
    QFile::remove(catalogPath() + QStringLiteral(".corrupt"));
    Catalog fresh(false);
    EXPECT_FALSE(QFile::exists(catalogPath() + QStringLiteral(".corrupt")));
}

// The status print leaves a damaged file for the daemon; a catalog read after it in the same
// process sets the file aside as usual.
TEST_F(CatalogFile, TheStatusPrintReadsOnlyForItself)
{
    const QByteArray damaged = fixture("golden").left(300);
    writeCatalog(damaged);
    // A null result stands for a catalog that could not be read.
    EXPECT_TRUE(Catalog::printCatalogStatus().isNull());
    // The same damaged bytes that a catalog's constructor would move away must still be in place
    // here.
    EXPECT_EQ(readFile(catalogPath()), damaged);
    EXPECT_FALSE(QFile::exists(catalogPath() + QStringLiteral(".corrupt")));

    Catalog catalog(false);
    EXPECT_FALSE(QFile::exists(catalogPath()));
    EXPECT_EQ(readFile(catalogPath() + QStringLiteral(".corrupt")), damaged);
}

TEST_F(CatalogFile, SaveThatCannotBeCommittedFailsAndKeepsTheOldFile)
{
    // Made while the path is still free; the folder goes there afterwards, so it is the save that
    // meets it and not the constructor.
    Catalog catalog(false);
    // A folder in the file's place: no rename can replace it, also for root.
    ASSERT_TRUE(QDir().mkpath(catalogPath()));
    hxtest::LogFile log;
    EXPECT_FALSE(catalog.saveCatalog());
    EXPECT_FALSE(log.containing(QStringLiteral("Failed to commit theCatalog file.")).isEmpty());
    EXPECT_TRUE(QFileInfo(catalogPath()).isDir());
}

// Opens the store in which the catalog keeps the values that have no place in its file. They lie
// there as maps whose keys are revision numbers written as text, such as "34".
std::unique_ptr<QSettings> store()
{
    return HX::Utilities::localSettings(QSettings::SystemScope, QStringLiteral("Halvex"), QStringLiteral("Client"));
}

TEST_F(CatalogSettings, ValuesBesideTheFileSurviveARestart)
{
    {
        Catalog catalog(false);
        // The revision has to be in the inventory for its dependents to come back: after the
        // restart they are read from the entry for 34.
        auto revision = QSharedPointer<HX::FilesetContainer>::create(&catalog, 34, 3, 12, QString(), QString(),
                                                                     kFSActive, 1700000000L);
        revision->_dependentRevisions = {7, 8};
        CatalogTestAccess::inventory(catalog).insert(34, revision);
        CatalogTestAccess::filesetsInstalledViaKiosk(catalog) = {34, 35};
        gpb_client::FilesetScriptStatus script;
        script.set_file_id(9);
        script.set_script_path("/tmp/x.sh");
        script.set_exit_code(3);
        CatalogTestAccess::scriptStatus(catalog)[34] << script;
        CatalogTestAccess::filesetReinstallCounters(catalog)[34] = 2;
        ASSERT_TRUE(catalog.saveCatalog());
        // Already on disk before the catalog ends (a crash keeps the counters).
        EXPECT_EQ(store()->value(QStringLiteral("FilesetReinstallCounters")).toMap().value(QStringLiteral("34")).toUInt(), 2u);
    }
    Catalog catalog(false);
    // Read by a second catalog, made after the first has ended, so every value here has been
    // through the stores on disk.
    EXPECT_EQ(CatalogTestAccess::inventory(catalog).value(34)->_dependentRevisions, (std::unordered_set<uint>{7, 8}));
    EXPECT_EQ(CatalogTestAccess::filesetsInstalledViaKiosk(catalog), (std::unordered_set<uint>{34, 35}));
    ASSERT_EQ(CatalogTestAccess::scriptStatus(catalog).value(34).size(), 1);
    EXPECT_EQ(CatalogTestAccess::scriptStatus(catalog).value(34)[0].script_path(), "/tmp/x.sh");
    EXPECT_EQ(CatalogTestAccess::scriptStatus(catalog).value(34)[0].exit_code(), 3);
    EXPECT_EQ(CatalogTestAccess::filesetReinstallCounters(catalog).value(34), 2u);
}

TEST_F(CatalogSettings, KeysThatAreNoRevisionNumberLoadAsRevisionZero)
{
    {
        auto s = store();
        // "abc" is no number and turns into revision 0, which takes the counter 4; "12" beside it
        // loads as usual.
        s->setValue(QStringLiteral("FilesetReinstallCounters"), QVariantMap{{QStringLiteral("abc"), 4}, {QStringLiteral("12"), 1}});
        gpb_client::FilesetScriptStatus script;
        script.set_file_id(1);
        // 99999999999 is above 4294967295 and so also becomes revision 0. A QVariantMap is walked
        // in key order, where digits come before letters, so the empty list is met first and the
        // script of "abc" after it.
        s->setValue(QStringLiteral("ScriptStatus"),
                    QVariantMap{{QStringLiteral("abc"), QVariantList{QByteArray::fromStdString(script.SerializeAsString())}},
                                {QStringLiteral("99999999999"), QVariantList{}}});
        s->sync();
    }
    Catalog catalog(false);
    EXPECT_EQ(CatalogTestAccess::filesetReinstallCounters(catalog).value(0), 4u);
    EXPECT_EQ(CatalogTestAccess::filesetReinstallCounters(catalog).value(12), 1u);
    EXPECT_EQ(CatalogTestAccess::scriptStatus(catalog).value(0).size(), 1);
    // An entry is made for every key, also one whose list is empty (here also revision 0).
    EXPECT_TRUE(CatalogTestAccess::scriptStatus(catalog).contains(0));
}

TEST_F(CatalogSettings, ExtractListFromList)
{
    // A list whose single element is itself a list is replaced by that inner list. With two
    // elements, or a single element that is no list, the outer list comes back as it is, and an
    // invalid value gives an empty list.
    EXPECT_TRUE(Catalog::extractListFromList(QVariant()).isEmpty());
    // The inner list is wrapped in a QVariant by hand so that it becomes one element, rather than
    // the braces being taken as a copy of it.
    EXPECT_EQ(Catalog::extractListFromList(QVariantList{QVariant(QVariantList{1, 2})}), (QVariantList{1, 2}));
    EXPECT_EQ(Catalog::extractListFromList(QVariantList{QVariantList{1}, 3}).size(), 2);
    EXPECT_EQ(Catalog::extractListFromList(QVariantList{5}), (QVariantList{5}));
}

} // namespace
