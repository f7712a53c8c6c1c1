#pragma once
// The portal's own code as a process whose window is drawn offscreen (hx_portal_probe --screen),
// for tests that read what a user would see: every change of the window's visible texts comes
// as a line, and a click goes to the middle of an item showing a text, as a mouse would. Run as
// root, or (when the test runs as root) as one of the system's accounts that no other test
// process holds at the moment, its home a folder of that account. Every wait is bounded and
// pumps nothing but the probe's output; the probe is killed with this object.

#include "tests/support/FreeSystemAccount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace hxtest {

class ScreenProbe {
public:
    ~ScreenProbe()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // root: the system root the portal reads its configuration below; home: a folder for its
    // HOME (made here). asAccount: run as a free system account rather than as root.
    bool start(const QString& probe, const QString& root, const QString& home, bool asAccount)
    {
        QStringList command{"/usr/bin/env", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                            "XDG_DATA_HOME=" + home + "/data", "XDG_RUNTIME_DIR=" + home + "/runtime",
                            "DBUS_SESSION_BUS_ADDRESS=", probe, "--screen", root};
        QDir().mkpath(home + "/runtime");
        ::chmod(QFile::encodeName(home + "/runtime").constData(), 0700);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        if (asAccount) {
            if (!m_account.take() || !m_account.own({home, home + "/runtime"}))
                return false;
            command = m_account.setprivArguments() + command;
            m_process.start(QStringLiteral("/usr/bin/setpriv"), command);
        } else {
            m_process.start(command.takeFirst(), command);
        }
        return m_process.waitForStarted(10000);
    }
    QString account() const { return m_account.name(); }
    bool running() const { return m_process.state() == QProcess::Running; }

    const QByteArray& output()
    {
        m_output += m_process.readAll();
        return m_output;
    }
    // Every screen shown so far, in order.
    QStringList screens()
    {
        QStringList shown;
        for (const QByteArray& line : output().split('\n'))
            if (line.startsWith("screen: "))
                shown.append(QString::fromUtf8(line.mid(8)));
        return shown;
    }
    QString screen() { return screens().value(screens().size() - 1); }

    // Until the window shows what the condition asks for, for at most ms.
    bool waitForScreen(const std::function<bool(const QString&)>& shown, int ms)
    {
        QElapsedTimer waited;
        waited.start();
        while (!shown(screen())) {
            if (waited.hasExpired(ms) || !running())
                return shown(screen());
            m_process.waitForReadyRead(50);
        }
        return true;
    }
    bool waitForText(const QString& text, int ms)
    {
        return waitForScreen([&](const QString& s) { return s.contains(text); }, ms);
    }
    // The screens shown from the one at index `from` on (the screen then, and every later one).
    QStringList screensSince(qsizetype from)
    {
        const QStringList all = screens();
        return from <= 0 ? all : all.mid(from - 1);
    }
    // Lets ms pass while the probe runs, reading what it shows meanwhile.
    void watch(int ms)
    {
        QElapsedTimer waited;
        waited.start();
        while (!waited.hasExpired(ms) && running())
            m_process.waitForReadyRead(50);
        output();
    }
    // Clicks the first visible item that shows exactly text; true once the probe says it did.
    bool click(const QString& text)
    {
        const qsizetype before = output().size();
        m_process.write("click " + text.toUtf8() + "\n");
        const QByteArray said = "click: " + text.toUtf8() + "\n";
        QElapsedTimer waited;
        waited.start();
        while (!output().mid(before).contains(said)) {
            if (waited.hasExpired(5000) || !running() || output().mid(before).contains("click: nothing shows"))
                return false;
            m_process.waitForReadyRead(50);
        }
        return true;
    }

private:
    FreeSystemAccount m_account;
    QProcess m_process;
    QByteArray m_output;
};

} // namespace hxtest
