// Reading an HTTP answer off a byte source: the framings, the joined fields, interim answers,
// the protocol errors and the cuts, each fed whole, a byte at a time with "nothing now" between
// the bytes, and in uneven pieces, so that every restart point of the reader is crossed.
#include "core/http/HttpResponseReader.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using NetworkPrivate::HttpResponseReader;
using Pull = HttpResponseReader::Pull;
using Framing = HttpResponseReader::Framing;

// Hands out the bytes in pieces of `piece` (0: all at once), saying "nothing now" between
// pieces when `stall` is set, then the end of the stream.
class ScriptedSource : public HttpResponseReader::Source {
public:
    // The stall flag starts off, so the first read gives bytes. "ok" in pieces of 1 with stalls is
    // handed out as o, nothing now, k, nothing now, end.
    ScriptedSource(QByteArray bytes, int piece, bool stall)
        : m_bytes(std::move(bytes)), m_piece(piece), m_stall(stall)
    {
    }
    // A return of 0 has two meanings, and *state separates them: WantRead asks the reader to come
    // back later, End says that no more will come.
    qint64 read(char* data, qint64 maximum, Pull* state) override
    {
        // Tested before the end of the data, so a stall also falls between the last piece and the
        // end of the stream.
        if (m_stall && m_stallNext) {
            m_stallNext = false;
            *state = Pull::WantRead;
            return 0;
        }
        if (m_pos >= m_bytes.size()) {
            *state = Pull::End;
            return 0;
        }
        // The smallest of three limits counts: with room for 7 bytes, 3 left and pieces of 5, this
        // read gives 3.
        qint64 n = std::min<qint64>(maximum, m_bytes.size() - m_pos);
        if (m_piece > 0)
            n = std::min<qint64>(n, m_piece);
        std::copy_n(m_bytes.constData() + m_pos, n, data);
        m_pos += n;
        m_stallNext = true;
        *state = Pull::Data;
        return n;
    }
    // How far into the stream the reader has gone, which shows how much it took beyond the head.
    qsizetype consumed() const { return m_pos; }

private:
    QByteArray m_bytes;
    int m_piece;
    bool m_stall;
    bool m_stallNext = false;
    qsizetype m_pos = 0;
};

// What one run left behind. The reader itself is kept, so that a test can ask it for fields,
// framing and error text afterwards. A cut also counts as an error; the cut flag separates a
// stream that ended early from one that broke the protocol.
struct Outcome {
    bool headRead = false;
    int status = 0;
    QByteArray body;
    bool complete = false;
    bool error = false;
    bool cut = false;
    HttpResponseReader reader;
};

// Drives the reader as the download reply does: the head, then the body in reads of `step`,
// going on after every "nothing now".
void readAll(const QByteArray& bytes, int piece, bool stall, int step, Outcome* out)
{
    ScriptedSource source(bytes, piece, stall);
    HttpResponseReader& reader = out->reader;
    Pull state = Pull::Data;
    // The bound keeps a reader that goes on asking for more from hanging the test.
    for (int guard = 0; guard < 1000000; ++guard) {
        // The same reader is called again after each stall, so it has to keep a half-read line
        // between calls.
        if (reader.readHead(source, &state))
            break;
        // Without a complete head, a state other than WantRead is final: the head was refused or
        // the stream ended inside it.
        if (state != Pull::WantRead) {
            out->error = true;
            out->cut = reader.wasCut();
            return;
        }
    }
    out->headRead = true;
    out->status = reader.status();
    QByteArray buffer(step, Qt::Uninitialized);
    for (int guard = 0; guard < 1000000; ++guard) {
        // Bytes are collected before the state is looked at, so what arrived ahead of a failure is
        // kept: a body cut after 4 of 10 bytes still yields "1234".
        const qint64 n = reader.readBody(buffer.data(), step, source, &state);
        if (n > 0) {
            out->body.append(buffer.constData(), n);
            continue;
        }
        if (state == Pull::WantRead)
            continue;
        // The end of the stream is not enough for a complete body; the reader must also confirm
        // that the framing was satisfied.
        out->complete = state == Pull::End && reader.bodyComplete();
        out->error = state == Pull::Error;
        out->cut = reader.wasCut();
        return;
    }
}

struct Case {
    const char* name;
    QByteArray bytes;
    int status;        // 0: the head itself is refused
    QByteArray body;
    bool complete;     // the body ended as its framing says
    bool cut;          // the stream ended before that
};

