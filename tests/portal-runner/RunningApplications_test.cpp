// The running-applications channel over a fake workspace and window server: what is listed,
// under which name, the icons, quitting, and the answers to bad arguments.
#include "portal-runner/src/RunningApplications.h"

#include "support/RunnerFakes.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

namespace {

using namespace runnertest;
using Kiosk::ActivationPolicy;

// Keeps the order of the answer, so the tests can compare order as well as content. An entry
// without a name gives an empty string, and a value that is no list gives an empty result.
QStringList names(const QVariant& list)
{
    QStringList out;
    for (const QVariant& entry : list.toList())
        out.append(entry.toMap().value("name").toString());
    return out;
}

struct ListCase {
    const char* name;
    Kiosk::RunningApplication application;
    int layer;          // of its one window; -1 for no window
    // Decides whether the name joins the expected list, which is built in the order of the cases.
    bool listed;
};

TEST(RunningApplications, ListsOnlyOrdinaryApplicationsWithANormalWindow)
{
    // The helper has no parameter for this flag, so it is set afterwards. The application still
    // gets a layer-0 window below, which leaves the flag as the only reason to drop it.
    auto terminated = app(11, "org.example.Gone", "Gone");
    terminated.terminated = true;
    const ListCase cases[] = {
        {"regular with a layer-0 window", app(10, "org.example.Editor", "Editor"), 0, true},
        {"terminated", terminated, 0, false},
        {"accessory policy", app(12, "org.example.Agent", "Agent", "", ActivationPolicy::Accessory), 0, false},
        {"background only", app(13, "org.example.Daemon", "Daemon", "", ActivationPolicy::Prohibited), 0, false},
        {"no bundle identifier", app(14, "", "Nameless"), 0, false},
        {"the runner itself", app(15, "com.halvex.river2", "Halvex Kiosk"), 0, false},
        {"Finder", app(16, "com.apple.finder", "Finder"), 0, false},
        {"an ignored helper", app(17, "com.google.Chrome.helper", "Helper"), 0, false},
        {"only a floating panel", app(18, "org.example.Panel", "Panel"), 3, false},
        {"only a status item", app(19, "org.example.Status", "Status"), 25, false},
        {"no window at all", app(20, "org.example.Windowless", "Windowless"), -1, false},
        {"another regular one", app(21, "org.example.Viewer", "Viewer"), 0, true},
    };
    // All cases share one fixture and one call. An application let through by mistake shows up as
    // an extra name, and one wrongly dropped as a gap.
    RunnerFixture fixture;
    QStringList expected;
    for (const ListCase& c : cases) {
        fixture.workspace.running.append(c.application);
        // Layer -1 adds no entry at all, so that application is known to the workspace but its
        // process owns nothing in the window list.
        if (c.layer >= 0)
            fixture.windowServer.addWindow(c.application.pid, c.layer);
        if (c.listed)
            expected.append(c.application.localizedName);
    }
    RunningApplications::registerChannel(fixture.services);
    const MethodReply reply = fixture.call(KioskChannels::kRunningApplications, "listRunningApplications");
    ASSERT_TRUE(reply.isValue()) << reply.describe().toStdString();
    EXPECT_EQ(names(reply.result()), expected);
    // The list follows the order of the workspace, so the first entry is pid 10. Taking it with
    // value(0) gives an empty map instead of a crash when the list is empty.
    const QVariantMap first = reply.result().toList().value(0).toMap();
    EXPECT_EQ(first.value("pid"), QVariant(10));
    EXPECT_EQ(first.value("iconId"), QVariant("org.example.Editor"));
    // A QVariantMap keeps its keys sorted, so this compares the complete set of fields: a field
    // added to the answer fails here too.
    EXPECT_EQ(first.keys(), (QStringList{"iconId", "name", "pid"}));
}

TEST(RunningApplications, TheRunnersOwnIdentifierIsLeftOutWhateverItIs)
{
    RunnerFixture fixture;
    // Replaces the fixture's own identifier, so pid 5 can be left out only by comparing with the
    // running application's identifier, not with a fixed one.
    fixture.application.m_bundleIdentifier = "org.example.Rebranded";
    fixture.workspace.running = {app(5, "org.example.Rebranded", "Me"), app(6, "org.example.Other", "Other")};
    fixture.windowServer.addWindow(5, 0);
    fixture.windowServer.addWindow(6, 0);
    EXPECT_EQ(names(RunningApplications::listRunningApplications(fixture.services)), QStringList{"Other"});
    // Without an identifier of its own the test is skipped.
    fixture.application.m_bundleIdentifier.clear();
    EXPECT_EQ(names(RunningApplications::listRunningApplications(fixture.services)), (QStringList{"Me", "Other"}));
}

TEST(RunningApplications, NamesComeFromTheLocalizedNameThenTheBundleThenTheIdentifier)
{
    RunnerFixture fixture;
    fixture.workspace.running = {
        app(1, "org.example.A", "Localized", "/Applications/Ignored.app"),
        app(2, "org.example.B", "", "/Applications/Example.app"),
        app(3, "org.example.C", "", "/usr/share/applications/org.example.Tool.desktop"),
        app(4, "org.example.D", "", ""),
    };
    // Without a layer-0 window each of them would be filtered out before its name mattered.
    for (qint64 pid : {1, 2, 3, 4})
        fixture.windowServer.addWindow(pid, 0);
    EXPECT_EQ(names(RunningApplications::listRunningApplications(fixture.services)),
              (QStringList{"Localized", "Example", "org.example.Tool", "org.example.D"}));
}

TEST(RunningApplications, AWindowListThatCannotBeReadListsNothing)
{
    struct Case {
        const char* name;
        QVariant answer;
    };
    // A well-formed entry for pid 7. Beside the bare 5 in the third case it shows that one bad
    // entry discards the whole list, rather than just itself.
    const QVariantMap good{{"layer", 0}, {"ownerPid", 7}};
    const Case cases[] = {
        {"missing", QVariant()},
        {"not a list", QVariant(good)},
        {"a list with a non-map", QVariantList{good, 5}},
        {"layer as text", QVariantList{QVariantMap{{"layer", "0"}, {"ownerPid", 7}}}},
        {"layer as a real number", QVariantList{QVariantMap{{"layer", 0.0}, {"ownerPid", 7}}}},
        {"no layer", QVariantList{QVariantMap{{"ownerPid", 7}}}},
        {"owner as text", QVariantList{QVariantMap{{"layer", 0}, {"ownerPid", "7"}}}},
        {"no owner", QVariantList{QVariantMap{{"layer", 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunnerFixture fixture;
        // The application would be listed if its window were found, since its pid is the 7 used in
        // the answers. An empty result therefore comes from the answer's shape alone.
        fixture.workspace.running = {app(7, "org.example.Editor", "Editor")};
        fixture.windowServer.answer = c.answer;
        EXPECT_TRUE(RunningApplications::listRunningApplications(fixture.services).isEmpty());
    }
    RunnerFixture fixture;
    // The counterpart to the refusals: a 64-bit owner is accepted next to a plain int layer, so
    // the width of an integer does not matter, while text and real numbers are turned down.
    fixture.windowServer.answer = QVariantList{QVariantMap{{"layer", 0}, {"ownerPid", qint64(7)}}};
    EXPECT_EQ(RunningApplications::pidsWithANormalWindow(fixture.windowServer), QSet<qint64>{7});
}

// One colour throughout, so scaling cannot change what a sampled pixel should be.
QImage solid(QColor colour, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

TEST(RunningApplications, IconsOfRunningThenInstalledApplicationsAs64PixelPngs)
{
    RunnerFixture fixture;
    fixture.workspace.running = {app(3, "org.example.Editor", "Editor", "/apps/running/Editor.desktop"),
                                 app(4, "org.example.NoBundle", "NoBundle", "")};
    // The editor has a different icon for its running and its installed copy, so the colour that
    // comes back tells which path was used.
    fixture.workspace.installed = {{"org.example.Editor", "/apps/installed/Editor.desktop"},
                                   {"org.example.NoBundle", "/apps/installed/NoBundle.desktop"},
                                   {"org.example.Installed", "/apps/installed/Installed.desktop"},
                                   {"org.example.Iconless", "/apps/installed/Iconless.desktop"}};
    // The sizes lie on both sides of 64: 128 has to be scaled down, 16 and 32 up.
    fixture.workspace.icons = {{"/apps/running/Editor.desktop", solid(Qt::red, 128)},
                               {"/apps/installed/Editor.desktop", solid(Qt::green, 128)},
                               {"/apps/installed/NoBundle.desktop", solid(Qt::yellow, 16)},
                               {"/apps/installed/Installed.desktop", solid(Qt::blue, 32)}};
    RunningApplications::registerChannel(fixture.services);
    struct Case {
        const char* iconId;
        std::optional<QColor> colour; // none: the answer is null
    };
    const Case cases[] = {
        {"org.example.Editor", QColor(Qt::red)},       // the running copy's bundle wins
        {"org.example.NoBundle", QColor(Qt::yellow)},  // running without a bundle: the installed one
        {"org.example.Installed", QColor(Qt::blue)},   // installed, not running
        {"org.example.Iconless", std::nullopt},        // installed, no icon to draw
        {"org.example.Unknown", std::nullopt},         // neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iconId);
        const MethodReply reply =
            fixture.call(KioskChannels::kRunningApplications, "getApplicationIcon", QVariantMap{{"iconId", c.iconId}});
        // An icon that cannot be found is still a successful reply, holding an invalid QVariant.
        // It is not an error, so this check comes before the split into the two outcomes.
        ASSERT_TRUE(reply.isValue());
        if (!c.colour) {
            EXPECT_FALSE(reply.result().isValid());
            continue;
        }
        // The type is checked before the conversion, because toByteArray would also turn text into
        // bytes and hide a wrong type.
        ASSERT_EQ(reply.result().metaType().id(), QMetaType::QByteArray);
        const QByteArray png = reply.result().toByteArray();
        EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        const QImage decoded = QImage::fromData(png, "PNG");
        ASSERT_EQ(decoded.size(), QSize(64, 64));
        EXPECT_TRUE(decoded.hasAlphaChannel());
        // The two points mirror each other in the 64-pixel square (63 - 2 = 61). A 16-pixel icon
        // placed in one corner without scaling would miss at least one of them.
        EXPECT_EQ(decoded.pixelColor(2, 2), *c.colour);
        EXPECT_EQ(decoded.pixelColor(61, 61), *c.colour);
    }
}

TEST(RunningApplications, QuitSendsTheOrdinaryRequestAndLogsIt)
{
    RunnerFixture fixture;
    // The second application has no name, which makes the log line fall back to "?".
    fixture.workspace.running = {app(42, "org.example.Editor", "Editor"), app(43, "org.example.Anon", "")};
    RunningApplications::registerChannel(fixture.services);

    MethodReply reply = fixture.call(KioskChannels::kRunningApplications, "quitApplication", QVariantMap{{"pid", 42}});
    EXPECT_EQ(reply.result(), QVariant(true));
    EXPECT_EQ(fixture.workspace.terminated, QList<qint32>{42});
    EXPECT_EQ(fixture.logLines(), QStringList{"[Halvex Kiosk] quitting Editor (pid 42)"});

    // Delivery refused: false, after the log line.
    fixture.workspace.terminateDelivers = false;
    // The pid is a qint64 here and an int in the first call; both are accepted as integers.
    reply = fixture.call(KioskChannels::kRunningApplications, "quitApplication", QVariantMap{{"pid", qint64(43)}});
    EXPECT_EQ(reply.result(), QVariant(false));
    EXPECT_EQ(fixture.logLines().last(), "[Halvex Kiosk] quitting ? (pid 43)");

    // No such application, or a number no process identifier can have: false, nothing logged.
    const qsizetype lines = fixture.logLines().size();
    // The middle value is 4294967338, whose low 32 bits are 42. Cut down to a 32-bit pid it would
    // hit the running editor, so the range has to be checked before narrowing. 99999 fits but
    // belongs to nobody.
    for (const QVariant& pid : {QVariant(99999), QVariant(qint64(42) + (qint64(1) << 32)), QVariant(-1)}) {
        reply = fixture.call(KioskChannels::kRunningApplications, "quitApplication", QVariantMap{{"pid", pid}});
        EXPECT_EQ(reply.result(), QVariant(false)) << pid.toString().toStdString();
    }
    EXPECT_EQ(fixture.logLines().size(), lines);
    // 43 is here although its delivery was refused, so the request did reach the workspace. The
    // three rejected numbers left nothing behind.
    EXPECT_EQ(fixture.workspace.terminated, (QList<qint32>{42, 43}));
}

TEST(RunningApplications, BadArgumentsAndUnknownMethods)
{
    RunnerFixture fixture;
    fixture.workspace.running = {app(42, "org.example.Editor", "Editor")};
    RunningApplications::registerChannel(fixture.services);
    struct Case {
        const char* method;
        QVariant arguments;
        const char* message;
    };
    // A missing argument and one of the wrong type get the same message. QVariant could convert
    // "42", 42.0 and true to an integer, so these cases hold the channel to checking the stored
    // type instead of converting.
    const Case cases[] = {
        {"getApplicationIcon", QVariant(), "Missing iconId"},
        {"getApplicationIcon", QVariantList{"org.example.Editor"}, "Missing iconId"},
        {"getApplicationIcon", QVariantMap{{"iconId", 5}}, "Missing iconId"},
        {"getApplicationIcon", QVariantMap{{"id", "org.example.Editor"}}, "Missing iconId"},
        {"getApplicationIcon", QVariant("org.example.Editor"), "Missing iconId"},
        {"quitApplication", QVariant(), "Missing pid"},
        {"quitApplication", QVariantMap{{"pid", "42"}}, "Missing pid"},
        {"quitApplication", QVariantMap{{"pid", 42.0}}, "Missing pid"},
        {"quitApplication", QVariantMap{{"pid", true}}, "Missing pid"},
        {"quitApplication", QVariantList{42}, "Missing pid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.arguments.toString().toStdString());
        const MethodReply reply = fixture.call(KioskChannels::kRunningApplications, c.method, c.arguments);
        ASSERT_EQ(reply.kind(), MethodReply::Kind::Error);
        EXPECT_EQ(reply.errorCode(), "badArguments");
        EXPECT_EQ(reply.errorMessage(), c.message);
        EXPECT_FALSE(reply.errorDetails().isValid());
    }
    // Pid 42 is running, so a bad argument that had been converted to it after all would have left
    // an entry here.
    EXPECT_TRUE(fixture.workspace.terminated.isEmpty());
    // A hash with text keys is a map with text keys too.
    EXPECT_TRUE(fixture.call(KioskChannels::kRunningApplications, "quitApplication", QVariantHash{{"pid", 42}})
                    .isValue());
    // An unknown method is told apart from a bad argument: it has its own kind of reply, not an
    // error code.
    EXPECT_EQ(fixture.call(KioskChannels::kRunningApplications, "listApplications").kind(),
              MethodReply::Kind::NotImplemented);
}

} // namespace
