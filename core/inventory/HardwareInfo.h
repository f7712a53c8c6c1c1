#pragma once
// Hardware facts of the machine: memory, processors, the processor's name and the host's
// hardware UUID. Failures give 0 or an empty text, with a FATAL log line. Any thread.

#include <QString>

#include <QtGlobal>

// Bytes of physical memory.
quint64 getMemSize();
// getMemSize() in whole mebibytes.
quint64 getMemoryInMegabytes();
int getNCpu();
// Hertz; 0 also where the system offers no such value.
quint64 getCpuFrequency();

namespace HX {

// The processor's brand text, read once per process.
QString macCpuName();
// Tests only: the next call reads the processor's brand text again.
void forgetCpuNameForTests();
// Upper-case text without braces (36 characters); empty when unknown or all zero.
QString hostUuid();

} // namespace HX
