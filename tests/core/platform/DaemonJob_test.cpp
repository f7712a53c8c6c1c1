// The daemon's systemd unit as the daemon checks it at start: written when no unit of its name
// is installed, enabled again when disabled or masked, left alone otherwise; always the unit
// the tree installs.
#include "core/foundation/SystemRoot.h"
#include "core/platform/DaemonJob.h"
#include "support/LogFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kLocal = QStringLiteral("/etc/systemd/system/hxcld.service");
const QString kWants = QStringLiteral("/etc/systemd/system/multi-user.target.wants/hxcld.service");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void put(const QString& rooted, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(rooted).absolutePath());
    QFile file(rooted);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void link(const QString& target, const QString& rooted)
{
    QDir().mkpath(QFileInfo(rooted).absolutePath());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(rooted).constData()), 0);
}

TEST(DaemonJobLinux, TheUnitWrittenIsTheOneTheTreeInstalls)
{
    EXPECT_EQ(HX::daemonServiceUnitText(), readAll(QStringLiteral(HX_SOURCE_DIR "/dist/hxcld.service")));
}

TEST(DaemonJobLinux, AMissingUnitIsWrittenAndEnabledOnce)
{
    HX::DaemonJob& job = HX::nativeDaemonJob();
    EXPECT_EQ(job.definitionPath(), HX::systemPath(kLocal));
    hxtest::LogFile log;
    job.ensure();
    EXPECT_EQ(readAll(HX::systemPath(kLocal)), HX::daemonServiceUnitText());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(HX::systemPath(kLocal)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(QFileInfo(HX::systemPath(kWants)).symLinkTarget(), kLocal) << "the link as systemd reads it, outside the root";
    EXPECT_EQ(log.containing(QStringLiteral("Service unit hxcld.service missing, recreating it.")).size(), 1);

    // Changed by the administrator: kept as it is.
    put(HX::systemPath(kLocal), "[Service]\nExecStart=/opt/hxcld\n");
    job.ensure();
    EXPECT_EQ(readAll(HX::systemPath(kLocal)), "[Service]\nExecStart=/opt/hxcld\n");
    EXPECT_EQ(log.containing(QStringLiteral("recreating")).size(), 1);
}

TEST(DaemonJobLinux, AnInstalledUnitIsUsedAndADisabledOrMaskedOneEnabledAgain)
{
    const struct {
        const char* name;
        QString installedAt;
        bool masked;
        bool enabled;
        QString linkTarget;
        const char* logged;
    } cases[] = {
        {"installed and enabled", "/usr/local/lib/systemd/system/hxcld.service", false, true,
         "/usr/local/lib/systemd/system/hxcld.service", nullptr},
        {"installed, disabled", "/usr/local/lib/systemd/system/hxcld.service", false, false,
         "/usr/local/lib/systemd/system/hxcld.service", "Enabled the disabled service unit hxcld.service"},
        {"packaged, disabled", "/lib/systemd/system/hxcld.service", false, false, "/lib/systemd/system/hxcld.service",
         "Enabled the disabled service unit hxcld.service"},
        {"masked", "/usr/local/lib/systemd/system/hxcld.service", true, false,
         "/usr/local/lib/systemd/system/hxcld.service", "Removed the mask of hxcld.service"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(HX::systemPath("/etc")).removeRecursively();
        QDir(HX::systemPath("/usr")).removeRecursively();
        QDir(HX::systemPath("/lib")).removeRecursively();
        put(HX::systemPath(c.installedAt), "[Service]\nExecStart=/usr/local/sbin/hxcld\n");
        if (c.masked)
            link(QStringLiteral("/dev/null"), HX::systemPath(kLocal));
        if (c.enabled)
            link(c.installedAt, HX::systemPath(kWants));
        hxtest::LogFile log(101, QString::fromUtf8(c.name) + QStringLiteral(".log"));
        HX::nativeDaemonJob().ensure();
        EXPECT_FALSE(QFileInfo::exists(HX::systemPath(kLocal)) || QFileInfo(HX::systemPath(kLocal)).isSymLink())
            << "an installed unit is not copied";
        EXPECT_EQ(QFileInfo(HX::systemPath(kWants)).symLinkTarget(), c.linkTarget);
        EXPECT_EQ(readAll(HX::systemPath(c.installedAt)), "[Service]\nExecStart=/usr/local/sbin/hxcld\n");
        EXPECT_TRUE(log.containing(QStringLiteral("recreating")).isEmpty());
        if (c.logged)
            EXPECT_EQ(log.containing(QString::fromUtf8(c.logged)).size(), 1);
        else
            EXPECT_TRUE(log.containing(QStringLiteral("INFO")).isEmpty()) << log.messages().join('\n').toStdString();
    }
}

} // namespace