const QList<Case>& cases()
{
    // Rows with both flags false are protocol errors: the bytes came but broke a rule. The chunk
    // that is longer than its size still yields "abc", since the 3 announced bytes are delivered
    // before the missing line end is met. Chunk sizes are hexadecimal, so A announces 10 bytes,
    // and 5 and 6 add up to the 11 of "hello world". A 204 has no body even where a length of 7 is
    // given. The head that is too long holds 70 * 1024 = 71680 bytes in a single field.
    static const QList<Case> table = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 200, "hello", true, false},
        {"bytes past the length are not body", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", 200, "abc", true,
         false},
        {"equal repeated lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nok", 200, "ok",
         true, false},
        {"chunks with extensions and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;name=value\r\nhello\r\n6\r\n world\r\n0\r\n"
         "X-Checksum: 1\r\n\r\n",
         200, "hello world", true, false},
        {"upper-case chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n",
         200, "0123456789", true, false},
        {"chunked wins over a length",
         "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: gzip, chunked\r\n\r\n2\r\nhi\r\n0\r\n\r\n", 200,
         "hi", true, false},
        {"a coding not ending in chunks runs to the close",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nraw bytes", 200, "raw bytes", true, false},
        {"no length runs to the close", "HTTP/1.0 200 OK\r\n\r\nuntil the end", 200, "until the end", true, false},
        {"line feeds alone", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", 200, "ok", true, false},
        {"interim answers are skipped",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\nHTTP/1.1 206 Partial Content\r\n"
         "Content-Length: 1\r\n\r\nx",
         206, "x", true, false},
        {"no content", "HTTP/1.1 204 No Content\r\nContent-Length: 7\r\n\r\n", 204, "", true, false},
        {"not modified", "HTTP/1.1 304 Not Modified\r\n\r\n", 304, "", true, false},
        {"zero length", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 200, "", true, false},
        {"error status with a body", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", 404, "gone", true,
         false},
        {"body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n1234", 200, "1234", false, true},
        {"chunk cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\n123", 200, "123", false, true},
        {"last chunk without its empty line", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\n",
         200, "x", false, true},
        {"head cut short", "HTTP/1.1 200 OK\r\nContent-Len", 0, "", false, true},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n", 200, "", false, false},
        {"chunk longer than its size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcd\r\n0\r\n\r\n",
         200, "abc", false, false},
        {"lengths that differ", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello!", 0, "", false,
         false},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", 0, "", false, false},
        {"length with signs", "HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\nhello", 0, "", false, false},
        {"not HTTP/1", "HTTP/2 200 OK\r\n\r\n", 0, "", false, false},
        {"two-digit status", "HTTP/1.1 20 OK\r\n\r\n", 0, "", false, false},
        {"a line without a colon", "HTTP/1.1 200 OK\r\nbroken line\r\n\r\n", 0, "", false, false},
        {"a space before the colon", "HTTP/1.1 200 OK\r\nContent Length: 1\r\n\r\nx", 0, "", false, false},
        {"protocol switch", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: h2c\r\n\r\n", 0, "", false, false},
        {"head too long", "HTTP/1.1 200 OK\r\nX-Big: " + QByteArray(70 * 1024, 'a') + "\r\n\r\n", 0, "", false, false},
    };
    return table;
}

TEST(HttpResponseReader, EveryCaseWholeByteWiseAndInUnevenPieces)
{
    // How the bytes arrive and how the body is asked for. 1 << 16 is 65536, more than any body in
    // the table. A step of 7 with pieces of 1 offers more room than a read can fill, and a step of
    // 3 asks for less than a piece of 5.
    struct Feed {
        const char* name;
        int piece;
        bool stall;
        int step;
    } feeds[] = {{"whole", 0, false, 1 << 16}, {"byte-wise with stalls", 1, true, 7}, {"pieces of 5", 5, true, 3}};
    for (const Case& c : cases()) {
        for (const Feed& feed : feeds) {
            SCOPED_TRACE(std::string(c.name) + " / " + feed.name);
            Outcome out;
            readAll(c.bytes, feed.piece, feed.stall, feed.step, &out);
            if (c.status == 0) {
                // A refused head must leave an error text. There is no status or body to compare,
                // so the row ends here.
                EXPECT_FALSE(out.headRead);
                EXPECT_TRUE(out.error);
                EXPECT_FALSE(out.reader.errorString().isEmpty());
                EXPECT_EQ(out.cut, c.cut);
                continue;
            }
            ASSERT_TRUE(out.headRead);
            EXPECT_EQ(out.status, c.status);
            EXPECT_EQ(out.body, c.body);
            EXPECT_EQ(out.complete, c.complete);
            // Once the head is read, a run ends either complete or in error, with no third result.
            EXPECT_EQ(out.error, !c.complete);
            EXPECT_EQ(out.cut, c.cut);
        }
    }
}

TEST(HttpResponseReader, FieldsAreJoinedAsTheAccessManagerJoinsThem)
{
    Outcome out;
    readAll("HTTP/1.1 302 Found Elsewhere\r\nSet-Cookie: a=1\r\nX-Many: one\r\nset-cookie: b=2\r\n"
            "x-many: two\r\nX-Folded: first\r\n  second\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n",
            0, false, 1024, &out);
    ASSERT_TRUE(out.headRead);
    EXPECT_EQ(out.reader.reason(), "Found Elsewhere");
    // Cookies are joined by a line feed, because a cookie may hold a comma itself, as in an expiry
    // date. Other repeated fields are joined by a comma and a space.
    EXPECT_EQ(out.reader.field("Set-Cookie"), "a=1\nb=2");
    EXPECT_EQ(out.reader.field("x-many"), "one, two");
    // The line break and the blanks that start the continuation line become one space.
    EXPECT_EQ(out.reader.field("X-Folded"), "first second");
    EXPECT_EQ(out.reader.field("location"), "/next");
    const auto& fields = out.reader.fields();
    // Seven fields were received. Set-Cookie and X-Many came twice, in different case, which
    // leaves five.
    ASSERT_EQ(fields.size(), 5);
    EXPECT_EQ(fields[0].first, "Set-Cookie"); // the first spelling, in the order received
    EXPECT_EQ(fields[1].first, "X-Many");
    // A length of 0 is reported as no body at all, not as a length with nothing left.
    EXPECT_EQ(out.reader.framing(), Framing::None);
}

TEST(HttpResponseReader, WhetherTheConnectionMayCarryAnotherRequest)
{
    // HTTP/1.1 stays open unless Connection lists close, in whatever case and place; HTTP/1.0
    // closes unless it lists keep-alive. The body also needs an end of its own: with neither
    // length nor chunks the close is that end, and no further answer can follow.
    const struct {
        QByteArray head;
        bool keepsAlive;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true},
        {"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", false},
        {"HTTP/1.1 200 OK\r\nConnection: keep-alive, Close\r\nContent-Length: 0\r\n\r\n", false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", true},
        {"HTTP/1.1 200 OK\r\n\r\n", false}, // the body runs to the close
        {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", false},
        {"HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 0\r\n\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head.toStdString());
        Outcome out;
        // Reads through to the end of the body, so the question is put when the next request would
        // be due.
        readAll(c.head, 0, false, 64, &out);
        ASSERT_TRUE(out.headRead);
        EXPECT_EQ(out.reader.keepsAlive(), c.keepsAlive);
    }
}

// The reader never takes more off the source than the head and the body it was asked for
// need, beyond one read's worth, and hands over what it took past the head first.
TEST(HttpResponseReader, BytesReadWithTheHeadComeFirstAndAreCounted)
{
    const QByteArray body(100000, 'z');
    // Without a piece limit or stalls the source fills whatever room it is offered, so the read
    // that ends the head brings body bytes too.
    ScriptedSource source("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + body, 0, false);
    HttpResponseReader reader;
    Pull state = Pull::Data;
    ASSERT_TRUE(reader.readHead(source, &state));
    EXPECT_EQ(reader.contentLength(), 100000);
    EXPECT_EQ(reader.framing(), Framing::Length);
    EXPECT_GT(reader.bufferedBody(), 0);
    // The head takes 43 bytes, so at most 16384 - 43 = 16341 of the 100000 body bytes may have
    // been taken along with it.
    EXPECT_LE(source.consumed(), 16 * 1024);
    char first[10];
    // The buffer is larger than these ten bytes need, so the rest has to stay available for later
    // reads.
    EXPECT_EQ(reader.readBody(first, 10, source, &state), 10);
    EXPECT_EQ(QByteArray(first, 10), body.left(10));
}

} // namespace
