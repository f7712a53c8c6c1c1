#pragma once
// Reader of one data file (or one downloaded byte range of one) of the HTTPS fileset storage:
// for each FileIndexEntry of the index, in order, a frame of the data fork and then one of the
// resource fork, each absent when its compressed size is 0.

#include "core/fileset/ZstdExtractor.h"

#include "halvex/hx_gpb/HttpsFilesets.pb.h"

#include <functional>

class ZstdFilesetExtractor : public ZstdExtractor {
public:
    // The output path of an entry; empty passes the entry over.
    using PathForEntry = std::function<std::string(const gpb_https_filesets::FileIndexEntry&)>;
    // The most bytes a fork ('D' or 'R') of an entry may unpack to.
    using LimitForEntry = std::function<uint64_t(const gpb_https_filesets::FileIndexEntry&, char fork)>;

    ZstdFilesetExtractor(const std::string& inputPath, const gpb_https_filesets::DataIndexEntry& index);

    const gpb_https_filesets::DataIndexEntry& index() const;
    // Unpacks every entry from the start of the input: the data fork to the path, the resource
    // fork to that path's resource fork. An entry without bytes produces no file. Does nothing
    // when pathFor is empty. Throws as extract() does.
    void extractAll(const PathForEntry& pathFor, const LimitForEntry& limitFor = {});
};
