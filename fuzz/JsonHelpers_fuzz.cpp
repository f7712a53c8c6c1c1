// JSON texts arrive in REST reply bodies, and protobuf messages from the server and the portal
// can hold any bytes in their strings: read arbitrary input both ways, and insist that what
// the printer writes is always valid JSON.
#include "FuzzSupport.h"

#include "core/foundation/JsonHelpers.h"

#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QVariant value = jsonParse(bytes);
    (void)jsonSerialize(value);

    gpb_kiosk::MsgWrapper message;
    if (message.ParsePartialFromArray(bytes.constData(), static_cast<int>(bytes.size()))) {
        for (bool bare : {false, true}) {
            const QByteArray json = toJson(message, bare);
            QJsonParseError error;
            QJsonDocument::fromJson(json, &error);
            if (!json.isEmpty() && error.error != QJsonParseError::NoError)
                std::abort();
        }
    }
    return 0;
}
