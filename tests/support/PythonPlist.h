#pragma once
// Property lists made by python3's plistlib from JSON, so that fixtures do not come from our
// own writer. Binary lists are made on request; "$data:<base64>" texts become data values.

#include <QByteArray>
#include <QString>

namespace hxtest {

// The property list of the JSON text (XML unless binary is set); empty on failure.
QByteArray plistFromJson(const QByteArray& json, bool binary = false);

} // namespace hxtest
