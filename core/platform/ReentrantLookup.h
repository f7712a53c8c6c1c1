#pragma once
// getpwnam_r and friends with a scratch buffer that doubles while the system says it is too
// small (ERANGE), capped at 16 MiB.

#include <cerrno>
#include <cstddef>
#include <optional>
#include <vector>

namespace HX {

// nullopt when the look-up failed; a null pointer when there is no such entry.
template <typename Entry, typename Call>
std::optional<Entry*> reentrantLookUp(Entry& entry, std::vector<char>& buffer, Call call)
{
    buffer.assign(1024, '\0');
    for (;;) {
        Entry* result = nullptr;
        const int rc = call(&entry, buffer.data(), buffer.size(), &result);
        if (rc == ERANGE && buffer.size() < (std::size_t(1) << 24)) {
            buffer.assign(buffer.size() * 2, '\0');
            continue;
        }
        // ENOENT and friends are "no such entry" for several NSS modules.
        if (rc == 0 || rc == ENOENT || rc == ESRCH || rc == EBADF || rc == EPERM)
            return result;
        return std::nullopt;
    }
}

} // namespace HX
