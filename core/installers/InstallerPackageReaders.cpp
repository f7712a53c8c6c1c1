#include "core/installers/InstallerPackageReaders.h"

#include "core/installers/ArchiveEntryData.h"

#include <QFileInfo>
#include <QXmlStreamReader>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

constexpr size_t kBlockSize = 4096;

struct ReaderFree {
    void operator()(struct archive* a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<struct archive, ReaderFree>;

Reader newReader()
{
    Reader reader(archive_read_new());
    if (reader) {
        archive_read_support_filter_all(reader.get());
        archive_read_support_format_all(reader.get());
    }
    return reader;
}

Reader openFile(const QString& path)
{
    Reader reader = newReader();
    if (!reader || archive_read_open_filename(reader.get(), path.toUtf8().constData(), kBlockSize) != ARCHIVE_OK)
        return nullptr;
    return reader;
}

QString entryPath(struct archive_entry* entry)
{
    const char* name = archive_entry_pathname(entry);
    return name ? QString::fromUtf8(name) : QString();
}

} // namespace

QList<QByteArray> extractPackageInfoFromXARFile(const QString& path)
{
    QList<QByteArray> documents;
    Reader reader = openFile(path);
    if (!reader)
        return documents;
    const qint64 limit = HX::archiveEntryLimit(QFileInfo(path).size());
    struct archive_entry* entry = nullptr;
    while (archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK) {
        if (!entryPath(entry).contains(QLatin1String("PackageInfo")))
            continue;
        if (std::optional<QByteArray> data = HX::readCurrentEntryData(reader.get(), entry, limit))
            documents.append(*data);
    }
    return documents;
}

gpb_installer::InstallerInfoList getInfoListFromPKG(const QString& path)
{
    gpb_installer::InstallerInfoList list;
    for (const QByteArray& document : extractPackageInfoFromXARFile(path)) {
        QXmlStreamReader xml(document);
        while (!xml.atEnd() && !xml.hasError()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("pkg-info"))
                continue;
            const QXmlStreamAttributes attributes = xml.attributes();
            gpb_installer::InstallerInfo* info = list.add_installer_info_list();
            info->set_unique_identifier(attributes.value(QLatin1String("identifier")).toString().toStdString());
            info->set_version(attributes.value(QLatin1String("version")).toString().toStdString());
        }
    }
    return list;
}

gpb_installer::InstallerInfoList getInfoListFromDEB(const QString& path)
{
    gpb_installer::InstallerInfoList list;
    QByteArray controlArchive;
    {
        Reader reader = openFile(path);
        if (!reader)
            return list;
        const qint64 limit = HX::archiveEntryLimit(QFileInfo(path).size());
        struct archive_entry* entry = nullptr;
        bool found = false;
        while (archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK) {
            if (!entryPath(entry).startsWith(QLatin1String("control.tar")))
                continue;
            std::optional<QByteArray> data = HX::readCurrentEntryData(reader.get(), entry, limit);
            if (!data)
                return list;
            controlArchive = *data;
            found = true;
            break;
        }
        if (!found)
            return list;
    }

    Reader inner = newReader();
    if (!inner || archive_read_open_memory(inner.get(), controlArchive.constData(), size_t(controlArchive.size())) != ARCHIVE_OK)
        return list;
    const qint64 limit = HX::archiveEntryLimit(controlArchive.size());
    QByteArray control;
    bool found = false;
    struct archive_entry* entry = nullptr;
    while (archive_read_next_header(inner.get(), &entry) == ARCHIVE_OK) {
        const QString name = entryPath(entry);
        if (name != QLatin1String("./control") && name != QLatin1String("control"))
            continue;
        std::optional<QByteArray> data = HX::readCurrentEntryData(inner.get(), entry, limit);
        if (!data)
            return list;
        control = *data;
        found = true;
        break;
    }
    if (!found)
        return list;

    QString package;
    QString version;
    for (const QString& line : QString::fromUtf8(control).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Package:")))
            package = line.mid(8).trimmed();
        else if (line.startsWith(QLatin1String("Version:")))
            version = line.mid(8).trimmed();
    }
    if (package.isEmpty())
        return list;
    gpb_installer::InstallerInfo* info = list.add_installer_info_list();
    info->set_unique_identifier(package.toStdString());
    info->set_pkg_name(package.toStdString());
    if (!version.isEmpty())
        info->set_version(version.toStdString());
    return list;
}
