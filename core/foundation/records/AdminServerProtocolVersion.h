#pragma once
// The protocol version that the administration link announces.

#include <QtGlobal>

// The product version's first two parts packed (major << 24 | minor << 16), plus 3.
quint32 HX_ADMIN_SERVER_PROTOCOL_VERSION();
