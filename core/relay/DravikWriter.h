#pragma once
// Streams the body of one reply to a TLS socket in steps: the owner calls write again and
// again, each time with the most bytes it wants handed over, until it returns false.
// Failures throw std::runtime_error ("I/O error during <step> step: reason=..."). Used by one
// thread at a time, the one that owns the socket.

#include <QtGlobal>

#include <cstddef>
#include <string>

class QIODevice;
class QSslSocket;

namespace HX {

class DravikWriter {
public:
    virtual ~DravikWriter() = default;
    // Hands at most maxBytes further bytes to the socket's buffered write and stores how many
    // in `written`; true while content remains.
    virtual bool write(QSslSocket& socket, size_t maxBytes, size_t& written) = 0;
    // Bytes this writer sends in all.
    virtual quint64 size() const = 0;

    // The socket's buffered write; -1 throws with the step "write".
    static qint64 writeData(QSslSocket& socket, const char* data, size_t length);
    [[noreturn]] static void throwOnError(const std::string& step, QIODevice& device);
};

} // namespace HX
