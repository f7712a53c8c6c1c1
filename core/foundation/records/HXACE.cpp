#include "core/foundation/records/HXACE.h"

#include <QtEndian>

void HXACE::toStream(QDataStream& stream) const
{
    for (quint32 w : words)
        stream << w;
    stream << data;
}

void HXACE::fromStream(QDataStream& stream)
{
    for (quint32& w : words) {
        w = 0;
        stream >> w;
    }
    data.clear();
    if (stream.status() == QDataStream::Ok)
        stream >> data; // QDataStream reads a lying length only as far as the bytes go
}

void HXACE::ntohl_hxace()
{
    for (quint32& w : words)
        w = qFromBigEndian(w);
}

void HXACE::htonl_hxace()
{
    for (quint32& w : words)
        w = qToBigEndian(w);
}
