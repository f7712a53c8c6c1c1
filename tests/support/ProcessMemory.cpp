/*
 * Reads single fields of /proc/<pid>/status, opening the file anew for each call, so every answer
 * is current.
 */
#include "tests/support/ProcessMemory.h"

#include <QFile>

namespace hxtest {

namespace {

long statusField(const QByteArray& name, const QString& process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The colon keeps a longer field name with the same start from matching. "VmRSS:   5120
        // kB" is trimmed to "5120 kB", and its first word gives 5120.
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

} // namespace

long residentKib()
{
    return statusField("VmRSS");
}

long residentKibOf(long long pid)
{
    return statusField("VmRSS", QString::number(pid));
}

long peakResidentKib()
{
    return statusField("VmHWM");
}

bool resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace hxtest
