#include "core/installers/ZipArchiver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

struct ReadFree {
    void operator()(struct archive* a) const { archive_read_free(a); }
};
struct WriteFree {
    void operator()(struct archive* a) const { archive_write_free(a); }
};
struct EntryFree {
    void operator()(struct archive_entry* e) const { archive_entry_free(e); }
};


QString libraryError(struct archive* a)
{
    const char* text = a ? archive_error_string(a) : nullptr;
    return text ? QString::fromUtf8(text) : QCoreApplication::translate("ZipArchiver", "unknown libarchive error");
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A link text may only lead downwards from the link's own folder: with no ".." and no leading
// "/", no chain of such links can resolve outside the destination.
bool linkStaysInside(const QString& linkText)
{
    if (linkText.isEmpty() || linkText.startsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = linkText.split(QLatin1Char('/'));
    return !parts.contains(QLatin1String(".."));
}

la_ssize_t appendToByteArray(struct archive*, void* clientData, const void* buffer, size_t length)
{
    static_cast<QByteArray*>(clientData)->append(static_cast<const char*>(buffer), qsizetype(length));
    return la_ssize_t(length);
}

} // namespace

bool ZipArchiver::unpackZip(const QString& zipPath, const QString& destination, bool skipMetadata, QString* error)
{
    std::unique_ptr<struct archive, ReadFree> reader(archive_read_new());
    std::unique_ptr<struct archive, WriteFree> writer(archive_write_disk_new());
    if (!reader || !writer) {
        setError(error, QCoreApplication::translate("ZipArchiver", "unknown libarchive error"));
        return false;
    }
    archive_read_support_format_zip(reader.get());
    // Owners are not restored, so set-id bits are not either; extraction never goes through an
    // existing symbolic link.
    archive_write_disk_set_options(writer.get(),
                                   ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_ACL
                                       | ARCHIVE_EXTRACT_FFLAGS | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                       | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    archive_write_disk_set_standard_lookup(writer.get());

    if (archive_read_open_filename(reader.get(), zipPath.toUtf8().constData(), 10240) != ARCHIVE_OK) {
        setError(error, libraryError(reader.get()));
        return false;
    }

    const QString cleanDestination = QDir::cleanPath(destination);
    const QString prefix = cleanDestination.endsWith(QLatin1Char('/')) ? cleanDestination
                                                                       : cleanDestination + QLatin1Char('/');
    for (;;) {
        struct archive_entry* entry = nullptr;
        const int header = archive_read_next_header(reader.get(), &entry);
        if (header == ARCHIVE_EOF)
            return true;
        if (header != ARCHIVE_OK) {
            setError(error, QCoreApplication::translate("ZipArchiver", "Failed to read %1: %2").arg(zipPath, libraryError(reader.get())));
            return false;
        }
        const char* rawName = archive_entry_pathname(entry);
        const QString storedName = rawName ? QString::fromUtf8(rawName) : QString();
        const QString target = QDir::cleanPath(destination + QLatin1Char('/') + storedName);
        const QString refusal = QCoreApplication::translate("ZipArchiver", "Refusing to extract %1 outside of %2").arg(storedName, cleanDestination);
        // An absolute name would land below the destination here, but an archive that carries
        // one was not made for this destination: refused like an escape.
        if (!target.startsWith(prefix) || storedName.startsWith(QLatin1Char('/'))) {
            setError(error, refusal);
            return false;
        }
        if (archive_entry_hardlink(entry)) {
            setError(error, refusal);
            return false;
        }
        // Only files, folders and links: a device node or pipe an archive claims is never made.
        const mode_t type = archive_entry_filetype(entry);
        if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) {
            setError(error, QCoreApplication::translate("ZipArchiver", "Failed to extract file %1: %2")
                                .arg(target, QCoreApplication::translate("ZipArchiver", "not a file, folder or link")));
            return false;
        }
        if (type == AE_IFLNK) {
            const char* rawLink = archive_entry_symlink(entry);
            const QString link = rawLink ? QString::fromUtf8(rawLink) : QString();
            const QString folder = QFileInfo(target).path();
            const QString resolved = QDir::cleanPath(link.startsWith(QLatin1Char('/')) ? link
                                                                                       : folder + QLatin1Char('/') + link);
            if (!resolved.startsWith(prefix) || !linkStaysInside(link)) {
                setError(error, refusal);
                return false;
            }
        }
        if (skipMetadata && (target.contains(QLatin1String("/__MACOSX")) || target.contains(QLatin1String(".DS_Store"))))
            continue;

        const QString parent = QFileInfo(target).path();
        if (!QDir().mkpath(parent)) {
            setError(error, QCoreApplication::translate("ZipArchiver", "Failed to create directory %1").arg(parent));
            return false;
        }
        archive_entry_set_pathname_utf8(entry, target.toUtf8().constData());
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            setError(error, QCoreApplication::translate("ZipArchiver", "Failed to extract file %1: %2").arg(target, libraryError(writer.get())));
            return false;
        }
        for (;;) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int read = archive_read_data_block(reader.get(), &block, &size, &offset);
            if (read == ARCHIVE_EOF)
                break;
            if (read != ARCHIVE_OK) {
                setError(error, QCoreApplication::translate("ZipArchiver", "Failed to write file data for %1: %2").arg(target, libraryError(reader.get())));
                return false;
            }
            if (archive_write_data_block(writer.get(), block, size, offset) < 0) {
                setError(error, QCoreApplication::translate("ZipArchiver", "Failed to write file data for %1: %2").arg(target, libraryError(writer.get())));
                return false;
            }
        }
        archive_write_finish_entry(writer.get());
    }
}

bool ZipArchiver::packZip(const QList<Entry>& entries, QByteArray* out, QString* error)
{
    out->clear();
    std::unique_ptr<struct archive, WriteFree> writer(archive_write_new());
    if (!writer) {
        setError(error, QCoreApplication::translate("ZipArchiver", "unknown libarchive error"));
        return false;
    }
    archive_write_set_format_zip(writer.get());
    archive_write_set_bytes_in_last_block(writer.get(), 1);
    if (archive_write_open(writer.get(), out, nullptr, appendToByteArray, nullptr) != ARCHIVE_OK) {
        setError(error, libraryError(writer.get()));
        return false;
    }
    for (const Entry& item : entries) {
        std::unique_ptr<struct archive_entry, EntryFree> entry(archive_entry_new());
        archive_entry_set_pathname_utf8(entry.get(), item.path.toUtf8().constData());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), item.data.size());
        archive_entry_set_mtime(entry.get(), item.modified.toSecsSinceEpoch(), 0);
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK
            || archive_write_data(writer.get(), item.data.constData(), size_t(item.data.size())) != la_ssize_t(item.data.size())) {
            setError(error, QCoreApplication::translate("ZipArchiver", "Failed to add %1 to the zip file: %2").arg(item.path, libraryError(writer.get())));
            return false;
        }
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        setError(error, libraryError(writer.get()));
        return false;
    }
    return true;
}
