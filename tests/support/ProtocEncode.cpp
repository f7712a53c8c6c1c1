#include "support/ProtocEncode.h"

#include "support/Peer.h"
#include "support/TestRoot.h"

#include <QFile>
#include <QStandardPaths>

namespace hxtest {

bool protocEncode(const QString& protoFile, const QString& messageType, const QByteArray& text,
                  QByteArray* encoded, QString* error, QString* warnings)
{
    QString protoc = QStandardPaths::findExecutable(QStringLiteral("protoc"));
    if (protoc.isEmpty())
        protoc = QStringLiteral("/usr/bin/protoc");
    QByteArray out;
    QByteArray err;
    const int rc = runProgram(protoc,
                              {QStringLiteral("--encode=") + messageType,
                               QStringLiteral("-I"), QStringLiteral(HX_GPB_PROTO_DIR), protoFile},
                              &out, &err, 60000, text);
    if (rc != 0) {
        if (error)
            *error = QString::fromUtf8(err);
        return false;
    }
    *encoded = out;
    if (warnings)
        *warnings = QString::fromUtf8(err);
    return true;
}

QByteArray readTestData(const QString& relative)
{
    QFile file(testDataPath(relative));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace hxtest
