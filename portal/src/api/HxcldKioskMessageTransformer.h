#pragma once
// Turns a device's byte stream (the socket to the daemon) into a stream of JSON objects, one
// per frame, through a sink of its own (one buffer per connection).

#include "portal/src/api/HxcldKioskMessageStream.h"

#include <QIODevice>

class HxcldKioskMessageTransformer {
public:
    HxcldKioskMessageStream* bind(QIODevice* source) const { return new HxcldKioskMessageStream(source); }
};
