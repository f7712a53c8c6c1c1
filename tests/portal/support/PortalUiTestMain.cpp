// Test main of the portal's screen suites: a private virtual X server (Xvfb, display chosen by
// the server), fixed fonts (DejaVu only), locale, time zone and the software renderer, so the
// screens draw the same on every machine; then the application object and the suites.
#include "support/PortalTestEnvironment.h"
#include "tests/support/TestProcessGuard.h"
#include "tests/support/Xvfb.h"

#include "core/foundation/ProcessFlags.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

QString writeFontConfig(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("fonts.conf"));
    portaltest::writeFile(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                                "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                                "  <cachedir>" + dir.filePath(QStringLiteral("cache")).toUtf8() + "</cachedir>\n"
                                "  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>\n"
                                "</fontconfig>\n");
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    hxtest::guardTestProcess(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    setUnitTesting();
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    QTemporaryDir scratch;
    QProcess xvfb;
    const QByteArray display = hxtest::startXvfb(xvfb, QStringLiteral("1280x800x24"));
    if (display.isEmpty())
        return 1;
    qputenv("DISPLAY", ":" + display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("FONTCONFIG_FILE", writeFontConfig(scratch).toUtf8());
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("TZ", "UTC");
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    qputenv("QT_SCALE_FACTOR", "1");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    int rc = 0;
    {
        QGuiApplication app(argc, argv);
        QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        QThread::currentThread()->setObjectName(QStringLiteral("main"));
        ::testing::UnitTest::GetInstance()->listeners().Append(new portaltest::TempHomeListener);
        rc = RUN_ALL_TESTS();
    }
    xvfb.terminate();
    if (!xvfb.waitForFinished(5000))
        xvfb.kill();
    return rc;
}
