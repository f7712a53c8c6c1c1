#include "core/relay/Acceptor.h"

namespace HX {

Acceptor::Acceptor(QObject* parent) : QObject(parent) {}

Acceptor::~Acceptor() = default;

} // namespace HX
