#pragma once
// The private state of a ZstdExtractor: the input file with a 256 KiB stream buffer of its
// own, the decompression stream and its output buffer. The base's buffer is the input buffer.

#include "core/fileset/ZstdAbstractProcessor.h"
#include "core/fileset/ZstdExtractor.h"

#include <zstd.h>

#include <fstream>
#include <string>
#include <vector>

class ZstdExtractor::ZstdExtractorData : public ZstdAbstractProcessor {
public:
    explicit ZstdExtractorData(const std::string& path);
    ~ZstdExtractorData() override;
    ZstdExtractorData(const ZstdExtractorData&) = delete;
    ZstdExtractorData& operator=(const ZstdExtractorData&) = delete;

    std::string inputPath;
    std::vector<char> inputBuffer; // the stream buffer; declared before the stream that uses it
    std::ifstream input;
    ZSTD_DStream* stream;
    std::vector<char> output;
};
