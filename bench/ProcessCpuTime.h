#pragma once
// The CPU time a process has used, read from /proc, for the idle benchmarks.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// utime + stime of the process, in clock ticks; -1 when it cannot be read.
inline long long processCpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}
