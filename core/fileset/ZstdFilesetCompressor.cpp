/*
 * Turns the file IDs into a list of fork paths, 'D' before 'R' for each ID, has them compressed
 * into the provider and stores each reported size in the entry its fork belongs to. The position
 * in the list ties a size to its entry, so paths and forks must keep the same length and order.
 */
#include "core/fileset/ZstdFilesetCompressor.h"

#include "core/fileset/ZstdCompressor.h"
#include "core/foundation/DataFilePaths.h"
#include "core/foundation/ServingSettings.h"

#include <QFile>

#include <unordered_map>

gpb_https_filesets::DataIndexEntry ZstdFilesetCompressor::compressFiles(
    std::unique_ptr<AbstractZstdBufferProvider> provider, const std::vector<uint32_t>& fileIds, uint32_t dataSuffix)
{
    gpb_https_filesets::DataIndexEntry index;
    index.set_data_suffix(dataSuffix);
    std::vector<std::string> paths;
    struct Fork {
        int entry;
        char fork;
    };
    std::vector<Fork> forks;
    for (const uint32_t fileId : fileIds) {
        index.add_entries()->set_file_id(fileId);
        for (const char fork : {'D', 'R'}) {
            paths.push_back(pathForFile(fileId, fork));
            forks.push_back({index.entries_size() - 1, fork});
        }
    }
    // The callback names paths, and one path may appear for two IDs given twice: go by order.
    std::size_t next = 0;
    ZstdCompressor::compressForks(*provider, paths, [&](const std::string& path, uint64_t size) {
        // Passes over forks that got no report; their size stays unset. With IDs 5 and 6 and no
        // 'R' file for 5, the report for 6's 'D' moves next from 1 to 2, which is entry 1.
        while (next < paths.size() && paths[next] != path)
            ++next;
        if (next == paths.size())
            return;
        gpb_https_filesets::FileIndexEntry* entry = index.mutable_entries(forks[next].entry);
        if (forks[next].fork == 'D')
            entry->set_compressed_data_size(size);
        else
            entry->set_compressed_resource_size(size);
        ++next;
    });
    // Must precede the return: a write error that was only recorded so far is raised here, and no
    // index is handed out.
    provider->finish();
    return index;
}

std::string ZstdFilesetCompressor::pathForFile(uint32_t fileId, char fork)
{
    return QFile::encodeName(HX::getDataFilePath(fileId, fork, gDataFolderPath)).toStdString();
}
