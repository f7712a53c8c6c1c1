#include "core/foundation/PListDocument.h"

#include "core/foundation/Constants.h"
#include "core/foundation/Logger.h"
#include "core/foundation/PListDocumentBinaryReader.h"
#include "core/foundation/PListDocumentXmlReader.h"
#include "core/foundation/PListDocumentXmlWriter.h"
#include "core/foundation/SkipInvalidCharFile.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool writeAll(int fd, const QByteArray& data)
{
    const char* cursor = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, cursor, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        cursor += written;
        left -= written;
    }
    return true;
}

// Writes data to a temporary file beside path and renames it over path, so that a reader
// sees either the old or the new content. The new file carries the replaced file's mode
// (and owner, when we may set it) before the first byte is written; a new file gets 0644.
bool replaceFile(const QString& path, const QByteArray& data)
{
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists())
        target = info.canonicalFilePath();

    const QByteArray targetBytes = QFile::encodeName(target);
    mode_t mode = 0644;
    struct stat existing {};
    const bool replacing = ::stat(targetBytes.constData(), &existing) == 0;
    if (replacing)
        mode = existing.st_mode & 07777;

    QByteArray tempBytes = targetBytes + ".tmpXXXXXX";
    const int fd = ::mkstemp(tempBytes.data());
    if (fd < 0) {
        LOG_WARN("[PListDocument::save] cannot create a temporary file for %1: %2", target,
                 QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    bool ok = ::fchmod(fd, mode) == 0;
    if (ok && replacing && ::geteuid() == 0)
        ok = ::fchown(fd, existing.st_uid, existing.st_gid) == 0;
    ok = ok && writeAll(fd, data) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(tempBytes.constData(), targetBytes.constData()) == 0;
    if (!ok) {
        LOG_WARN("[PListDocument::save] cannot write %1: %2", target, QString::fromLocal8Bit(std::strerror(errno)));
        ::unlink(tempBytes.constData());
    }
    return ok;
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
    if (isBinary(bytes))
        QVariantMap::operator=(PListBinary::readDocument(bytes));
    else
        QVariantMap::operator=(PListXml::readDocument(bytes));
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
