#pragma once
// Running another program with a time-out and collecting its standard output.
// HX::Utilities::readProcessOutput goes through an ProcessExecutorInterface so that tests can
// stand a fake in place of every program it would start.

#include <QByteArray>
#include <QList>
#include <QString>

namespace HX {

class ProcessExecutorInterface {
public:
    // Starts program (a path, or a name found through the search path) and waits at most
    // timeoutMs for it to finish; output receives all standard output read by then.
    // True when the program finished in time (its exit code is not looked at); false when it
    // could not be started or ran too long, in which case it has been killed.
    virtual bool executeProcess(const QString& program, const QList<QString>& arguments, int timeoutMs,
                                QByteArray& output) const = 0;
    // The same, writing input to the program's standard input and then closing it. An empty
    // input writes nothing and leaves standard input open.
    virtual bool executeProcess(const QString& program, const QList<QString>& arguments, int timeoutMs,
                                const QByteArray& input, QByteArray& output) const = 0;
    virtual ~ProcessExecutorInterface() = default;
};

// The real runner over QProcess. Safe from any thread; needs no event loop.
// A program that outlives its time-out is killed together with the processes it started
// (it runs in a process group of its own), so nothing it spawned is left running.
class ProcessExecutor : public ProcessExecutorInterface {
public:
    bool executeProcess(const QString& program, const QList<QString>& arguments, int timeoutMs,
                        QByteArray& output) const override;
    // Opened in text mode: on reading, Qt drops carriage returns from the output.
    bool executeProcess(const QString& program, const QList<QString>& arguments, int timeoutMs,
                        const QByteArray& input, QByteArray& output) const override;
};

} // namespace HX
