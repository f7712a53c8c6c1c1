#include "core/foundation/records/MonitorReply.h"

#include "core/foundation/records/MonitorRecordWait.h"

QDataStream& operator>>(QDataStream& s, MonitorReply& r)
{
    HX::records::waitForMonitorBytes(s.device(), MonitorReply::kSize);
    r = MonitorReply();
    quint8 pad[3];
    s >> r.magic >> r.requestCode >> r.zero8 >> r.zero12 >> r.platform >> pad[0] >> pad[1] >> pad[2]
      >> r.payloadLength >> r.zero24 >> r.cookie >> r.payloadFormat;
    for (quint32& w : r.reserved)
        s >> w;
    return s;
}

QDataStream& operator<<(QDataStream& s, const MonitorReply& r)
{
    s << r.magic << r.requestCode << r.zero8 << r.zero12 << r.platform << quint8(0) << quint8(0)
      << quint8(0) << r.payloadLength << r.zero24 << r.cookie << r.payloadFormat;
    for (quint32 w : r.reserved)
        s << w;
    return s;
}
