/*
 * Walks the index in step with the input: an entry's compressed sizes say how many bytes belong to
 * it, and extract() moves the shared stream on by that many. The sizes must match the file
 * exactly, since extractAll() has no other way to find where an entry starts.
 */
#include "core/fileset/ZstdFilesetExtractor.h"

#include "core/platform/ResourceFork.h"
#include "core/fileset/ZstdExtractorData.h"

#include <QFile>

ZstdFilesetExtractor::ZstdFilesetExtractor(const std::string& inputPath,
                                           const gpb_https_filesets::DataIndexEntry& index)
    : ZstdExtractor(inputPath)
{
    d->index = index;
}

const gpb_https_filesets::DataIndexEntry& ZstdFilesetExtractor::index() const
{
    return d->index;
}

void ZstdFilesetExtractor::extractAll(const PathForEntry& pathFor, const LimitForEntry& limitFor)
{
    if (!pathFor)
        return;
    // Needed before the seek, which fails while the stream's failbit is set, for example after a
    // read past the end.
    d->input.clear();
    d->input.seekg(0, std::ios::beg);
    for (const gpb_https_filesets::FileIndexEntry& entry : d->index.entries()) {
        const std::string path = pathFor(entry);
        if (path.empty()) {
            // Skips both forks in one step: sizes 100 and 20 move the position 120 bytes on, to
            // the next entry's data fork.
            d->input.seekg(std::streamoff(entry.compressed_data_size() + entry.compressed_resource_size()),
                           std::ios::cur);
            continue;
        }
        if (entry.compressed_data_size() > 0)
            extract(path, entry.compressed_data_size(), limitFor ? limitFor(entry, 'D') : kNoLimit);
        if (entry.compressed_resource_size() > 0) {
            const QString forkPath = HX::ResourceFork::resourceForkPathForFile(QFile::decodeName(QByteArray::fromStdString(path)));
            extract(QFile::encodeName(forkPath).toStdString(), entry.compressed_resource_size(),
                    limitFor ? limitFor(entry, 'R') : kNoLimit);
        }
    }
}
