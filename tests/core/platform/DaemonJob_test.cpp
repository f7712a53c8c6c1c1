// The daemon's systemd unit as the daemon checks it at start: written when no unit of its name
// is installed, left as the administrator set it otherwise (a disabled or masked unit is only
// logged); always the unit the tree installs.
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

TEST(DaemonJobLinux, AnInstalledUnitIsLeftAsTheAdministratorSetIt)
{
    const QString kRuntimeMask = QStringLiteral("/run/systemd/system/hxcld.service");
    const struct {
        const char* name;
        QString installedAt;
        QString maskedAt; // empty: not masked
        bool enabled;
        const char* logged; // the one INFO line, or none
    } cases[] = {
        {"installed and enabled", "/usr/local/lib/systemd/system/hxcld.service", {}, true, nullptr},
        {"installed, disabled", "/usr/local/lib/systemd/system/hxcld.service", {}, false,
         "Service unit hxcld.service is disabled: left as it is"},
        {"packaged, disabled", "/lib/systemd/system/hxcld.service", {}, false,
         "Service unit hxcld.service is disabled: left as it is"},
        {"masked", "/usr/local/lib/systemd/system/hxcld.service", kLocal, false,
         "Service unit hxcld.service is masked: left as it is"},
        {"masked while enabled", "/lib/systemd/system/hxcld.service", kLocal, true,
         "Service unit hxcld.service is masked: left as it is"},
        {"masked until the next boot", "/lib/systemd/system/hxcld.service", kRuntimeMask, false,
         "Service unit hxcld.service is masked: left as it is"},
        {"masked, no unit installed", {}, kLocal, false, "Service unit hxcld.service is masked: left as it is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* top : {"/etc", "/usr", "/lib", "/run/systemd/system"})
            QDir(HX::systemPath(top)).removeRecursively();
        if (!c.installedAt.isEmpty())
            put(HX::systemPath(c.installedAt), "[Service]\nExecStart=/usr/local/sbin/hxcld\n");
        if (!c.maskedAt.isEmpty())
            link(QStringLiteral("/dev/null"), HX::systemPath(c.maskedAt));
        if (c.enabled)
            link(c.installedAt, HX::systemPath(kWants));
        hxtest::LogFile log(101, QString::fromUtf8(c.name) + QStringLiteral(".log"));
        HX::nativeDaemonJob().ensure();
        if (c.maskedAt.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(HX::systemPath(kLocal)) || QFileInfo(HX::systemPath(kLocal)).isSymLink())
                << "an installed unit is not copied";
        else
            EXPECT_EQ(QFileInfo(HX::systemPath(c.maskedAt)).symLinkTarget(), "/dev/null") << "the mask stays";
        if (c.enabled)
            EXPECT_EQ(QFileInfo(HX::systemPath(kWants)).symLinkTarget(), c.installedAt);
        else
            EXPECT_FALSE(QFileInfo(HX::systemPath(kWants)).isSymLink()) << "a disabled unit is not enabled";
        if (!c.installedAt.isEmpty()) {
            EXPECT_EQ(readAll(HX::systemPath(c.installedAt)), "[Service]\nExecStart=/usr/local/sbin/hxcld\n");
        }
        EXPECT_TRUE(log.containing(QStringLiteral("recreating")).isEmpty());
        const QStringList info = log.containing(QStringLiteral("INFO"));
        if (c.logged) {
            ASSERT_EQ(info.size(), 1) << info.join('\n').toStdString();
            EXPECT_TRUE(info.first().contains(QString::fromUtf8(c.logged))) << info.first().toStdString();
        } else {
            EXPECT_TRUE(info.isEmpty()) << info.join('\n').toStdString();
        }
    }
}

} // namespace
