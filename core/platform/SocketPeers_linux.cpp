// Linux: the kernel lists every TCP socket of this network namespace with its owner in
// /proc/net/tcp and /proc/net/tcp6. They describe the running kernel, so they are read where
// they are, not below the system root.
#include "core/platform/SocketPeers.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtEndian>

#include <cstring>

namespace HX {
namespace {

// "0100007F:9C40": the address as the kernel's 32-bit words printed in host order, then the
// port in hexadecimal.
bool parseEndpoint(const QByteArray& text, QHostAddress& address, quint16& port)
{
    const qsizetype colon = text.indexOf(':');
    if (colon <= 0)
        return false;
    const QByteArray hex = text.left(colon);
    bool ok = false;
    const uint portValue = text.mid(colon + 1).toUInt(&ok, 16);
    if (!ok || portValue > 0xffff || (hex.size() != 8 && hex.size() != 32))
        return false;
    quint8 bytes[16];
    for (qsizetype word = 0; word < hex.size() / 8; ++word) {
        const quint32 value = hex.mid(word * 8, 8).toUInt(&ok, 16);
        if (!ok)
            return false;
        // The word's bytes in memory are the address bytes in network order.
        std::memcpy(bytes + word * 4, &value, 4);
    }
    if (hex.size() == 8) {
        quint32 networkOrder;
        std::memcpy(&networkOrder, bytes, 4);
        address = QHostAddress(qFromBigEndian(networkOrder));
    } else {
        address = QHostAddress(bytes);
    }
    port = quint16(portValue);
    return true;
}

bool sameAddress(const QHostAddress& a, const QHostAddress& b)
{
    return a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
}

class LinuxSocketPeers : public SocketPeers {
public:
    std::optional<unsigned> peerUid(const QHostAddress& local, quint16 localPort, const QHostAddress& peer,
                                    quint16 peerPort) override
    {
        for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
            QFile file(QString::fromLatin1(path));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            file.readLine(); // the heading
            while (!file.atEnd()) {
                // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
                const QList<QByteArray> fields = file.readLine().simplified().split(' ');
                if (fields.size() < 8)
                    continue;
                QHostAddress ownAddress, farAddress;
                quint16 ownPort = 0, farPort = 0;
                if (!parseEndpoint(fields[1], ownAddress, ownPort) || !parseEndpoint(fields[2], farAddress, farPort))
                    continue;
                if (ownPort != peerPort || farPort != localPort || !sameAddress(ownAddress, peer)
                    || !sameAddress(farAddress, local))
                    continue;
                bool ok = false;
                const unsigned uid = fields[7].toUInt(&ok);
                if (ok)
                    return uid;
            }
        }
        return std::nullopt;
    }
};

} // namespace

SocketPeers& nativeSocketPeers()
{
    static LinuxSocketPeers peers;
    return peers;
}

} // namespace HX
