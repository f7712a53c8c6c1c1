// Frame bodies handed over as byte arrays, and property-list files on disk (written by package
// tools, profiles and the server's fileset containers). The first byte picks the reader.
// A frame body must parse exactly when the protobuf library parses it whole, and a parse from a
// device must consume the frame; a file read with and without the control-character filter must
// not harm, and a document saved with the control characters it kept must read back whole
// through the filter.
#include "FuzzSupport.h"

#include "core/foundation/PListDocument.h"
#include "core/foundation/SkipInvalidCharFile.h"
#include "core/transport/GPBUtilities.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"
#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include <google/protobuf/util/message_differencer.h>

#include <QBuffer>
#include <QFile>
#include <QSet>

#include <cstdio>
#include <cstdlib>

using HX::GPBUtilities;

namespace {

template <typename M>
void frameBody(const QByteArray& bytes, unsigned size)
{
    M message;
    const bool ours = GPBUtilities::parseMessage(message, bytes);
    M reference;
    // The partial parse and the check apart: the library's combined form logs every refusal.
    const bool library =
        reference.ParsePartialFromArray(bytes.constData(), int(bytes.size())) && reference.IsInitialized();
    if (ours != library)
        std::abort();
    if (ours && !google::protobuf::util::MessageDifferencer::Equals(message, reference))
        std::abort();

    M fromRaw;
    if (GPBUtilities::parseMessage(fromRaw, bytes.constData(), unsigned(bytes.size())) != ours)
        std::abort();
    M fromString;
    if (GPBUtilities::parseMessage(fromString, bytes.toStdString()) != ours)
        std::abort();

    // A frame of `size` bytes inside a longer stream: exactly it is consumed.
    QByteArray stream = bytes;
    QBuffer device(&stream);
    device.open(QIODevice::ReadOnly);
    M framed;
    (void)GPBUtilities::parseMessage(framed, &device, size);
    if (size <= GPBUtilities::kMaxFrameLength && device.pos() != qMin<qint64>(size, bytes.size()))
        std::abort();
}

QString writeScratch(const QString& name, const QByteArray& bytes)
{
    const QString path = hxfuzz::scratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    return path;
}

// What the filter makes of the bytes on the way to the XML reader.
QByteArray filtered(QByteArray bytes)
{
    for (char& c : bytes) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
            c = '?';
    }
    return bytes;
}

void plistFile(const QByteArray& bytes)
{
    const QString path = writeScratch(QStringLiteral("in.plist"), bytes);
    const PListDocument plain = PListDocument::fromPath(path, false);
    const PListDocument filteredRead = PListDocument::fromPath(path, true);
    if (!plain.keepsControlCharacters() || !filteredRead.keepsControlCharacters())
        std::abort();

    // The filter reads the file as a filtered copy would be read.
    SkipInvalidCharFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    QByteArray seen;
    char small[7];
    for (qint64 n; (n = file.read(small, sizeof small)) > 0;)
        seen.append(small, qsizetype(n));
    if (seen != filtered(bytes))
        std::abort();

    // Saved with the control characters it holds, the document reads back whole through the
    // filter: every entry, with those characters turned into '?'.
    const PListDocument& document = bytes.startsWith("bplist00") ? plain : filteredRead;
    const QString out = hxfuzz::scratchFolder() + QStringLiteral("/out.plist");
    QFile::remove(out);
    const QByteArray written = document.toData(false);
    if (!document.save(out, false))
        return;
    const PListDocument back = PListDocument::fromPath(out, true);
    // Keys are written without control characters: only keys that then coincide become one.
    // So do characters that XML cannot carry at all (U+FFFE, U+FFFF, half a surrogate pair).
    QSet<QString> keys;
    for (auto it = document.cbegin(); it != document.cend(); ++it) {
        const QString& text = it.key();
        QString key;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            const bool control = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
            const bool paired = QChar::isHighSurrogate(c) ? i + 1 < text.size() && text[i + 1].isLowSurrogate()
                : QChar::isLowSurrogate(c)                ? i > 0 && text[i - 1].isHighSurrogate()
                                                          : true;
            if (!control && paired && c != 0xFFFE && c != 0xFFFF)
                key.append(text[i]);
        }
        keys.insert(key);
    }
    if (back.size() != keys.size())
        std::abort();
    const QByteArray again = back.toData(false);
    const QByteArray direct = PListDocument(filtered(written)).toData(false);
    if (again != direct) {
        std::fprintf(stderr, "through the filter:\n%s\nfiltered in memory:\n%s\n", again.constData(),
                     direct.constData());
        std::abort();
    }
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
    const std::uint8_t selector = in.byte();
    if (selector & 1) {
        plistFile(in.rest());
        return 0;
    }
    const unsigned frameSize = (unsigned(in.byte()) << 8) | in.byte();
    const QByteArray bytes = in.rest();
    frameBody<gpb_server::FilesetPropertiesList>(bytes, frameSize);
    frameBody<gpb_kiosk::MsgWrapper>(bytes, frameSize);
    return 0;
}
