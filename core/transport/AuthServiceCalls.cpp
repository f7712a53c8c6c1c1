#include "core/transport/AuthServiceCalls.h"

AuthServiceCalls::~AuthServiceCalls() = default;
