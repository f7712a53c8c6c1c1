#pragma once
// Frames one outgoing message of the portal link: 4-byte big-endian length, then the compact
// UTF-8 JSON of the envelope. Header and payload go to the device in one write, so frames
// written one after another are never interleaved and keep their order.

#include "portal/src/api/desktop/MsgWrapper.h"

#include <QByteArray>
#include <QIODevice>

namespace KioskFrameWriter {

QByteArray encode(const MsgWrapper& wrapper);
QByteArray frame(const QByteArray& payload);
// False when the device refused the bytes (its errorString says why).
bool write(QIODevice& device, const MsgWrapper& wrapper);

} // namespace KioskFrameWriter
