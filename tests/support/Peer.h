#pragma once
// A real program started on loopback by a script of tests/peers/ for the length of a test.
// The script prints KEY=VALUE lines once the peer is ready; the destructor stops it.

#include "tests/support/RunProgram.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <string>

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
    std::string record_; // the guard's note of the running peer
};

} // namespace hxtest
