/*
 * Unpacks a stream of consecutive zstd frames into files, reading forward through one open input.
 * Each extract call consumes the given number of compressed bytes from the current position, so
 * calls must follow the order of the frames, and an unwanted one is skipped by passing an empty
 * output path. The decompression stream is shared by all calls. A failure while decoding deletes
 * the partial output and throws.
 */
#include "core/fileset/ZstdExtractor.h"

#include "core/fileset/ZstdExtractorData.h"

#include <cstdio>
#include <stdexcept>

namespace {
constexpr std::size_t kStreamBufferSize = 256 * 1024;
}

ZstdExtractor::ZstdExtractorData::ZstdExtractorData(const std::string& path)
    : ZstdAbstractProcessor(ZSTD_DStreamInSize())
    , inputPath(path)
    , inputBuffer(kStreamBufferSize)
    , stream(ZSTD_createDStream())
    , output(ZSTD_DStreamOutSize())
{
    // The constructor does not throw when the file cannot be opened or the stream cannot be
    // created; isValid reports both.
    input.rdbuf()->pubsetbuf(inputBuffer.data(), std::streamsize(inputBuffer.size()));
    input.open(path, std::ios::binary | std::ios::in);
    if (stream)
        ZSTD_initDStream(stream);
}

ZstdExtractor::ZstdExtractorData::~ZstdExtractorData()
{
    ZSTD_freeDStream(stream);
}

ZstdExtractor::ZstdExtractor(const std::string& inputPath)
    : d(std::make_unique<ZstdExtractorData>(inputPath))
{
}

ZstdExtractor::~ZstdExtractor() = default;

bool ZstdExtractor::isValid() const
{
    return d->input.is_open() && d->stream != nullptr;
}

namespace {

[[noreturn]] void fail(std::ofstream& out, const std::string& path, const std::string& message)
{
    // Stream exceptions are switched off first, otherwise a failing close could throw before the
    // partial file is removed.
    out.exceptions(std::ios::goodbit);
    out.close();
    std::remove(path.c_str());
    throw std::runtime_error(message);
}

} // namespace

void ZstdExtractor::extract(const std::string& outputPath, uint64_t compressedSize, uint64_t maxOutputSize)
{
    ZstdExtractorData& data = *d;
    if (outputPath.empty()) {
        // An earlier read may have left the fail bit set, and the seek would then do nothing.
        data.input.clear();
        data.input.seekg(std::streamoff(compressedSize), std::ios::cur);
        return;
    }
    std::vector<char> outputStreamBuffer(kStreamBufferSize);
    std::ofstream out;
    out.rdbuf()->pubsetbuf(outputStreamBuffer.data(), std::streamsize(outputStreamBuffer.size()));
    out.open(outputPath, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!out.is_open())
        throw std::runtime_error("Unable to open output file");
    // The output was already created and truncated, so an entry of size 0 yields an empty file.
    if (compressedSize == 0)
        return;
    if (data.stream == nullptr)
        fail(out, outputPath, "Decompression of files broke.");
    out.exceptions(std::ios::badbit | std::ios::failbit);

    uint64_t remaining = compressedSize;
    uint64_t written = 0;
    size_t last = 1; // 0 once a frame is complete
    try {
        while (remaining > 0) {
            if (!data.input.good())
                fail(out, outputPath, "Decompression of files broke.");
            // Capped by what remains of this entry, so bytes of the next frame are left in the
            // input for the next call.
            const std::size_t want = std::size_t(std::min<uint64_t>(remaining, data.buffer.size()));
            data.input.read(data.buffer.data(), std::streamsize(want));
            const std::size_t got = std::size_t(data.input.gcount());
            if (got == 0)
                fail(out, outputPath, "Decompression of files broke.");
            ZSTD_inBuffer in{data.buffer.data(), got, 0};
            // Also drain what the stream holds back once the input chunk is consumed: a full
            // output buffer may leave decoded bytes inside the stream. A finished frame holds
            // nothing back, and a call past it would start waiting for the next one.
            bool outputFull = true;
            while (in.pos < in.size || (outputFull && last != 0)) {
                ZSTD_outBuffer chunk{data.output.data(), data.output.size(), 0};
                last = ZSTD_decompressStream(data.stream, &chunk, &in);
                if (ZSTD_isError(last)) {
                    ZSTD_initDStream(data.stream);
                    fail(out, outputPath, std::string("Error during decompression:") + ZSTD_getErrorName(last));
                }
                written += chunk.pos;
                // Tested before the write, so the file on disk never grows past the limit; exactly
                // maxOutputSize bytes are still accepted.
                if (written > maxOutputSize)
                    fail(out, outputPath, "Decompression of files broke: more output than expected.");
                out.write(data.output.data(), std::streamsize(chunk.pos));
                outputFull = chunk.pos == chunk.size;
            }
            remaining -= got;
        }
        // All compressed bytes were consumed but the frame did not end, so the data is cut short.
        if (last != 0) {
            // The next frame starts afresh; the broken one is not carried into it.
            ZSTD_initDStream(data.stream);
            fail(out, outputPath, "Decompression of files broke.");
        }
        // Closed inside the try block, because the final flush can fail too and must be reported
        // like any other write error.
        out.close();
    } catch (const std::ios_base::failure& e) {
        // Only I/O failures arrive here. The plain runtime_error thrown by fail is a base class of
        // ios_base::failure and passes this handler, so the cleanup is not repeated.
        fail(out, outputPath, std::string("Decompression of files broke:") + e.what());
    }
}

void ZstdExtractor::extractEverything(const std::string& outputPath, uint64_t maxOutputSize)
{
    ZstdExtractorData& data = *d;
    data.input.clear();
    const std::streampos here = data.input.tellg();
    data.input.seekg(0, std::ios::end);
    const std::streampos end = data.input.tellg();
    data.input.seekg(here);
    // At position 100 of a 350-byte file this gives 250. A failed tellg returns -1, which makes it
    // 0.
    const uint64_t left = (here >= 0 && end > here) ? uint64_t(end - here) : 0;
    extract(outputPath, left, maxOutputSize);
}
