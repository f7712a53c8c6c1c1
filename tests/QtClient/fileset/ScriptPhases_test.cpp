// The script phases of a revision: file scripts run from their target paths, embedded scripts
// written into a private folder, run and removed, what their exit codes make of the phase and
// the records the catalog keeps. Real /bin/sh scripts through the real launcher.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/fileset/FilesetContainer.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/ProcessLauncher.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include "support/LogFile.h"
#include "support/TestRoot.h"
#include "support/CatalogTestAccess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {


// Hands every request to the real launcher, allowing its program first: embedded scripts get a
// fresh private folder, so their paths are not known in advance.
class PassThroughLauncher : public HX::ProcessLauncher {
public:
    // The real launcher is fetched before this one takes its place. In the other order instance()
    // could return this object, and run would call itself without end.
    PassThroughLauncher() : m_real(HX::ProcessLauncher::instance()) { HX::ProcessLauncher::setInstance(this); }
    // Unregisters before the object goes away, so no pointer to a destroyed launcher stays behind.
    ~PassThroughLauncher() override { HX::ProcessLauncher::setInstance(nullptr); }
    HX::ProcessResult run(const HX::ProcessRequest& request) override
    {
        {
            // The lock covers the list alone and is released before the script runs, so a long
            // script does not hold up another request. Tests read the list without the lock, after
            // their runs have returned.
            std::lock_guard<std::mutex> lock(m_mutex);
            requests.append(request);
        }
        HX::ProcessLauncher::allowInTests(request.program);
        return m_real.run(request);
    }
    QList<HX::ProcessRequest> requests;

private:
    HX::ProcessLauncher& m_real;
    std::mutex m_mutex;
};

// With the defaults the entry asks to be waited for and names 0 minutes.
gpb_client::FileToExecute entry(quint32 id, bool wait = true, qint32 minutes = 0)
{
    gpb_client::FileToExecute e;
    e.set_id(id);
    e.set_wait(wait);
    e.set_wait_minutes(minutes);
    return e;
}

// Tests describe scripts with addFile or addEmbedded, list them for a phase with setPhase and run
// that phase. What ran is read from the trace file, what was reported from the catalog's records,
// and how it was started from launcher.requests.
class ScriptPhasesTest : public ::testing::Test {
protected:
    static constexpr uint kRevision = 812;

    void SetUp() override
    {
        // The slash at the end matters, because paths are built by plain concatenation such as
        // root + name.
        root = hxtest::tempPath(QStringLiteral("root/"));
        QDir().mkpath(root);
        HX::FilesetContainer::setQAGlobalRootPath(root);
        HX::File::setQARootPath(hxtest::tempPath(QStringLiteral("logs")));
        trace = root + "trace";
        catalog = HX::Catalog::instance();
        fileset = std::make_unique<HX::FilesetContainer>(nullptr, kRevision, 1, 33, "Scripts", "1.0",
                                                         kFSSuccess, 0);
        fileset->containerProcessed = true;
    }

