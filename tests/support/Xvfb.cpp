#include "tests/support/Xvfb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace hxtest {

QByteArray startXvfb(QProcess& xvfb, const QString& screen, const QString& program)
{
    // On a busy machine a start can fail on its own while other servers start beside it (the
    // keymap's compiler fails: "Failed to activate virtual core keyboard"); another try then
    // starts. The server's messages go to a file, which nothing has to drain while the tests
    // run, and are shown for each failed try.
    constexpr int kTries = 4;
    const QString errors = QDir(QDir::tempPath())
                               .filePath(QStringLiteral("xvfb-%1.err").arg(QCoreApplication::applicationPid()));
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        xvfb.setProcessChannelMode(QProcess::SeparateChannels);
        xvfb.setStandardErrorFile(errors, QIODevice::Truncate);
        xvfb.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray display;
        if (xvfb.waitForStarted(10000)) {
            // The number comes once the server is ready; a slow start under load is waited for.
            const QDeadlineTimer deadline(30000);
            while (!display.contains('\n') && xvfb.state() == QProcess::Running && !deadline.hasExpired()) {
                xvfb.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
                display += xvfb.readAllStandardOutput();
            }
        }
        if (display.contains('\n') && xvfb.state() == QProcess::Running)
            return display.trimmed();
        if (xvfb.state() != QProcess::NotRunning) {
            xvfb.terminate();
            if (!xvfb.waitForFinished(3000)) {
                xvfb.kill();
                xvfb.waitForFinished(3000);
            }
        }
        QFile said(errors);
        const QByteArray why = said.open(QIODevice::ReadOnly) ? said.readAll().right(4000) : QByteArray();
        std::fprintf(stderr, "Xvfb did not start (try %d of %d): %s\n", attempt, kTries,
                     why.isEmpty() ? xvfb.errorString().toLocal8Bit().constData() : why.constData());
        if (attempt < kTries)
            QThread::msleep(200 * attempt);
    }
    return {};
}

} // namespace hxtest
