#include "core/foundation/records/MonitorRequest.h"

#include "core/foundation/records/MonitorRecordWait.h"

QDataStream& operator>>(QDataStream& s, MonitorRequest& r)
{
    HX::records::waitForMonitorBytes(s.device(), MonitorRequest::kSize);
    r = MonitorRequest();
    quint8 pad[3];
    s >> r.magic >> r.requestCode >> r.unused8 >> r.unused12 >> pad[0] >> pad[1] >> pad[2]
      >> r.payloadLength >> r.parameter >> r.cookie >> r.payloadFormat;
    for (quint32& w : r.unused32)
        s >> w;
    return s;
}

QDataStream& operator<<(QDataStream& s, const MonitorRequest& r)
{
    s << r.magic << r.requestCode << r.unused8 << r.unused12 << quint8(0) << quint8(0) << quint8(0)
      << r.payloadLength << r.parameter << r.cookie << r.payloadFormat;
    for (quint32 w : r.unused32)
        s << w;
    return s;
}
