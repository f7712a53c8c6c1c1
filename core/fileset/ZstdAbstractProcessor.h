#pragma once
// State shared by the zstd fileset stream reader and writer: the stream's index (empty unless
// set) and one working buffer whose size the owner picks from the library's recommendation.

#include "halvex/hx_gpb/HttpsFilesets.pb.h"

#include <cstddef>
#include <vector>

class ZstdAbstractProcessor {
public:
    explicit ZstdAbstractProcessor(std::size_t bufferSize)
        : buffer(bufferSize)
    {
    }
    virtual ~ZstdAbstractProcessor() = default;

    gpb_https_filesets::DataIndexEntry index;
    std::vector<char> buffer;
};
