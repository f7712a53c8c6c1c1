#include "core/foundation/records/FilterMatch.h"

#include <QDataStream>
#include <QIODevice>

namespace HX {

void filterMatchFromByteArray(QByteArray& bytes, std::vector<FilterMatch>& matches)
{
    QDataStream in(&bytes, QIODevice::ReadOnly);
    quint32 count = 0;
    in >> count;
    if (count == 0 || in.status() != QDataStream::Ok)
        return;
    const qint64 entrySize = (qint64(bytes.size()) - 4) / count;
    const bool wide = entrySize == 16;
    for (quint32 i = 0; i < count; ++i) {
        FilterMatch m;
        in >> m.first;
        if (wide) {
            quint64 id = 0;
            in >> id;
            m.id = id;
        } else {
            quint32 low = 0;
            in >> low;
            m.id = low;
        }
        in >> m.second;
        if (in.status() != QDataStream::Ok)
            break;
        matches.push_back(m);
    }
}

void filterMatchToByteArray(const std::vector<FilterMatch>& matches, QByteArray& bytes, bool wideIds)
{
    bytes.clear();
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quint32(matches.size());
    for (const FilterMatch& m : matches) {
        out << m.first;
        if (wideIds)
            out << quint64(m.id);
        else
            out << quint32(quint64(m.id) & 0xFFFFFFFFu);
        out << m.second;
    }
}

} // namespace HX