    // A script that notes its tag in the trace file and exits with code.
    QByteArray body(const QString& tag, int code) const
    {
        // Appending with >> keeps one line for each run, in the order of the runs. The quotes hold
        // a trace path with spaces together.
        return QStringLiteral("#!/bin/sh\necho %1 >> '%2'\nexit %3\n").arg(tag, trace).arg(code).toUtf8();
    }
    // A file of the revision at root/name, executable.
    void addFile(quint32 id, const QString& name, const QByteArray& content)
    {
        // A second call with the same ID rewrites the script and replaces its record in the
        // revision, which is how a test changes an exit code between two runs.
        const QString path = root + name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        // Rights go to the owner alone, so no other account can write to the script.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto item = QSharedPointer<HX::File>::create(kRevision, id, 99, name, 0, 0, 0, 0, content.size(), 0, 0, 0, 0,
                                                     accessRecord{}, HX::File::kExecutableFlag, QByteArray());
        item->targetPath = path;
        fileset->files[id] = item;
    }
    // Replaces the list the phase had before. An empty list is useful too: it puts the properties
    // into the layout with one list per phase.
    void setPhase(ActivationState state, const QList<gpb_client::FileToExecute>& entries)
    {
        gpb_client::FileToExecuteArray array;
        for (const auto& e : entries)
            *array.add_filestoexecute() = e;
        FilesetPropertyTools::setExecuteFilesForActivationState(state, fileset->filesetProperties, array);
    }
    void addEmbedded(quint32 id, const QString& path, const QByteArray& content)
    {
        FilesetPropertyTools::EmbeddedScriptMap scripts;
        // The map is stored as a whole, so it is read first; otherwise a second script would push
        // out the first. A script with an ID already in the map is replaced.
        FilesetPropertyTools::getEmbeddedScripts(fileset->filesetProperties, scripts);
        gpb_client::EmbeddedScript script;
        script.set_path(path.toStdString());
        script.set_contents(content.toStdString());
        scripts.insert(id, script);
        FilesetPropertyTools::setEmbeddedScripts(fileset->filesetProperties, scripts);
    }
    QStringList traced() const
    {
        QFile file(trace);
        // No trace file means that no script has run, and gives the same empty list as an empty
        // file.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QMap<quint32, gpb_client::FilesetScriptStatus> records() const
    {
        QMap<quint32, gpb_client::FilesetScriptStatus> byFile;
        // Keyed by file ID, so two records for one file would show up as one. A test that must
        // rule out duplicates has to count the catalog's own list.
        for (const auto& record : CatalogTestAccess::scriptStatus(*catalog).value(kRevision))
            byFile.insert(record.file_id(), record);
        return byFile;
    }

    QString root;
    QString trace;
    HX::Catalog* catalog = nullptr;
    std::unique_ptr<HX::FilesetContainer> fileset;
    PassThroughLauncher launcher;
};

