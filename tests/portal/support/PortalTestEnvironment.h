#pragma once
// Per-test temporary folder (also the test's HOME) and small file helpers for the portal suites.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <functional>

#include <ostream>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace portaltest {

class TempHomeListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override;
    void OnTestEnd(const ::testing::TestInfo&) override;
};

// The current test's temporary folder (HOME points at it); the system root is its "root" folder.
QString tempDir();
QString tempPath(const QString& name);
// A fixed system path ("/usr/local/etc/...") below the test's system root.
QString rootPath(const QString& path);
void writeFile(const QString& path, const QByteArray& data);
QByteArray readFile(const QString& path);
QString testdata(const QString& name);

// Runs a program to completion (bounded); its exit code, -1 when it did not finish.
int run(const QString& program, const QStringList& args, QByteArray* out = nullptr, QByteArray* err = nullptr,
        const QByteArray& input = QByteArray(), int timeoutMs = 60000);
// python3 with the generated schema modules on its path.
int runPython(const QStringList& args, QByteArray* out = nullptr, QByteArray* err = nullptr,
              const QByteArray& input = QByteArray());

// The daemon's configuration below the test's root, naming its portal port; make_plist.py's
// exit code (its complaint in err).
int writeDaemonConfiguration(quint16 kioskPort, QByteArray* err);

// Runs the event loop until done() holds or the time runs out; true when it holds.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

} // namespace portaltest
