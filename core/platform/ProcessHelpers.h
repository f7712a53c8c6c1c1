#pragma once
// Start-up and process helpers of the daemon: the single-instance lock on the pid file,
// signal dispositions, the file-creation mask, processes by command name and free space.
// They report failure only by their result and a log line; none throws.

#include <QList>
#include <QString>

#include <QtGlobal>

#include <chrono>

// Takes the process-wide lock on the pid file: 0 when this process holds it, -1 when another
// one keeps it through 20 attempts a second apart (each logged at INFO, the give-up at FATAL).
// The first call fixes the path for the process; later calls ignore their argument. The lock
// is released, and its file removed, when the process exits. Meant for the start-up thread.
int check_pidfile(const QString& path);
// Tests only: the pause after each failed attempt (1000 ms by default).
void setPidFileRetryDelay(std::chrono::milliseconds delay);
// Tests only, while no other thread calls check_pidfile: releases the lock (its file is
// removed), forgets the path and puts the default pause back.
void releasePidFileForTests();

// Installs handler (a function or SIG_IGN) for signum with SA_RESTART, blocking the signal
// itself while it runs. Signal 0 changes nothing and gives 0; otherwise sigaction's result.
int hx_sigaction(int signum, void (*handler)(int));
// Sets the file-creation mask; returns the previous one.
quint16 hx_umask(quint16 mask);
void ignoreSIGPIPE();

// Process ids, in process-table order, of the processes whose command name is exactly name
// and whose effective user id is uid; uid 0xFFFFFFFF (-1) matches every user. Empty when the
// table cannot be read.
QList<quint32> getPidsForProcessName(const QString& name, quint32 uid);

// Bytes available to unprivileged users on the volume holding path; 0 when unknown.
quint64 getFreeSpaceAtPath(const QString& path);
// The same for the root volume.
quint64 getFreeSpaceOnRootVolume();

// Nothing to check on this system.
void checkVirtualMemoryConfig();
