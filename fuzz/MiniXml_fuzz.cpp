// Looks entries up in an arbitrary document with every getter, and checks that an arbitrary
// value written as ASCII, HEX and UTF16 entries reads back unchanged.
#include "FuzzSupport.h"

#include "core/foundation/MiniXml.h"

#include <cstddef>
#include <cstdint>

// libFuzzer calls this once before the first input; returning zero lets the run go on.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray doc(reinterpret_cast<const char*>(data), qsizetype(size));
    // The empty name is in the list so that the getters also meet a search for nothing. Return
    // codes are ignored here and the outputs are never read, because an arbitrary document may
    // hold none of these entries.
    for (const char* name : {"a", "port", "end", "begin", ""}) {
        quint16 u16;
        quint32 u32;
        quint64 u64;
        QByteArray bytes;
        QString text;
        miniXMLGetUint16(&doc, name, &u16);
        miniXMLGetUint32(&doc, name, &u32);
        miniXMLGetUint64(&doc, name, &u64);
        miniXMLGetcString(&doc, name, bytes);
        miniXMLGetHexData(&doc, name, bytes);
        miniXMLGetUnicodeString(&doc, name, text);
        getStringFromMiniXML(&doc, name);
    }

    const QByteArray value = doc;
    // Halving the size drops an odd last byte: 5 bytes give 2 code units.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(value.constData()), value.size() / 2);
    QByteArray built;
    miniXMLCreate(&built);
    miniXMLAddcString(&built, "a", value);
    miniXMLAddHexData(&built, "h", value);
    miniXMLAddUnicodeString(&built, "u", text);
    miniXMLAddUint16(&built, "port", 1);
    miniXMLEndCreation(&built);
    QByteArray ascii, hex;
    // Starting from 0 keeps a getter that reports success without storing anything from passing
    // the check against 1.
    quint16 port = 0;
    if (miniXMLGetcString(&built, "a", ascii) != 0 || ascii != value)
        __builtin_trap();
    if (miniXMLGetHexData(&built, "h", hex) != 0 || hex != value)
        __builtin_trap();
    if (getStringFromMiniXML(&built, "u") != text)
        __builtin_trap();
    if (miniXMLGetUint16(&built, "port", &port) != 0 || port != 1)
        __builtin_trap();
    return 0;
}
