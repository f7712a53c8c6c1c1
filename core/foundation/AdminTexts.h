#pragma once
// Display texts of the server and administration side: server status rows and administration
// request types. Pure functions; callable from any thread.

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QString>

// A readable English description of a request type (a few are translated in context "QObject");
// types without one give toShortString(type).
QString toDescription(gpb_server::AdminRequestType type);

// The value's name in the enum's descriptor; empty for a number the enum does not define.
QString toShortString(gpb_server::AdminRequestType type);
