#include "support/TestRoot.h"

#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"

#include "support/ProcessState.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace hxtest {
namespace {
std::unique_ptr<QTemporaryDir> s_root;

class TempRootListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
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
        // Keep the folder of a failed test for a look at what it left.
        if (info.result() && info.result()->Failed() && s_root)
            s_root->setAutoRemove(qEnvironmentVariableIsSet("HX_KEEP_FAILED") ? false : true);
        if (!takeKeepProcessState())
            resetProcessState();
        HX::setSystemRoot(QStringLiteral("/"));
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
