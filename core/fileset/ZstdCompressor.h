#pragma once
// Writer of zstd fileset streams: each input file becomes one zstd frame with its content size
// in the header, appended to the provider's output. Level 3, four worker threads inside the
// library. Failures throw std::runtime_error; an input that cannot be opened is passed over.

#include "core/fileset/AbstractZstdBufferProvider.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZstdCompressor {
public:
    // Once per input that could be opened: its path and the compressed bytes it produced.
    using Callback = std::function<void(const std::string& path, uint64_t compressedSize)>;

    // Compresses the files one after another into the provider, then finishes and destroys it.
    static void compressFiles(std::unique_ptr<AbstractZstdBufferProvider> provider,
                              const std::vector<std::string>& paths, const Callback& callback);

    // The core shared with ZstdFilesetCompressor: everything above but finishing the provider.
    static void compressForks(AbstractZstdBufferProvider& provider, const std::vector<std::string>& paths,
                              const Callback& callback);
};
