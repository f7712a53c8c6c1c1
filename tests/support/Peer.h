#pragma once
// A real program started on loopback by a script of tests/peers/ for the length of a test.
// The script prints KEY=VALUE lines once the peer is ready; the destructor stops it.

#include <QMap>
#include <QString>
#include <QStringList>

namespace hxtest {

class Peer {
public:
    // Runs "<peersDir>/<script> start <stateDir> <args...>"; stateDir is made below the
    // test's temporary folder unless given.
    Peer(const QString& script, const QStringList& args, const QString& stateDir = QString());
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool started() const { return started_; }
    QString error() const { return error_; }
    int port() const { return values_.value(QStringLiteral("PORT")).toInt(); }
    QString value(const QString& key) const { return values_.value(key); }
    QString stateDir() const { return stateDir_; }
    void stop();

private:
    QString script_;
    QString stateDir_;
    QMap<QString, QString> values_;
    QString error_;
    bool started_ = false;
};

// Runs a program to completion (bounded by timeoutMs); returns its exit code, -1 when it did
// not finish. Standard output and error are returned when asked for.
int runProgram(const QString& program, const QStringList& args, QByteArray* out = nullptr,
               QByteArray* err = nullptr, int timeoutMs = 60000, const QByteArray& input = QByteArray());

} // namespace hxtest
