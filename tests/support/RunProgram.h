#pragma once
// Runs a program to completion for a test, with Qt Core alone, so that the daemon's suites and
// the portal's (which link no daemon code) share it.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace hxtest {

// Runs a program to completion (bounded by timeoutMs); returns its exit code, -1 when it did
// not finish. Standard output and error are returned when asked for. extraEnvironment is added
// to this process's environment for the program.
int runProgram(const QString& program, const QStringList& args, QByteArray* out = nullptr,
               QByteArray* err = nullptr, int timeoutMs = 60000, const QByteArray& input = QByteArray(),
               const QMap<QString, QString>& extraEnvironment = {});

} // namespace hxtest
