#pragma once
// Reader of zstd fileset streams: consecutive zstd frames in one input file, unpacked into
// output files by byte counts of compressed input. The decompression stream carries on from
// one extract() to the next, so consecutive frames are read with one stream. Failures throw
// std::runtime_error; the output file being written is then removed, earlier ones stay.
// One thread at a time; no lock.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

class ZstdExtractor {
public:
    static constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();

    // Opens the input; a missing file does not throw (see isValid).
    explicit ZstdExtractor(const std::string& inputPath);
    virtual ~ZstdExtractor();
    ZstdExtractor(const ZstdExtractor&) = delete;
    ZstdExtractor& operator=(const ZstdExtractor&) = delete;

    bool isValid() const;
    // Decompresses compressedSize bytes from the input's position into outputPath (created or
    // truncated); an empty output path skips the bytes. Output beyond maxOutputSize bytes is
    // refused, so a small input cannot fill the disk.
    void extract(const std::string& outputPath, uint64_t compressedSize, uint64_t maxOutputSize = kNoLimit);
    // extract() with every byte from the position to the end of the input.
    void extractEverything(const std::string& outputPath, uint64_t maxOutputSize = kNoLimit);

protected:
    class ZstdExtractorData;
    std::unique_ptr<ZstdExtractorData> d;
};
