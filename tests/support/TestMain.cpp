// Test main: a guarded process (private temporary folder, nothing left running), the
// application object, the unit-test flag and a temporary system root per test.
#include "support/TestProcessGuard.h"
#include "support/TestRoot.h"

#include "core/foundation/ProcessFlags.h"

#include <gtest/gtest.h>

#include <QThread>

#ifdef HX_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    hxtest::guardTestProcess(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
#ifdef HX_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    setUnitTesting();
    TestApplication app(argc, argv);
    QThread::currentThread()->setObjectName(QStringLiteral("main"));
    hxtest::installTempRootListener();
    return RUN_ALL_TESTS();
}
