#pragma once
// Unpacks a zip archive into a folder, refusing every entry that would land outside it, and
// packs in-memory files into a zip archive held in memory. Failures come back as false with a
// translated error text; nothing is logged.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class ZipArchiver {
public:
    struct Entry {
        QString path; // the name inside the archive, stored as UTF-8
        QByteArray data;
        QDateTime modified;
    };

    // Stops at the first failure, leaving what was extracted so far. Symbolic links are kept
    // only when their text stays below their own folder (no "..", not absolute); hard links
    // are refused.
    static bool unpackZip(const QString& zipPath, const QString& destination, bool skipMetadata, QString* error);
    // After a failure out may hold a partial archive.
    static bool packZip(const QList<Entry>& entries, QByteArray* out, QString* error);
};
