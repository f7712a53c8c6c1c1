/*
 * Compresses a list of files back to back into buffers lent by a provider. One zstd context and
 * one read buffer serve all inputs, with the session reset before each. Output is packed without
 * regard to file borders, so one buffer may hold several frames and one frame may span several
 * buffers; the callback's sizes are what tell the frames apart.
 */
#include "core/fileset/ZstdCompressor.h"

#include "core/fileset/ZstdAbstractProcessor.h"

#include <zstd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

constexpr std::size_t kStreamBufferSize = 256 * 1024;

class CompressionState : public ZstdAbstractProcessor {
public:
    CompressionState()
        : ZstdAbstractProcessor(ZSTD_CStreamInSize())
        , context(ZSTD_createCCtx())
    {
        if (context == nullptr)
            throw std::runtime_error("Error during compression:out of memory");
        check(ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, 3));
        // A library built without threads refuses workers; it then compresses on this thread.
        ZSTD_CCtx_setParameter(context, ZSTD_c_nbWorkers, 4);
        check(ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 1));
    }
    ~CompressionState() override { ZSTD_freeCCtx(context); }
    // The destructor frees the context, so a copy would free it a second time.
    CompressionState(const CompressionState&) = delete;
    CompressionState& operator=(const CompressionState&) = delete;

    static void check(size_t result)
    {
        if (ZSTD_isError(result))
            throw std::runtime_error(std::string("Error during compression:") + ZSTD_getErrorName(result));
    }

    ZSTD_CCtx* context;
};

} // namespace

void ZstdCompressor::compressForks(AbstractZstdBufferProvider& provider, const std::vector<std::string>& paths,
                                   const Callback& callback)
{
    CompressionState state;
    std::string output = provider.acquireBuffer();
    // The fill level carries over from one input to the next; it returns to 0 only when a full
    // buffer is handed over.
    std::size_t position = 0;
    std::vector<char> streamBuffer(kStreamBufferSize);

    for (const std::string& path : paths) {
        std::ifstream input;
        // Set before open, because libstdc++ ignores a buffer given to a file that is already
        // open.
        input.rdbuf()->pubsetbuf(streamBuffer.data(), std::streamsize(streamBuffer.size()));
        input.open(path, std::ios::binary | std::ios::in);
        if (!input.is_open())
            continue;
        std::error_code error;
        const uint64_t size = std::filesystem::file_size(path, error);
        if (error)
            continue;
        // Resets the session but keeps the level and worker settings. The size must be pledged
        // after this and before the first compress call, so that it reaches the frame header.
        CompressionState::check(ZSTD_CCtx_reset(state.context, ZSTD_reset_session_only));
        CompressionState::check(ZSTD_CCtx_setPledgedSrcSize(state.context, size));

        uint64_t released = 0;
        const std::size_t startPosition = position;
        uint64_t remaining = size;
        // An empty input never enters the loop: it adds no frame and is reported with size 0.
        while (remaining > 0) {
            const std::size_t want = std::size_t(std::min<uint64_t>(remaining, state.buffer.size()));
            input.read(state.buffer.data(), std::streamsize(want));
            const std::size_t got = std::size_t(input.gcount());
            // A file that shrank ends its frame early; the pledged size then makes zstd fail.
            remaining = got == 0 ? 0 : remaining - got;
            const ZSTD_EndDirective directive = remaining == 0 ? ZSTD_e_end : ZSTD_e_continue;
            ZSTD_inBuffer in{state.buffer.data(), got, 0};
            bool done = false;
            while (!done) {
                ZSTD_outBuffer out{output.data(), output.size(), position};
                const size_t left = ZSTD_compressStream2(state.context, &out, &in, directive);
                CompressionState::check(left);
                position = out.pos;
                if (position == output.size()) {
                    released += position;
                    provider.releaseBuffer(output, true);
                    position = 0;
                }
                // The last chunk is done only when zstd has flushed the whole frame; earlier
                // chunks are done once their input is consumed.
                done = directive == ZSTD_e_end ? left == 0 : in.pos == in.size;
            }
        }
        // With 1000-byte buffers, a frame starting at 100 and ending at 50 in the next buffer
        // gives 1000 + 50 - 100 = 950.
        if (callback)
            callback(path, released + position - startPosition);
    }
    output.resize(position);
    provider.releaseBuffer(output, false);
}

void ZstdCompressor::compressFiles(std::unique_ptr<AbstractZstdBufferProvider> provider,
                                   const std::vector<std::string>& paths, const Callback& callback)
{
    // If this throws, finish is not called and the provider is simply destroyed.
    compressForks(*provider, paths, callback);
    provider->finish();
}