TEST_F(ScriptPhasesTest, EveryPhaseRunsItsOwnScriptsInTheLifeOfARevision)
{
    addEmbedded(1, "/opt/checks/requirement.sh", body("requirements", 0));
    addEmbedded(2, "/opt/checks/preflight.sh", body("preflight", 0));
    setPhase(kActivationStateRequirements, {entry(1)});
    setPhase(kActivationStatePreflight, {entry(2)});
    const std::pair<ActivationState, QString> filePhases[] = {
        {kActivationStateActivation, "activation"},
        {kActivationStatePostflight, "postflight"},
        {kActivationStateVerification, "verification"},
        {kActivationStatePreUninstallation, "preuninstall"},
        {kActivationStatePostUninstallation, "postuninstall"},
    };
    // IDs follow the order of filePhases: activation gets 10, postflight 11 and verification 12,
    // the one looked up below.
    quint32 id = 10;
    for (const auto& [state, tag] : filePhases) {
        addFile(id, tag + ".sh", body(tag, 0));
        setPhase(state, {entry(id)});
        ++id;
    }

    EXPECT_EQ(fileset->executeEmbeddedScripts(kActivationStateRequirements), 0);
    EXPECT_EQ(fileset->executeEmbeddedScripts(kActivationStatePreflight), 0);
    for (const auto& [state, tag] : filePhases)
        EXPECT_EQ(fileset->executeAllFilesetExecutables(state), 0) << tag.toStdString();

    EXPECT_EQ(traced(), QStringList({"requirements", "preflight", "activation", "postflight", "verification",
                                     "preuninstall", "postuninstall"}));
    const auto kept = records();
    // Two embedded scripts and five file scripts leave one record each.
    ASSERT_EQ(kept.size(), 7);
    EXPECT_EQ(kept[1].activation_state(), 1u);
    EXPECT_EQ(kept[1].script_path(), "/opt/checks/requirement.sh") << "the record names the path the server gave";
    EXPECT_EQ(kept[12].activation_state(), 5u);
    EXPECT_EQ(kept[12].script_path(), (root + "verification.sh").toStdString());
    for (const auto& record : kept)
        EXPECT_EQ(record.exit_code(), 0);
    EXPECT_FALSE(QFileInfo::exists(root + "opt/checks/requirement.sh")) << "embedded scripts are removed";
    // Hidden entries are listed too, so a private folder left behind under a dotted name would be
    // found. The list is also empty when the folder does not exist.
    EXPECT_EQ(QDir(root + "opt/checks").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

TEST_F(ScriptPhasesTest, FileScriptFailureMarksThePhaseButTheRestStillRun)
{
    addFile(1, "first.sh", body("first", 4));
    addFile(2, "second.sh", body("second", 0));
    // 77 has no file in the revision. It stands between the two real scripts to show that the
    // phase goes on past it.
    setPhase(kActivationStateActivation, {entry(1), entry(77), entry(2)});
    // The -1 stems from the exit code 4 of the first script. The phase reports that something
    // failed, and the record keeps the code itself.
    EXPECT_EQ(fileset->executeAllFilesetExecutables(kActivationStateActivation), -1);
    EXPECT_EQ(traced(), QStringList({"first", "second"}));
    const auto kept = records();
    EXPECT_EQ(kept.keys(), QList<quint32>({1, 2})) << "a listed file that is not in the revision is skipped";
    EXPECT_EQ(kept[1].exit_code(), 4);

    // A newer run replaces the file's record.
    addFile(1, "first.sh", body("first", 0));
    EXPECT_EQ(fileset->executeAllFilesetExecutables(kActivationStateActivation), 0);
    EXPECT_EQ(records()[1].exit_code(), 0);
    // Counts the raw list, since records() would hide a second entry for file 1.
    EXPECT_EQ(CatalogTestAccess::scriptStatus(*catalog).value(kRevision).size(), 2);
}

TEST_F(ScriptPhasesTest, SingleListLayoutIsTheActivationPhaseOnly)
{
    addFile(1, "only.sh", body("only", 0));
    gpb_client::FileToExecuteArray array;
    *array.add_filestoexecute() = entry(1);
    // Stores one list that names no phase, the layout that containsActivationStates tells apart
    // from the one setPhase writes.
    FilesetPropertyTools::setExecuteFileData(array, fileset->filesetProperties);
    ASSERT_FALSE(FilesetPropertyTools::containsActivationStates(fileset->filesetProperties));

    // A phase without scripts of its own is a success, so 0 alone does not show that anything ran;
    // the empty trace does.
    EXPECT_EQ(fileset->executeAllFilesetExecutables(kActivationStateVerification), 0);
    EXPECT_TRUE(traced().isEmpty());
    EXPECT_EQ(fileset->executeAllFilesetExecutables(kActivationStateActivation), 0);
    EXPECT_EQ(traced(), QStringList({"only"}));
    EXPECT_TRUE(fileset->shouldExecuteFileID(1));
    EXPECT_FALSE(fileset->shouldExecuteFileID(2));
}

TEST_F(ScriptPhasesTest, PostUninstallationScriptsAreAlwaysWaitedFor)
{
    addFile(1, "post.sh", body("post", 3));
    setPhase(kActivationStateActivation, {}); // the per-phase layout
    // The entry asks not to be waited for and names 9 minutes. Both are overruled: the run is not
    // detached and its limit is 86400000 ms, which is 24 hours.
    setPhase(kActivationStatePostUninstallation, {entry(1, false, 9)});
    EXPECT_EQ(fileset->executeAllFilesetExecutables(kActivationStatePostUninstallation), -1)
        << "a detached run would have answered 0";
    ASSERT_EQ(launcher.requests.size(), 1);
    EXPECT_FALSE(launcher.requests[0].detached);
    EXPECT_EQ(launcher.requests[0].timeoutMs, 86400000);
}

TEST_F(ScriptPhasesTest, EmbeddedExitCodesDecideThePhase)
{
    // 210 is remembered while later scripts run, and 220 ends the phase at once; both are returned
    // as they are. Any other code than 0 ends the phase with 22, even after a 210: {210, 5} gives
    // 22.
    struct Case {
        const char* name;
        QList<int> codes;
        int result;
        QStringList ran;
    };
    const Case cases[] = {
        {"all succeed", {0, 0}, 0, {"s1", "s2"}},
        {"skipped, later ones still run", {210, 0}, 210, {"s1", "s2"}},
        {"220 stops", {220, 0}, 220, {"s1"}},
        {"another code stops with 22", {7, 0}, 22, {"s1"}},
        {"skipped then failed", {210, 5}, 22, {"s1", "s2"}},
    };
    for (const Case& c : cases) {
        // body() appends, so lines from the case before would be counted again.
        QFile::remove(trace);
        // Records stay until a newer run of the same file replaces them. In the third case s2 does
        // not run, and its record from the second case would make two where one is expected.
        HX::Catalog::resetInstanceForTests();
        fileset->filesetProperties = PListDocument();
        addEmbedded(1, "/opt/req/s1.sh", body("s1", c.codes[0]));
        addEmbedded(2, "/opt/req/s2.sh", body("s2", c.codes[1]));
        setPhase(kActivationStateRequirements, {entry(1), entry(2)});
        // This overload takes the revision's ID and its properties and needs no container.
        EXPECT_EQ(HX::FilesetContainer::executeEmbeddedScripts(kRevision, fileset->filesetProperties,
                                                               kActivationStateRequirements),
                  c.result)
            << c.name;
        EXPECT_EQ(traced(), c.ran) << c.name;
        const auto kept = records();
        EXPECT_EQ(kept.size(), c.ran.size()) << c.name << ": a script that did not run leaves no record";
        // The record holds the script's own code, such as 7, where the phase answers 22.
        EXPECT_EQ(kept.value(1).exit_code(), c.codes[0]) << c.name;
    }
}

TEST_F(ScriptPhasesTest, EmbeddedScriptsThatCannotRunFailWith22BeforeTheRest)
{
    hxtest::LogFile log;
    addEmbedded(1, "relative/s1.sh", body("s1", 0));
    addEmbedded(2, "/opt/req/s2.sh", body("s2", 0));
    setPhase(kActivationStatePreflight, {entry(1), entry(2)});
    // The relative path is refused before anything is started, and the valid second script is not
    // reached either. The script that never ran still gets a record, with exit code -1.
    EXPECT_EQ(fileset->executeEmbeddedScripts(kActivationStatePreflight), 22);
    EXPECT_TRUE(traced().isEmpty());
    EXPECT_EQ(log.containing("The path to a script is not valid: relative/s1.sh").size(), 1);
    EXPECT_EQ(records().value(1).exit_code(), -1);

    // Listed, but no contents carried for it.
    setPhase(kActivationStatePreflight, {entry(3), entry(2)});
    EXPECT_EQ(fileset->executeEmbeddedScripts(kActivationStatePreflight), 22);
    // Without contents there is no path to report, so the record carries a question mark in its
    // place.
    EXPECT_EQ(records().value(3).script_path(), "?");
    EXPECT_TRUE(traced().isEmpty());

    // No embedded scripts at all, another phase, no list.
    fileset->filesetProperties = PListDocument();
    setPhase(kActivationStateRequirements, {entry(1)});
    // A script is listed but the properties carry no embedded scripts at all, which gives 11
    // instead of the 22 for one missing among others.
    EXPECT_EQ(fileset->executeEmbeddedScripts(kActivationStateRequirements), 11);
    // Activation has no list here either and still gives 11, while preflight without a list gives
    // 0. So the phase is judged before the list is looked at.
    EXPECT_EQ(fileset->executeEmbeddedScripts(kActivationStateActivation), 11);
    EXPECT_EQ(fileset->executeEmbeddedScripts(kActivationStatePreflight), 0);
}

TEST_F(ScriptPhasesTest, EmbeddedScriptWaitIsEnforcedAndBounded)
{
    // Only a wait of 0 or less is raised to 5 minutes; short positive waits are kept.
    const std::pair<qint32, int> cases[] = {{0, 5 * 300000},  {30, 15 * 300000}, {-2, 5 * 300000},
                                            {8, 8 * 300000},  {1, 1 * 300000},   {4, 4 * 300000},
                                            {15, 15 * 300000}, {16, 15 * 300000}};
    for (const auto& [minutes, timeoutMs] : cases) {
        // Leaves just this row's request in the list, so the count of 1 and index 0 refer to it.
        launcher.requests.clear();
        fileset->filesetProperties = PListDocument();
        addEmbedded(1, "/opt/req/w.sh", body("w", 0));
        // The entry asks not to be waited for, and the run must still not be detached, because the
        // phase needs the exit code.
        setPhase(kActivationStateRequirements, {entry(1, false, minutes)});
        EXPECT_EQ(fileset->executeEmbeddedScripts(kActivationStateRequirements), 0) << minutes;
        ASSERT_EQ(launcher.requests.size(), 1);
        EXPECT_FALSE(launcher.requests[0].detached) << minutes;
        // Waits of 0 and -2 count as 5, and 16 and 30 as 15, before the factor of 300000 ms is
        // applied; 8 lies between and gives 2400000.
        EXPECT_EQ(launcher.requests[0].timeoutMs, timeoutMs) << minutes;
    }
}

TEST_F(ScriptPhasesTest, EmbeddedScriptNeverOverwritesWhatIsAtItsPath)
{
    QDir().mkpath(root + "opt/req");
    QFile existing(root + "opt/req/s1.sh");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    addEmbedded(1, "/opt/req/s1.sh", body("s1", 0));
    setPhase(kActivationStateRequirements, {entry(1)});
    // The script's path is already taken by a file that is no script. The trace shows that the
    // embedded contents ran, and the check below that the file there was neither overwritten nor
    // removed.
    EXPECT_EQ(fileset->executeEmbeddedScripts(kActivationStateRequirements), 0);
    EXPECT_EQ(traced(), QStringList({"s1"}));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "keep me");
}

TEST_F(ScriptPhasesTest, EmbeddedScriptThatCannotBeWrittenFailsWith22)
{
    QFile blocker(root + "opt");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where its folder must go
    blocker.close();
    addEmbedded(1, "/opt/req/s1.sh", body("s1", 0));
    // This script would go directly into the root, where nothing blocks it. The empty trace
    // therefore shows that the phase stopped at the first failure.
    addEmbedded(2, "/s2.sh", body("s2", 0));
    setPhase(kActivationStateRequirements, {entry(1), entry(2)});
    hxtest::LogFile log;
    EXPECT_EQ(fileset->executeEmbeddedScripts(kActivationStateRequirements), 22);
    EXPECT_TRUE(traced().isEmpty());
    EXPECT_EQ(log.containing("Could not create the path").size(), 1);
    // The script that could not be written is recorded, the one after it is not.
    EXPECT_EQ(records().size(), 1);
}

TEST_F(ScriptPhasesTest, RequirementScriptsDecideTheRequirementCheckLast)
{
    struct Case {
        const char* name;
        int code;
        int result;
    };
    // 210 and 220 reach the caller unchanged, as from the script phase itself. An ordinary failure
    // such as 8 is turned into 95, the code for an unmet requirement.
    const Case cases[] = {
        {"passes", 0, 0},
        {"skipped", 210, 210},
        {"will not retry", 220, 220},
        {"any other failure", 8, 95},
    };
    for (const Case& c : cases) {
        fileset->filesetProperties = PListDocument();
        addEmbedded(1, "/opt/req/check.sh", body("check", c.code));
        setPhase(kActivationStateRequirements, {entry(1)});
        EXPECT_EQ(fileset->checkRequirements(), c.result) << c.name;
    }
    // A failing list check comes first: the script does not run.
    QFile::remove(trace);
    // The properties still hold the last case's script, which exits with 8 and would give 95.
    // Getting 97 shows that the list was judged first. The trace was removed because the four
    // cases above had written to it.
    fileset->filesetProperties.insert(requirementsKey, QVariantList{"platformCheck", "windows"});
    EXPECT_EQ(fileset->checkRequirements(), 97);
    EXPECT_TRUE(traced().isEmpty());
}

} // namespace

