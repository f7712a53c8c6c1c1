/*
 * Registers a protobuf message type with Qt and returns its id.
 */
#include "core/foundation/GpbMetaTypes.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QMetaType>

int register_gpb_server_meta_types()
{
    return qRegisterMetaType<gpb_server::DjangoServerData>("gpb_server::DjangoServerData");
}
