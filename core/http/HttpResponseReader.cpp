/*
 * Parses one HTTP answer step by step from a pull source. readHead gathers bytes up to the blank
 * line, parseHead then sets status, fields and framing, and readBody hands out the body by that
 * framing. Surplus bytes wait in m_leftover, which rawRead and readLine drain before they touch
 * the source, so the byte order is kept. readBody works only after readHead has succeeded, and a
 * recorded error is repeated by later calls. Nothing resets the object, so each answer needs a new
 * one.
 */
#include "core/http/HttpResponseReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace NetworkPrivate {

namespace {

// The two limits bound what a head or line without an end can make the reader buffer. They are
// checked between reads, so a buffer may exceed its limit by up to one read step before it is
// refused.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr qsizetype kMaxLineBytes = 8 * 1024;
constexpr qint64 kHeadReadStep = 16 * 1024;
constexpr qint64 kLineReadStep = 4096;

bool sameName(const QByteArray& a, const char* b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where the head ends (the first empty line), and where the body starts; -1 while incomplete.
// The search starts at `from`: a head that trickles in is not scanned again from its start.
qsizetype headEnd(const QByteArray& bytes, qsizetype from, qsizetype* bodyStart)
{
    const qsizetype crlf = bytes.indexOf("\r\n\r\n", from);
    const qsizetype lf = bytes.indexOf("\n\n", from);
    // The earlier terminator wins, so a blank line inside the body is not taken for the end of the
    // head. With "\n\n" at 40 and "\r\n\r\n" at 90, the head is 40 bytes long and the body starts
    // at 42.
    if (crlf >= 0 && (lf < 0 || crlf < lf)) {
        *bodyStart = crlf + 4;
        return crlf;
    }
    if (lf >= 0) {
        *bodyStart = lf + 2;
        return lf;
    }
    return -1;
}

} // namespace

QByteArray HttpResponseReader::field(const char* name) const
{
    // The first match is enough, because parseHead folds repeated fields into one entry. A missing
    // field and one without a value both come back empty.
    for (const auto& [key, value] : m_fields)
        if (sameName(key, name))
            return value;
    return QByteArray();
}

bool HttpResponseReader::keepsAlive() const
{
    if (!m_headDone || m_framing == Framing::UntilClose)
        return false;
    // The field may list several words, so whole trimmed words are compared: "Keep-Alive, Upgrade"
    // says "keep-alive", while a longer word that merely contains "close" does not count.
    const QList<QByteArray> tokens = field("Connection").toLower().split(',');
    const auto says = [&tokens](const char* word) {
        return std::any_of(tokens.begin(), tokens.end(), [word](const QByteArray& token) { return token.trimmed() == word; });
    };
    return m_http10 ? says("keep-alive") : !says("close");
}

qint64 HttpResponseReader::bufferedBody() const
{
    const qint64 left = m_leftover.size() - m_leftoverPos;
    // Bytes beyond the declared length are not body: with 500 bytes left over and 200 still due,
    // the result is 200.
    return m_framing == Framing::Length ? std::min(left, m_remaining) : left;
}

qint64 HttpResponseReader::fail(const QString& text, Pull* state)
{
    // The first message is kept, which lets readBody pass m_error back in to repeat a failure. The
    // result 0 lets callers return this call directly as their byte count.
    if (m_error.isEmpty())
        m_error = text;
    *state = Pull::Error;
    return 0;
}

qint64 HttpResponseReader::cut(Pull* state)
{
    // Also reached when the source ends inside the head or a chunk line, not only within body
    // data.
    m_cut = true;
    return fail(QStringLiteral("Connection closed"), state);
}

bool HttpResponseReader::readHead(Source& source, Pull* state)
{
    // Once the head is parsed, a further call reads nothing, so it may be repeated before each
    // body read.
    if (m_headDone) {
        *state = Pull::Data;
        return true;
    }
    if (!m_error.isEmpty()) {
        *state = Pull::Error;
        return false;
    }
    for (;;) {
        // Bytes that followed an interim answer may already hold the whole final head, so they are
        // scanned before the source is asked for more. Otherwise the call could wait for data that
        // has already arrived.
        if (m_leftoverPos < m_leftover.size()) {
            m_head += m_leftover.mid(m_leftoverPos);
            m_leftover.clear();
            m_leftoverPos = 0;
        }
        qsizetype bodyStart = 0;
        const qsizetype end = headEnd(m_head, m_scanFrom, &bodyStart);
        // Steps back three bytes because the four-byte terminator may be split between reads. If
        // 100 bytes end in "\r\n\r", the next scan starts at 97 and finds the terminator once "\n"
        // arrives.
        m_scanFrom = std::max<qsizetype>(0, m_head.size() - 3);
        // A complete head needs the check too, since the last read can bring its end from beyond
        // the limit.
        if (end > kMaxHeadBytes) {
            fail(QStringLiteral("Invalid HTTP response: the header is too long"), state);
            return false;
        }
        if (end >= 0) {
            const QByteArray head = m_head.left(end);
            m_leftover = m_head.mid(bodyStart);
            m_leftoverPos = 0;
            m_head.clear();
            m_scanFrom = 0;
            // parseHead records only the message, so the caller's state has to be set here.
            if (!parseHead(head)) {
                *state = Pull::Error;
                return false;
            }
            if (m_status < 200)
                continue; // an interim answer: the real one follows
            m_headDone = true;
            *state = Pull::Data;
            return true;
        }
        if (m_head.size() > kMaxHeadBytes) {
            fail(QStringLiteral("Invalid HTTP response: the header is too long"), state);
            return false;
        }
        const qsizetype before = m_head.size();
        // The buffer is grown for the read and cut back to what arrived, so a read of nothing
        // leaves no undefined bytes in the head.
        m_head.resize(before + kHeadReadStep);
        const qint64 n = source.read(m_head.data() + before, kHeadReadStep, state);
        m_head.resize(before + std::max<qint64>(0, n));
        if (n > 0) {
            m_received = true;
            continue;
        }
        // WantRead and WantWrite pass through untouched; m_head and m_scanFrom keep the progress
        // for the next call.
        if (*state == Pull::End)
            cut(state);
        else if (*state == Pull::Error)
            fail(QStringLiteral("Read error"), state);
        return false;
    }
}

// Takes the head without its closing blank line. An interim status returns true before any field
// is stored, and readHead then goes on to the next head.
bool HttpResponseReader::parseHead(const QByteArray& head)
{
    Pull ignored = Pull::Data;
    const QList<QByteArray> lines = head.split('\n');
    const QByteArray statusLine = lines.value(0).trimmed();
    const qsizetype firstSpace = statusLine.indexOf(' ');
    const qsizetype secondSpace = firstSpace < 0 ? -1 : statusLine.indexOf(' ', firstSpace + 1);
    // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the code is the three bytes from
    // 9 and the reason is the rest. Without a reason there is no second space and the code runs to
    // the end of the line.
    const QByteArray code =
        firstSpace < 0 ? QByteArray() : statusLine.mid(firstSpace + 1, secondSpace < 0 ? -1 : secondSpace - firstSpace - 1);
    bool ok = code.size() == 3;
    const int status = ok ? code.toInt(&ok) : 0;
    if (!statusLine.startsWith("HTTP/1.") || !ok || status < 100) {
        fail(QStringLiteral("Invalid HTTP response: a bad status line"), &ignored);
        return false;
    }
    m_status = status;
    m_http10 = statusLine.startsWith("HTTP/1.0");
    // Refused although it lies in the interim range: after a switch the connection no longer
    // carries HTTP, so no final head could be expected to follow.
    if (status == 101) {
        fail(QStringLiteral("Invalid HTTP response: a protocol switch"), &ignored);
        return false;
    }
    if (status < 200)
        return true;
    m_reason = secondSpace < 0 ? QByteArray() : statusLine.mid(secondSpace + 1);

    m_fields.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // A line starting with a blank continues the previous field and is joined to it with one
        // space. As the first field line it falls through and is refused, because a name may not
        // contain blanks.
        if ((line.startsWith(' ') || line.startsWith('\t')) && !m_fields.isEmpty()) {
            m_fields.last().second += ' ' + line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = colon > 0 ? line.left(colon) : QByteArray();
        const bool token = !name.isEmpty()
                        && std::all_of(name.begin(), name.end(), [](char c) { return c > 32 && c < 127; });
        if (!token) {
            fail(QStringLiteral("Invalid HTTP response: a malformed header line"), &ignored);
            return false;
        }
        const QByteArray value = line.mid(colon + 1).trimmed();
        // A linear search keeps the fields in the order received. Two "Content-Length: 5" lines
        // become "5, 5", which the length check further down splits again.
        auto found = std::find_if(m_fields.begin(), m_fields.end(),
                                  [&](const auto& entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
        if (found == m_fields.end())
            m_fields.append({name, value});
        else
            found->second += (sameName(name, "Set-Cookie") ? QByteArray("\n") : QByteArray(", ")) + value;
    }

    // The order of the branches decides: statuses without a body first, then Transfer-Encoding,
    // then Content-Length. An answer with both fields is read by its transfer coding, and its
    // length is not even parsed.
    const QByteArray transferEncoding = field("Transfer-Encoding").toLower();
    const QByteArray contentLength = field("Content-Length");
    m_chunkState = ChunkState::Size;
    if (status == 204 || status == 304) {
        m_framing = Framing::None;
    } else if (!transferEncoding.isEmpty()) {
        // The last coding decides; a body not ending in chunks runs to the end of the connection.
        m_framing = transferEncoding.split(',').last().trimmed() == "chunked" ? Framing::Chunked : Framing::UntilClose;
    } else if (!contentLength.isEmpty()) {
        // Lengths that differ are refused: which one the server meant cannot be known.
        qint64 length = -1;
        for (const QByteArray& part : contentLength.split(',')) {
            const QByteArray digits = part.trimmed();
            // Eighteen digits always fit into a qint64, so the conversion cannot overflow. The
            // digit test also refuses a sign, which toLongLong would accept.
            bool valid = !digits.isEmpty() && digits.size() <= 18
                      && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
            const qint64 value = valid ? digits.toLongLong(&valid) : -1;
            if (!valid || (length >= 0 && value != length)) {
                fail(QStringLiteral("Invalid HTTP response: a bad Content-Length"), &ignored);
                return false;
            }
            length = value;
        }
        m_length = length;
        m_remaining = length;
        m_framing = length == 0 ? Framing::None : Framing::Length;
    } else {
        m_framing = Framing::UntilClose;
    }
    // A body without bytes is complete with the head, so readBody reports End without reading a
    // connection that may stay open and silent.
    m_complete = m_framing == Framing::None;
    return true;
}

qint64 HttpResponseReader::rawRead(char* data, qint64 maximum, Source& source, Pull* state)
{
    const qsizetype left = m_leftover.size() - m_leftoverPos;
    if (left > 0) {
        // Hands out kept bytes alone, even when fewer than asked for: with 100 kept and 4096
        // wanted it returns 100 and leaves the source for the next call.
        const qint64 n = std::min<qint64>(left, maximum);
        std::memcpy(data, m_leftover.constData() + m_leftoverPos, size_t(n));
        m_leftoverPos += n;
        if (m_leftoverPos >= m_leftover.size()) {
            m_leftover.clear();
            m_leftoverPos = 0;
        }
        *state = Pull::Data;
        return n;
    }
    return source.read(data, maximum, state);
}

// Collects the line inside m_leftover, so a partial line survives a WantRead and the next call
// continues it. The result has no line ending.
bool HttpResponseReader::readLine(QByteArray* line, Source& source, Pull* state)
{
    for (;;) {
        const qsizetype newline = m_leftover.indexOf('\n', m_leftoverPos);
        if (newline >= 0) {
            *line = m_leftover.mid(m_leftoverPos, newline - m_leftoverPos);
            if (line->endsWith('\r'))
                line->chop(1);
            m_leftoverPos = newline + 1;
            return true;
        }
        if (m_leftover.size() - m_leftoverPos > kMaxLineBytes) {
            fail(QStringLiteral("Invalid HTTP response: a chunk line is too long"), state);
            return false;
        }
        // Consumed bytes are dropped before the buffer grows, so it does not build up over a long
        // chunked body. The read may run past the line into chunk data, which rawRead later hands
        // out.
        m_leftover.remove(0, m_leftoverPos);
        m_leftoverPos = 0;
        const qsizetype before = m_leftover.size();
        m_leftover.resize(before + kLineReadStep);
        const qint64 n = source.read(m_leftover.data() + before, kLineReadStep, state);
        m_leftover.resize(before + std::max<qint64>(0, n));
        if (n <= 0) {
            if (*state == Pull::End)
                cut(state);
            return false;
        }
    }
}

qint64 HttpResponseReader::readBody(char* data, qint64 maximum, Source& source, Pull* state)
{
    if (!m_error.isEmpty())
        return fail(m_error, state);
    if (!m_headDone) {
        *state = Pull::Error;
        return 0;
    }
    // Asking for no bytes gives 0 with Data, so it is not mistaken for the end of an unfinished
    // body.
    if (m_complete || maximum <= 0) {
        *state = m_complete ? Pull::End : Pull::Data;
        return 0;
    }
    switch (m_framing) {
    case Framing::None:
        m_complete = true;
        *state = Pull::End;
        return 0;
    case Framing::UntilClose: {
        const qint64 n = rawRead(data, maximum, source, state);
        // Here the closing connection is the regular end of the body; the other framings treat it
        // as a cut.
        if (n <= 0 && *state == Pull::End)
            m_complete = true;
        return n;
    }
    case Framing::Length: {
        // The cap at m_remaining keeps bytes that follow the body out of the caller's buffer.
        const qint64 n = rawRead(data, std::min(maximum, m_remaining), source, state);
        if (n > 0) {
            m_remaining -= n;
            m_complete = m_remaining == 0;
            return n;
        }
        return *state == Pull::End ? cut(state) : 0;
    }
    case Framing::Chunked:
        // One call may pass several states before it has bytes to return. For
        // "5\r\nhello\r\n0\r\n\r\n", Size reads 5, Data returns "hello", and the next call goes
        // through DataEnd, Size with 0 and Trailer to End.
        for (;;) {
            QByteArray line;
            switch (m_chunkState) {
            case ChunkState::Size: {
                if (!readLine(&line, source, state))
                    return 0;
                const qsizetype extension = line.indexOf(';');
                const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
                // Fifteen hexadecimal digits stay below 2^60 and fit into a qint64. "1a;name=x"
                // loses its extension and gives 26.
                bool ok = !digits.isEmpty() && digits.size() <= 15
                       && std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(uchar(c)); });
                const qint64 size = ok ? digits.toLongLong(&ok, 16) : -1;
                if (!ok)
                    return fail(QStringLiteral("Invalid HTTP response: a bad chunk size"), state);
                m_remaining = size;
                m_chunkState = size == 0 ? ChunkState::Trailer : ChunkState::Data;
                break;
            }
            case ChunkState::Data: {
                const qint64 n = rawRead(data, std::min(maximum, m_remaining), source, state);
                if (n <= 0)
                    return *state == Pull::End ? cut(state) : 0;
                // The rest of the chunk is kept in members, so a chunk larger than the caller's
                // buffer resumes in Data on the next call.
                m_remaining -= n;
                if (m_remaining == 0)
                    m_chunkState = ChunkState::DataEnd;
                return n;
            }
            case ChunkState::DataEnd:
                if (!readLine(&line, source, state))
                    return 0;
                // Only the line break may follow the data; other bytes mean that the stated size
                // and the chunk disagree.
                if (!line.isEmpty())
                    return fail(QStringLiteral("Invalid HTTP response: a chunk longer than its size"), state);
                m_chunkState = ChunkState::Size;
                break;
            case ChunkState::Trailer:
                if (!readLine(&line, source, state))
                    return 0;
                if (line.isEmpty()) {
                    m_complete = true;
                    *state = Pull::End;
                    return 0;
                }
                // Leaves only the switch; the loop then reads the next trailer line until an empty
                // one completes the body.
                break; // trailer fields are not used
            }
        }
    }
    *state = Pull::End;
    return 0;
}

} // namespace NetworkPrivate
