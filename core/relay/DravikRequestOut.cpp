#include "core/relay/DravikRequestOut.h"

#include "core/relay/DravikRequestIn.h"

namespace HX {

DravikRequestOut::DravikRequestOut(unsigned long long id) : socketId(id) {}

DravikRequestOut::DravikRequestOut(const DravikRequestIn& in) : DravikRequest(in.header), socketId(in.socketId)
{
    if (!in.content.isEmpty())
        addContent(QByteArray(in.content));
}

} // namespace HX
