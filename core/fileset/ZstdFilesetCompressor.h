#pragma once
// Writer of one data file of the HTTPS fileset storage: the data and resource fork of each
// file, in the order given, as frames of the provider's output, described by the returned
// DataIndexEntry. Forks are read from the serving side's data folder.

#include "core/fileset/AbstractZstdBufferProvider.h"

#include "halvex/hx_gpb/HttpsFilesets.pb.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZstdFilesetCompressor {
public:
    // A fork without a file keeps the compressed size 0. Finishes and destroys the provider.
    static gpb_https_filesets::DataIndexEntry compressFiles(std::unique_ptr<AbstractZstdBufferProvider> provider,
                                                            const std::vector<uint32_t>& fileIds,
                                                            uint32_t dataSuffix);
    // The path of a fork ('D' or 'R') of a file in the serving side's data folder.
    static std::string pathForFile(uint32_t fileId, char fork);
};
