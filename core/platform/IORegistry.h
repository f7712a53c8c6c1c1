#pragma once
// Properties of the machine's platform-expert device (serial number, hardware UUID, model).

#include <QString>

namespace HX {

// The property's text: a text property as it is, a data property's bytes read as UTF-8
// (a trailing NUL stays part of it). Empty, with a FATAL log line, for a missing property or
// one of another type; empty without a log line when there is no device at all.
QString IOPlatformProperty(const QString& key);
// The same for the registry entry at a path ("IODeviceTree:/rom@0"); no entry gives an empty
// text without a log line.
QString IORegistryEntryProperty(const QString& path, const QString& key);

} // namespace HX

// The hardware serial number; empty when it cannot be read. Callers cache it.
QString machineSerialNumber_impl();
