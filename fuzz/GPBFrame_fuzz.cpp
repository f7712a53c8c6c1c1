// Reads binary and JSON frames from arbitrary bytes until the device runs dry, with a
// maximum taken from the input; each read must consume nothing or exactly its frame, and a
// binary message that reads must write back to a frame that reads to the same message.
#include "FuzzSupport.h"

#include "core/transport/GPBUtilities.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"
#include "halvex/hx_gpb/HXServerMessages.pb.h"
#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include <google/protobuf/util/message_differencer.h>

#include <QBuffer>
#include <QtEndian>

#include <cstddef>
#include <cstdint>

using HX::GPBUtilities;

namespace {

template <typename M>
void readAll(const QByteArray& bytes, unsigned maxSize, bool json)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    for (;;) {
        const qint64 before = buffer.pos();
        const qint64 announced =
            buffer.bytesAvailable() >= 4 ? qint64(qFromBigEndian<quint32>(data.constData() + before)) : -1;
        M message;
        const auto status = json ? GPBUtilities::readJsonMessageFromDevice(&buffer, message, false, 0, maxSize)
                                 : GPBUtilities::readMessageFromDevice(&buffer, message, false, 0, maxSize);
        const qint64 consumed = buffer.pos() - before;
        if (status == GPBUtilities::NotEnoughData) {
            if (consumed != 0)
                __builtin_trap();
            return;
        }
        if (consumed == 0) {
            // Refused by size: the frame stays, so a reader must stop here.
            if (status != GPBUtilities::ReadError || announced <= qint64(maxSize) && announced <= 2147483643)
                __builtin_trap();
            return;
        }
        if (consumed != announced + 4)
            __builtin_trap();
        if (status == GPBUtilities::MessageRead && !json) {
            QByteArray again;
            QBuffer out(&again);
            out.open(QIODevice::ReadWrite);
            if (!GPBUtilities::writeMessageNoWait(message, &out))
                __builtin_trap();
            out.seek(0);
            M back;
            if (GPBUtilities::readMessageFromDevice(&out, back, false, 0, GPBUtilities::kNoMaxSize)
                    != GPBUtilities::MessageRead
                || !google::protobuf::util::MessageDifferencer::Equals(back, message))
                __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned maxSize = data[0] == 0xFF ? GPBUtilities::kNoMaxSize : unsigned(data[0]) * 16;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    readAll<gpb_server::FilesetPropertiesList>(bytes, maxSize, false);
    readAll<gpb_kiosk::KioskCategoryResponse>(bytes, maxSize, false);
    readAll<gpb_client::TickleResponse>(bytes, maxSize, true);
    readAll<gpb_kiosk::KioskCategoryResponse>(bytes, maxSize, true);
    gpb_server::FilesetPropertiesList partial;
    GPBUtilities::convertFromJson(&partial, bytes);
    return 0;
}
