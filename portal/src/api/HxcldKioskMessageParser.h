#pragma once
// The portal link's frame format: a 4-byte big-endian length N, then N bytes of UTF-8 JSON
// holding one object. Stateless.

#include "portal/src/api/MessageParser.h"
#include "portal/src/utils/PrefixLogger.h"

#include <QJsonObject>

#include <memory>

class HxcldKioskMessageParser : public MessageParser<qint32, QJsonObject> {
public:
    // No state message comes near this (catalogue icons included); a larger length is refused
    // at its header instead of being waited for.
    static constexpr qsizetype kMaxPayloadSize = 256 * 1024 * 1024;

    HxcldKioskMessageParser();

    qsizetype headerSize() const override { return 4; }
    // Read as a signed 32-bit value; a negative one is refused by payloadSize.
    qint32 parseHeader(QByteArrayView bytes) override;
    qsizetype payloadSize(const qint32& header) override;
    QJsonObject parseMessage(const qint32& size, QByteArrayView payload) override;

private:
    std::shared_ptr<PrefixLogger> m_log;
};
