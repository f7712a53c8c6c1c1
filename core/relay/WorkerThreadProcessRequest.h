#pragma once
// The serving end of the requests that move file data: fileset properties ("FSpt"), all wanted
// files of a fileset ("dLAF") and single files ("dlFI", "dlFi"). Reads the request body from
// the item's socket, looks the data up under gDataFolderPath and writes the reply header and
// the content. Never closes the socket: the worker thread disconnects and deletes it after.
// Throws nothing; every failure ends with its log line.

#include "core/relay/ServerWorkItem.h"

void workerThreadProcessRequest(HX::ServerWorkItem* item);
