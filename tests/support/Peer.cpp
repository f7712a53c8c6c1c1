/*
 * Runs a peer script with "start", collects the KEY=VALUE lines it prints, and runs it again with
 * "stop" on the same state folder. A note of the running peer spans that time, so it is made
 * before the start and dropped after the stop or a failed start.
 */
#include "support/Peer.h"

#include "support/TestProcessGuard.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>

namespace hxtest {

Peer::Peer(const QString& script, const QStringList& args, const QString& stateDir)
    : script_(peersDir() + QLatin1Char('/') + script)
    , stateDir_(stateDir.isEmpty()
                    ? tempPath(QStringLiteral("peer-") + script + QLatin1Char('-')
                               + QUuid::createUuid().toString(QUuid::Id128).left(8))
                    : stateDir)
{
    QDir().mkpath(stateDir_);
    // Recorded before it starts: a test killed from here on still has the peer stopped.
    record_ = recordRunningPeer(QFile::encodeName(script_).toStdString(), QFile::encodeName(stateDir_).toStdString());
    QByteArray out;
    QByteArray err;
    const int rc = runProgram(script_, QStringList{QStringLiteral("start"), stateDir_} + args, &out, &err, 120000);
    for (const QByteArray& line : out.split('\n')) {
        // Splits at the first '=', so "URL=a?b=c" keeps "a?b=c" as its value. Lines without a key
        // are skipped.
        const int eq = line.indexOf('=');
        if (eq > 0)
            values_.insert(QString::fromUtf8(line.left(eq)).trimmed(), QString::fromUtf8(line.mid(eq + 1)).trimmed());
    }
    started_ = rc == 0;
    if (!started_) {
        forgetRunningPeer(record_);
        record_.clear();
        error_ = QStringLiteral("%1 start failed (%2): %3").arg(script, QString::number(rc), QString::fromUtf8(err));
    }
}

Peer::~Peer()
{
    stop();
}

void Peer::stop()
{
    if (!started_)
        return;
    // Cleared first, so the destructor does nothing after an explicit stop(). A peer that failed
    // to start is not stopped either.
    started_ = false;
    runProgram(script_, {QStringLiteral("stop"), stateDir_}, nullptr, nullptr, 60000);
    forgetRunningPeer(record_);
    record_.clear();
}


} // namespace hxtest
