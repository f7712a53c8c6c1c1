/*
 * Runs outside programs over a file and parses what they print; a non-zero exit adds a gtest
 * failure but the caller still gets a value.
 */
#pragma once
// Independent checksums of a file: python3's zlib.crc32 and hashlib, and md5sum.

#include "support/Peer.h"
#include "support/TestRoot.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace hxtest {

struct PeerChecksums {
    quint32 crc = 0;
    QString md5;
};

inline PeerChecksums pythonChecksums(const QString& path, qint64 maxBytes = -1)
{
    QStringList args{testDataPath(QStringLiteral("core/foundation/testdata/checksums.py")), path};
    // A limit of 0 is passed on; only a negative one leaves the argument out.
    if (maxBytes >= 0)
        args << QString::number(maxBytes);
    QByteArray out, err;
    EXPECT_EQ(runProgram(QStringLiteral(HX_PYTHON3), args, &out, &err, 600000), 0) << err.constData();
    const QList<QByteArray> parts = out.trimmed().split(' ');
    PeerChecksums c;
    // Any other output keeps the defaults, crc 0 and an empty md5.
    if (parts.size() == 2) {
        c.crc = parts[0].toUInt();
        c.md5 = QString::fromLatin1(parts[1]);
    }
    return c;
}

inline QString md5sumOf(const QString& path)
{
    QByteArray out;
    EXPECT_EQ(runProgram(QStringLiteral("md5sum"), {path}, &out, nullptr, 600000), 0);
    // The digest is the first 32 hex digits; the file name follows it.
    return QString::fromLatin1(out.left(32));
}

} // namespace hxtest
