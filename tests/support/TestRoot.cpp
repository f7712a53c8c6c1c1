#include "support/TestRoot.h"

#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"

#include "support/ProcessState.h"
#include "support/TestProcessGuard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace hxtest {
namespace {
std::unique_ptr<QTemporaryDir> s_root;

class TempRootListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        waitForPooledWork();
        s_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/hxtest-XXXXXX"));
        HX::setSystemRoot(s_root->path());
        clearShutdownRequestedForTest();
        resetProcessState();
        // Settings a test writes stay in its folder, never in the machine's.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, s_root->path() + QStringLiteral("/.settings-user"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                           s_root->path() + QStringLiteral("/.settings-system"));
    }
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        if (!takeKeepProcessState())
            resetProcessState();
        HX::setSystemRoot(QStringLiteral("/"));
        // Keep the folder of a failed test for a look at what it left. Otherwise it goes with
        // whatever a test locked in it (QTemporaryDir would leave an immutable file behind).
        if (s_root) {
            const bool keep = info.result() && info.result()->Failed() && qEnvironmentVariableIsSet("HX_KEEP_FAILED");
            if (!keep)
                removeTreeClearingFlags(QFile::encodeName(s_root->path()).toStdString());
            s_root->setAutoRemove(false);
        }
        s_root.reset();
    }
};
} // namespace

void installTempRootListener()
{
    rememberStartingEnvironment();
    ::testing::UnitTest::GetInstance()->listeners().Append(new TempRootListener);
}

QString tempRoot()
{
    return s_root ? s_root->path() : QDir::tempPath();
}

QString tempPath(const QString& relative)
{
    return tempRoot() + QLatin1Char('/') + relative;
}

QString testDataPath(const QString& relative)
{
    return QStringLiteral(HX_TEST_SOURCE_DIR "/") + relative;
}

QString peersDir()
{
    return QStringLiteral(HX_PEERS_DIR);
}

} // namespace hxtest
