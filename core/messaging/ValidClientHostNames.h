#pragma once
// The host names that a client certificate may carry as DNS names for the relay side to
// accept it: the relay's bus host name, then the name device certificates carry on the bus.
// Fixed names of the product's own domain.

#include <QString>

#include <vector>

namespace msg {

std::vector<QString> kValidClientHostNames();

} // namespace msg
