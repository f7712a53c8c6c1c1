#include "core/relay/DravikWriter.h"

#include <QSslSocket>

#include <stdexcept>

namespace HX {

qint64 DravikWriter::writeData(QSslSocket& socket, const char* data, size_t length)
{
    const qint64 n = socket.write(data, static_cast<qint64>(length));
    if (n == -1)
        throwOnError("write", socket);
    return n;
}

void DravikWriter::throwOnError(const std::string& step, QIODevice& device)
{
    throw std::runtime_error("I/O error during " + step + " step: reason=" + device.errorString().toStdString());
}

} // namespace HX
