// The imaging-mode local HTTP layer's request reader: any bytes give a request, a wait for
// more, or an answer code; a request's body never exceeds what was read or the limit.
#include "FuzzSupport.h"

#include "QtClient/status/LocalHttpServer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    HX::LocalHttpRequest request;
    int status = 0;
    if (HX::LocalHttpServer::parseRequest(bytes, request, status)) {
        if (status != 0 || request.body.size() > HX::LocalHttpServer::kMaxBodyBytes || request.body.size() > bytes.size())
            __builtin_trap();
    } else if (status != 0 && status != 400 && status != 413) {
        __builtin_trap();
    }
    return 0;
}
