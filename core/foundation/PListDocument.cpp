#include "core/foundation/PListDocument.h"

#include "core/foundation/Constants.h"
#include "core/foundation/Logger.h"
#include "core/foundation/PListDocumentBinaryReader.h"
#include "core/foundation/PListDocumentXmlReader.h"
#include "core/foundation/PListDocumentXmlWriter.h"
#include "core/foundation/SafeFile.h"
#include "core/foundation/SkipInvalidCharFile.h"

#include <QFile>
#include <QIODevice>


namespace {

[[maybe_unused]] const int kTwoDecimalDoubleTypeId = qRegisterMetaType<TwoDecimalDouble>("TwoDecimalDouble");

bool isBinary(const QByteArray& head)
{
    return head.startsWith(bplistStart);
}

QByteArray readDevice(QIODevice* device)
{
    if (!device || !device->isReadable())
        return {};
    if (isBinary(device->peek(bplistStart.size()))) {
        // Offsets in binary data count from the start of the data.
        if (!device->isSequential())
            device->seek(0);
    }
    return device->readAll();
}

// The replaced file keeps its mode (and owner, when we may set it); a new file gets 0644.
bool replaceFile(const QString& path, const QByteArray& data)
{
    QString error;
    if (!HX::SafeFile::write(path, data, HX::SafeFile::modeOf(path, 0644), &error)) {
        LOG_WARN("[PListDocument::save] %1", error);
        return false;
    }
    return true;
}

} // namespace

PListDocument::PListDocument(const QVariantMap& map) : QVariantMap(map) {}

PListDocument::PListDocument(const QByteArray& bytes)
{
    readBytes(bytes);
}

PListDocument::PListDocument(QIODevice* device)
{
    readBytes(readDevice(device));
}

void PListDocument::readBytes(const QByteArray& bytes)
{
    if (isBinary(bytes)) {
        QVariantMap::operator=(PListBinary::readDocument(bytes));
    } else {
        QString error;
        QVariantMap::operator=(PListXml::readDocument(bytes, &error));
        if (!error.isEmpty())
            LOG_DEBUG("Error during parsing XML to Map, %1", error);
    }
}

PListDocument PListDocument::fromPath(const QString& path, bool skipControlCharacters)
{
    PListDocument document;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        if (skipControlCharacters && !isBinary(file.peek(bplistStart.size()))) {
            file.close();
            SkipInvalidCharFile filtered(path);
            if (filtered.open(QIODevice::ReadOnly))
                document = PListDocument(&filtered);
        } else {
            document = PListDocument(&file);
        }
    }
    document.m_keepControlCharacters = true;
    return document;
}

QByteArray PListDocument::toData(bool autoFormatting) const
{
    return PListXml::writeDocument(*this, autoFormatting, m_keepControlCharacters);
}

bool PListDocument::save(const QString& path, bool autoFormatting) const
{
    const QByteArray data = toData(autoFormatting);
    return !data.isEmpty() && replaceFile(path, data);
}

void PListDocument::merge(const PListDocument& other)
{
    for (auto it = other.cbegin(); it != other.cend(); ++it)
        insert(it.key(), it.value());
}

QByteArray PListDocument::serializeToXML(const QVariant& value)
{
    return PListXml::writeFragment(value);
}

QVariant PListDocument::deserializeFromXML(const QString& xml)
{
    bool ok = false;
    QString error;
    QVariant value = PListXml::readFragment(xml, ok, error);
    if (!ok)
        LOG_FATAL("Error during deserializing XML to QVariant, %1", error);
    return value;
}