namespace {

// Raises the shutdown flag once the file appears: a stop that comes while a script runs.
std::thread stopWhenThere(const QString& path)
{
    // The path is copied into the thread, since the caller's reference may be gone while the
    // thread still polls.
    return std::thread([path] {
        // After ten seconds the flag is raised even if the file never appeared, so the thread ends
        // and the caller's join returns.
        QDeadlineTimer deadline(10000);
        while (!QFile::exists(path) && !deadline.hasExpired())
            QThread::msleep(10);
        // The flag outlives this thread and the test. The caller has to join first and then clear
        // it.
        setShutdownRequested();
    });
}

TEST_F(ScriptPhasesTest, ARequirementScriptStoppedByTheShutdownIsNoUnmetRequirementAndLeavesNoRecord)
{
    const QString started = root + "started";
    // The file is touched before the sleep, so the stop cannot come before the script has started.
    // exec puts sleep in the shell's place, so ending the launched process ends the sleep too and
    // leaves no child behind.
    addEmbedded(1, "/opt/req/slow.sh", QStringLiteral("#!/bin/sh\ntouch '%1'\nexec sleep 30\n").arg(started).toUtf8());
    addEmbedded(2, "/opt/req/next.sh", body("next", 0));
    setPhase(kActivationStateRequirements, {entry(1), entry(2)});
    // The thread has to be running before the check, because checkRequirements blocks until its
    // script ends or is stopped.
    std::thread stopper = stopWhenThere(started);
    const int result = fileset->checkRequirements();
    // Joined before the flag is cleared: in the other order the thread could raise it afterwards,
    // and later tests would start in a shutdown.
    stopper.join();
    clearShutdownRequestedForTest();
    EXPECT_EQ(result, kFSClientAboutToClose) << "not 95: the check runs again at the next start";
    EXPECT_TRUE(traced().isEmpty()) << "no script starts after the stop";
    EXPECT_TRUE(records().isEmpty()) << "the stopped run has no result to report";
}

TEST_F(ScriptPhasesTest, APhaseOfFileScriptsIsNotedFromItsStartUntilItEnds)
{
    const QString started = root + "started";
    addFile(1, "post.sh", QStringLiteral("#!/bin/sh\ntouch '%1'\nexec sleep 30\n").arg(started).toUtf8());
    setPhase(kActivationStateActivation, {});
    setPhase(kActivationStatePostflight, {entry(1)});
    // Set before the phase starts, because the note taken at its start keeps this status.
    fileset->setStatus(kFSInstalledSuccessfully, 0);
    EXPECT_FALSE(fileset->scriptPhaseThatDidNotEnd(kActivationStatePostflight));

    std::thread stopper = stopWhenThere(started);
    EXPECT_EQ(fileset->executeAllFilesetExecutables(kActivationStatePostflight), HX::FilesetContainer::kScriptStopped);
    stopper.join();
    clearShutdownRequestedForTest();
    // Cut short: still noted, with the status the revision had as the phase began.
    fileset->setStatus(kFSDownloaded, 0);
    // The status has been changed to kFSDownloaded in between, so the expected value can come only
    // from the note and not from the current status.
    EXPECT_EQ(fileset->scriptPhaseThatDidNotEnd(kActivationStatePostflight), kFSInstalledSuccessfully);

    // Replaces the sleeping script under the same ID, so the phase can now run to its end and drop
    // the note.
    addFile(1, "post.sh", body("post", 0));
    EXPECT_EQ(fileset->executeAllFilesetExecutables(kActivationStatePostflight), 0);
    EXPECT_EQ(traced(), QStringList{"post"});
    EXPECT_FALSE(fileset->scriptPhaseThatDidNotEnd(kActivationStatePostflight)) << "forgotten once it ended";
}

} // namespace
