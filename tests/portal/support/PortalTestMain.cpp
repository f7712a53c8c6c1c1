// Test main of the portal suites: the application object, the unit-test flag, and HOME pointed
// at a fresh temporary folder for every test, so the log file and settings never touch the
// real home folder.
#include "support/PortalTestEnvironment.h"
#include "tests/support/TestProcessGuard.h"

#include "core/foundation/ProcessFlags.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

int main(int argc, char** argv)
{
    hxtest::guardTestProcess(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    setUnitTesting();
    QCoreApplication app(argc, argv);
    QThread::currentThread()->setObjectName(QStringLiteral("main"));
    ::testing::UnitTest::GetInstance()->listeners().Append(new portaltest::TempHomeListener);
    return RUN_ALL_TESTS();
}
