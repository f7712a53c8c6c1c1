#pragma once
// Display texts of the server and administration side: server status rows and administration
// request types. Pure functions; callable from any thread.

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QString>

// The display text of a server status row: a download with its percentage set shows it as
// at least two digits ("Downloading: 05%"); every other row shows the text of its status
// and install type.
QString convertStatusToString(const gpb_server::FilesetStatusData& row);

// A readable English description of a request type (a few are translated in context "QObject");
// types without one give toShortString(type).
QString toDescription(gpb_server::AdminRequestType type);

// The value's name in the enum's descriptor; empty for a number the enum does not define.
QString toShortString(gpb_server::AdminRequestType type);
