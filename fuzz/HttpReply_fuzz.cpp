// What a web server sends back decides how a resumed download continues: the status and
// Content-Range of a reply to our Range request (the sink is kept, rewound and cut, or the
// download aborted), the Retry-After delay, and the JSON error body. Input: status selector,
// the sink's contents and position, the range we sent, then the reply's header values.
#include "FuzzSupport.h"

#include "core/http/NetworkReply.h"
#include "core/http/NetworkReplyWrapper.h"

#include <QBuffer>
#include <QNetworkReply>
#include <QRegularExpression>

#include <cstdlib>
#include <memory>

namespace {

class CannedReply : public QNetworkReply {
public:
    CannedReply(const QByteArray& range, int status, const QByteArray& contentRange)
    {
        QNetworkRequest request(QUrl(QStringLiteral("https://server.invalid/file")));
        if (!range.isNull())
            request.setRawHeader("Range", range);
        setRequest(request);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        if (!contentRange.isNull())
            setRawHeader("Content-Range", contentRange);
        open(QIODevice::ReadOnly);
    }
    void abort() override {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

// The start of a well-formed single range ("bytes 100-199/1000"), -1 otherwise.
qint64 wellFormedStart(const QByteArray& contentRange)
{
    static const QRegularExpression pattern(QStringLiteral("^bytes (\\d{1,15})-(\\d{1,15})/(\\d{1,15}|\\*)$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(contentRange));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

void resumedDownload(hxfuzz::Input& in)
{
    static const int statuses[] = {206, 200, 204, 416, 500};
    const int status = statuses[in.byte() % 5];
    const QByteArray held = in.chunk(64);
    const qint64 origin = in.byte() % (held.size() + 1);
    // The Range header is ours: an open or closed range from the sink's length, or arbitrary.
    const std::uint8_t form = in.byte() % 4;
    const qint64 requested = in.byte() % 80;
    QByteArray range;
    if (form == 0)
        range = "bytes=" + QByteArray::number(requested) + '-';
    else if (form == 1)
        range = "bytes=" + QByteArray::number(requested) + '-' + QByteArray::number(requested + in.byte());
    else if (form == 2)
        range = in.chunk(32);
    const QByteArray contentRange = in.byte() & 1 ? in.rest() : QByteArray();

    auto sink = std::make_shared<QBuffer>();
    sink->setData(held);
    sink->open(QIODevice::ReadWrite);
    sink->seek(origin);

    CannedReply reply(range, status, contentRange);
    bool aligned = false;
    {
        NetworkPrivate::NetworkReplyWrapper exchange(SharedHttpData(), sink);
        exchange.setReply(&reply);
        aligned = exchange.alignStreamToBody();
    }
    const QByteArray now = sink->data();
    if (status == 206) {
        // A partial reply never moves or cuts the sink, and one that starts elsewhere is refused.
        if (now != held || sink->pos() != origin)
            std::abort();
        const qint64 start = wellFormedStart(contentRange);
        if (aligned && form == 0 && start >= 0 && start != requested)
            std::abort();
        return;
    }
    // Whatever else happens, the bytes before the resource's start in the sink stay.
    if (aligned && form == 0 && status == 200) {
        const qint64 offset = origin - requested;
        if (offset < 0 || sink->pos() != offset || now != held.left(sink->pos() == origin ? held.size() : offset))
            std::abort();
        return;
    }
    if (now.size() > held.size() || !held.startsWith(now))
        std::abort();
}

void retryAfterAndErrorBody(hxfuzz::Input& in)
{
    NetworkReply record;
    record.rawHeaders.append({in.chunk(32), in.chunk(64)});
    record.rawHeaders.append({QByteArray("Retry-After"), in.chunk(64)});
    const int delay = record.retryAfter();
    if (delay < 1 || delay > 600)
        std::abort();
    record.errorString = QStringLiteral("Error transferring");
    record.body = in.rest();
    const NetworkReply parsed = NetworkPrivate::NetworkReplyWrapper::parseJson(record);
    (void)parsed.errorMessage();
    (void)parsed.jsonDetails();
    (void)parsed.hasJsonDetails();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    hxfuzz::Input in(data, size);
    if (in.byte() & 1)
        retryAfterAndErrorBody(in);
    else
        resumedDownload(in);
    return 0;
}
