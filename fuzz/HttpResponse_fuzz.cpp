// What a web server sends back to a download: the status line and fields, interim answers, and
// the body by its framing (a length, chunks, or the end of the connection), read by the
// download reply's reader as the bytes trickle in. Input: the piece size the bytes arrive in,
// a pattern of reads that find nothing yet, the size of each body read, then the answer.
#include "FuzzSupport.h"

#include "core/http/HttpResponseReader.h"

#include <algorithm>
#include <cstdlib>

namespace {

using NetworkPrivate::HttpResponseReader;
using Pull = HttpResponseReader::Pull;

class Trickle : public HttpResponseReader::Source {
public:
    Trickle(QByteArray bytes, int piece, std::uint8_t stalls)
        : m_bytes(std::move(bytes)), m_piece(piece), m_stalls(stalls)
    {
    }
    qint64 read(char* data, qint64 maximum, Pull* state) override
    {
        if (maximum <= 0)
            std::abort(); // the reader never asks for nothing
        if ((m_stalls >> (m_calls++ % 8)) & 1) {
            *state = Pull::WantRead;
            return 0;
        }
        if (m_pos >= m_bytes.size()) {
            *state = Pull::End;
            return 0;
        }
        const qint64 n = std::min<qint64>({maximum, m_piece, m_bytes.size() - m_pos});
        std::copy_n(m_bytes.constData() + m_pos, n, data);
        m_pos += n;
        *state = Pull::Data;
        return n;
    }

private:
    QByteArray m_bytes;
    qint64 m_piece;
    std::uint8_t m_stalls;
    unsigned m_calls = 0;
    qsizetype m_pos = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    hxfuzz::Input in(data, size);
    const int pieceUnits = in.byte() % 64;
    const int piece = 1 + pieceUnits * (in.byte() % 4 == 0 ? 1024 : 1);
    const std::uint8_t stalls = in.byte() & 0x7f; // never a stall on every read
    const qint64 step = 1 + in.byte() % 200;
    const QByteArray bytes = in.rest();
    Trickle source(bytes, piece, stalls);
    HttpResponseReader reader;
    Pull state = Pull::Data;
    bool head = false;
    for (int guard = 0; guard < 4 * int(bytes.size()) + 64; ++guard) {
        head = reader.readHead(source, &state);
        if (head || state != Pull::WantRead)
            break;
    }
    if (!head)
        return 0;
    if (reader.status() < 200 || reader.status() > 999 || reader.status() == 101)
        std::abort();
    for (const auto& [name, value] : reader.fields()) {
        if (name.isEmpty() || name.contains(':') || name.contains('\r') || name.contains('\n'))
            std::abort();
        (void)value;
    }
    QByteArray body;
    QByteArray buffer(int(step), Qt::Uninitialized);
    for (int guard = 0; guard < 4 * int(bytes.size()) + 64; ++guard) {
        const qint64 n = reader.readBody(buffer.data(), step, source, &state);
        if (n < 0 || n > step)
            std::abort();
        if (n > 0) {
            body.append(buffer.constData(), n);
            continue;
        }
        if (state != Pull::WantRead)
            break;
    }
    // The body never outgrows what was received, nor a length the server gave.
    if (body.size() > bytes.size())
        std::abort();
    if (reader.framing() == HttpResponseReader::Framing::Length && body.size() > reader.contentLength())
        std::abort();
    if (reader.bodyComplete() && state == Pull::Error)
        std::abort();
    if (reader.bodyComplete() && reader.framing() == HttpResponseReader::Framing::Length
        && body.size() != reader.contentLength())
        std::abort();
    return 0;
}
