// Reads the request header, both reply versions and the older reply record from the same
// bytes; whatever reads completely must write back to the bytes it came from, reserved
// bytes aside, and a failed read must leave the device where it was.
#include "FuzzSupport.h"

#include "core/transport/DravikReply.h"
#include "core/transport/DravikRequest.h"
#include "core/transport/serverReply.h"

#include <QBuffer>
#include <QDataStream>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

namespace {

// Decodes one header from the input, encodes it again and compares the bytes; a mismatch traps,
// which ends the process. size is the full encoded length, and reserved lists the offsets that
// toStream() must write as zero whatever the input held there.
template <typename Header>
void check(const QByteArray& bytes, Header header, int size, std::initializer_list<int> reserved)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    const int count = header.fromStream(in);
    if (count == 0) {
        // Reading nothing is right only for input shorter than the header, and the device must
        // still stand at 0.
        if (buffer.pos() != 0 || bytes.size() >= size)
            __builtin_trap();
        return;
    }
    if (count != size || buffer.pos() != size)
        __builtin_trap();
    if constexpr (std::is_same_v<Header, DravikRequest>) {
        (void)header.isValid();
        (void)header.needsWorkerThread();
    } else {
        const auto version = header.replyVersion;
        (void)header.getReplyVersion();
        // Storing the version just read must change nothing, so the comparison below covers the
        // setter too.
        header.setReplyVersion(version);
    }
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    if (header.toStream(s) != size)
        __builtin_trap();
    // The position check above proves that bytes holds at least size bytes, so offsets below size
    // are in range here.
    QByteArray expected = bytes.left(size);
    for (int at : reserved)
        expected[at] = '\0';
    if (out != expected)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    check(bytes, DravikRequest(), DravikRequest::kSize, {14, 15});
    check(bytes, DravikReply(DravikReply::REPLY_VERSION_1), DravikReply::v1Size_, {19});
    check(bytes, DravikReply(DravikReply::REPLY_VERSION_2), DravikReply::v2Size_, {19});

    QDataStream in(bytes);
    serverReply reply;
    try {
        in >> reply;
    } catch (const std::runtime_error&) {
        // Only a short input may throw: 55 bytes end the run quietly, 56 trap.
        if (bytes.size() >= serverReply::kSize)
            __builtin_trap();
        return 0;
    }
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << reply;
    // The record has no reserved bytes, so all 56 must match; input beyond them is ignored.
    if (out != bytes.left(serverReply::kSize))
        __builtin_trap();
    return 0;
}
