// Reading the desktop's application entries: the command split as the entry format quotes it,
// localized names, hidden and background entries, and which entry runs a process.
#include "portal-runner/platform/DesktopEntries.h"

#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace {

using portaltest::tempPath;
using portaltest::writeFile;

TEST(DesktopEntries, TheCommandIsSplitByTheFormatsQuotingAndFieldCodesAreDropped)
{
    struct Case {
        const char* exec;
        QStringList words;
    };
    const Case cases[] = {
        {"gedit %U", {"gedit"}},
        {"/usr/bin/app --new-window %f", {"/usr/bin/app", "--new-window"}},
        {R"("/opt/My App/run" --x)", {"/opt/My App/run", "--x"}},
        {R"(sh -c "echo \"hi\" \$HOME")", {"sh", "-c", R"(echo "hi" $HOME)"}},
        {"printf 100%%", {"printf", "100%"}},
        {"  spaced   out  ", {"spaced", "out"}},
        {R"(tool "" end)", {"tool", "", "end"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kiosk::splitExec(QString::fromUtf8(c.exec)), c.words) << c.exec;
}

TEST(DesktopEntries, NamesIconsAndWhatIsNoApplication)
{
    const QString path = tempPath("org.example.Editor.desktop");
    writeFile(path, "# comment\n[Desktop Entry]\nType=Application\nName=Editor\nName[de]=Bearbeiter\n"
                    "Name[de_CH]=Editor CH\nIcon=/icons/editor.png\nExec=editor %F\n"
                    "[Desktop Action New]\nName=Ignored\nExec=other\n");
    struct Case {
        const char* locale;
        const char* name;
    };
    for (const Case& c : {Case{"C", "Editor"}, Case{"de_DE", "Bearbeiter"}, Case{"de_CH", "Editor CH"}}) {
        const auto entry = Kiosk::readDesktopEntry(path, "org.example.Editor", c.locale);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->name, c.name) << c.locale;
        EXPECT_EQ(entry->exec, QStringList{"editor"});
        EXPECT_EQ(entry->icon, "/icons/editor.png");
        EXPECT_FALSE(entry->noDisplay);
    }
    writeFile(tempPath("agent.desktop"), "[Desktop Entry]\nType=Application\nName=Agent\nNoDisplay=true\nExec=agent\n");
    EXPECT_TRUE(Kiosk::readDesktopEntry(tempPath("agent.desktop"), "agent", "C")->noDisplay);
    writeFile(tempPath("deleted.desktop"), "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
    EXPECT_FALSE(Kiosk::readDesktopEntry(tempPath("deleted.desktop"), "deleted", "C"));
    writeFile(tempPath("link.desktop"), "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n");
    EXPECT_FALSE(Kiosk::readDesktopEntry(tempPath("link.desktop"), "link", "C"));
    EXPECT_FALSE(Kiosk::readDesktopEntry(tempPath("missing.desktop"), "missing", "C"));
}

TEST(DesktopEntries, TheUsersEntriesComeFirstAndInterpretersNeedTheirScript)
{
    const QString home = tempPath("data-home");
    const QString system = tempPath("data-system");
    qputenv("XDG_DATA_HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_DIRS", system.toLocal8Bit());
    writeFile(home + "/applications/org.example.Editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Mine\nExec=/bin/sh /opt/editor.sh\n");
    writeFile(system + "/applications/org.example.Editor.desktop",
              "[Desktop Entry]\nType=Application\nName=System\nExec=/bin/true\n");
    writeFile(system + "/applications/vendor/tool.desktop",
              "[Desktop Entry]\nType=Application\nName=Tool\nExec=/bin/sh -e /opt/tool.sh\n");
    const Kiosk::DesktopEntries entries = Kiosk::DesktopEntries::load();
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");

    ASSERT_NE(entries.byId("org.example.Editor"), nullptr);
    EXPECT_EQ(entries.byId("org.example.Editor")->name, "Mine");
    ASSERT_NE(entries.byId("vendor-tool"), nullptr); // a sub-folder joins the id with '-'
    const QString shell = QFileInfo("/bin/sh").canonicalFilePath();
    EXPECT_EQ(entries.byProcess(shell, {"/opt/editor.sh"})->name, "Mine");
    EXPECT_EQ(entries.byProcess(shell, {"-e", "/opt/tool.sh"})->name, "Tool");
    EXPECT_EQ(entries.byProcess(shell, {"/opt/other.sh"}), nullptr);
    EXPECT_EQ(entries.byProcess(QFileInfo("/bin/true").canonicalFilePath(), {}), nullptr); // its id is taken
    EXPECT_EQ(entries.byPath(system + "/applications/vendor/tool.desktop")->id, "vendor-tool");
}

} // namespace
