#pragma once
// Reads one HTTP/1.x answer off a byte source: the head (status line and fields, interim 1xx
// answers skipped) and then the body by its framing (a length, chunks, or the end of the
// connection), handing body bytes straight into the caller's buffer. Pull-driven and
// restartable: when the source has nothing now, a call returns and the next one goes on where
// it stopped. Bytes read past the head or a chunk line are kept and handed out first.
//
// Limits: a head of at most 64 KiB, chunk lines of at most 8 KiB; differing Content-Length
// values, a malformed status line, header line or chunk size are protocol errors. Used by the
// download reply; knows nothing of sockets.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace NetworkPrivate {

class HttpResponseReader {
public:
    enum class Pull {
        Data,      // bytes moved
        WantRead,  // the source has nothing now: call again once it has
        WantWrite, // the source must write before it can read (TLS): call again once it can
        End,       // the source ended (reads), or the body is complete (readBody)
        Error,     // see errorString(); nothing more comes
    };
    enum class Framing { None, Length, Chunked, UntilClose };

    class Source {
    public:
        virtual ~Source() = default;
        // Up to `maximum` bytes: the count, or 0 with the state (WantRead, WantWrite, End, Error).
        virtual qint64 read(char* data, qint64 maximum, Pull* state) = 0;
    };

    // Reads until the final head is parsed: true then; false with the state when the source
    // has nothing now (WantRead, WantWrite) or the answer cannot be read (End, Error).
    bool readHead(Source& source, Pull* state);

    // After the head: body bytes into `data`, or 0 with the state; End once the body is
    // complete. A connection that ends before the framing is satisfied is an Error (cut).
    qint64 readBody(char* data, qint64 maximum, Source& source, Pull* state);

    int status() const { return m_status; }
    QByteArray reason() const { return m_reason; }
    // In the order received; a repeated field is joined to its first occurrence with ", ",
    // Set-Cookie with a line break, as Qt's access manager joins them.
    const QList<QPair<QByteArray, QByteArray>>& fields() const { return m_fields; }
    QByteArray field(const char* name) const;
    Framing framing() const { return m_framing; }
    // Of the body, for Length framing.
    qint64 contentLength() const { return m_length; }
    bool bodyComplete() const { return m_complete; }
    // Whether the answer lets its connection carry another request: HTTP/1.1 unless it says
    // "close", HTTP/1.0 only when it says "keep-alive"; never a body that ran to the close.
    bool keepsAlive() const;
    // Whether the source gave any byte of an answer at all.
    bool receivedAnything() const { return m_received; }
    // Whether the body broke off (the connection ended early) rather than being malformed.
    bool wasCut() const { return m_cut; }
    QString errorString() const { return m_error; }
    // Body bytes already read off the source and not handed out yet.
    qint64 bufferedBody() const;
    // Whether bytes were read off the source that nothing has taken (past a complete body:
    // the connection is out of step and must not carry another request).
    bool holdsUnreadBytes() const { return m_leftoverPos < m_leftover.size(); }

private:
    enum class ChunkState { Size, Data, DataEnd, Trailer };

    bool parseHead(const QByteArray& head);
    qint64 rawRead(char* data, qint64 maximum, Source& source, Pull* state);
    bool readLine(QByteArray* line, Source& source, Pull* state);
    qint64 fail(const QString& text, Pull* state);
    qint64 cut(Pull* state);

    QByteArray m_head;
    qsizetype m_scanFrom = 0;
    QByteArray m_leftover;
    qsizetype m_leftoverPos = 0;
    bool m_headDone = false;
    int m_status = 0;
    bool m_http10 = false;
    bool m_received = false;
    QByteArray m_reason;
    QList<QPair<QByteArray, QByteArray>> m_fields;
    Framing m_framing = Framing::None;
    qint64 m_length = 0;
    qint64 m_remaining = 0;
    ChunkState m_chunkState = ChunkState::Size;
    bool m_complete = false;
    bool m_cut = false;
    QString m_error;
};

} // namespace NetworkPrivate
