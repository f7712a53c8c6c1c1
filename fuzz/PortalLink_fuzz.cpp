// The portal's reader of the daemon link: frames cut at arbitrary places, each complete
// object read as an envelope with every body.
#include "FuzzSupport.h"

#include "portal/src/api/HxcldKioskMessageParserSink.h"
#include "portal/src/api/desktop/JsonFields.h"
#include "portal/src/api/desktop/MsgWrapper.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the chunk size, so splits at every place are tried.
    const qsizetype chunk = qsizetype(data[0] % 17) + 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    MessageSinkOutput<QJsonObject> output;
    output.message = [](const QJsonObject& object) {
        try {
            (void)MsgWrapper::fromJson(object);
        } catch (const MessageFormatError&) {
        }
    };
    HxcldKioskMessageParserSink sink(std::move(output));
    for (qsizetype at = 0; at < bytes.size(); at += chunk)
        sink.add(bytes.mid(at, chunk));
    sink.close();
    return 0;
}
