#pragma once
// Which files of a fileset the serving program holds in its data folder (gDataFolderPath) and
// whether they are intact: lookups of forks and containers, the container's file-by-file check,
// the check of a download-all list, and the shared reply of the fileset-properties request.
// Server mode: the work item carries no cache callbacks. Relay mode: files and containers not
// held are handed to the relay's callbacks, which decide between "missing" and "ask again later".
//
// Called on many worker threads at once; the file map and metrics bring their own locks.

#include "core/foundation/records/HXFilesetContainerFileRecord.h"
#include "core/relay/ServerWorkItem.h"
#include "core/relay/ServerWorkItemNetwork.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QByteArray>
#include <QFile>

#include <future>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

// Result codes shared with the reply header.
enum DravikFileResult : qint16 {
    kDravikFound = 0,
    kDravikMissing = -1,
    kDravikWrongFilesetId = -2,
    kDravikWrongVersion = -3,
    kDravikDamagedHeader = -4,
    kDravikAskAgainLater = -5,
};

struct InfoBlock {
    bool needDataFork = false;
    bool needResourceFork = false;
    HXFilesetContainerFileRecord record; // id, sizes and CRCs in host order
};

struct MissingFileInfo {
    quint32 fileNumber = 0;
    quint32 version = 0;
    char fork = 0;
};

// 0 (size stored: data plus resource fork for 'D' and 'R', the file size for 'F'), -1 or -5.
qint16 HXBFindLocalDravikFile(quint32 fileNumber, quint32 version, char fork, qint64* size,
                              bool allowBackgroundCheck, const HX::ServerWorkItem& item);
// Whether the container's header carries that version; the file stays open.
bool HXBFilesetContainerIsVersion(QFile& file, quint32 version);
// Checks a held container record by record and appends what it needs (only the needing
// records when onlyNeeded). 0, -1 (not held), -2, -3, -4 or -5 (a record could not be read,
// or as much as the volume has free or more is needed).
int HXBProcessFilesetContainer(quint32 filesetId, quint32 version, std::vector<InfoBlock>& out, bool onlyNeeded,
                               const HX::ServerWorkItem& item);
// The download-all check: 0 all present, -1 missing (in `missing` for the list form, in the
// three out parameters for the single form), -5 ask again later.
qint16 workerThreadFindAllFilesInList(const std::vector<HX::ServerWorkItemNetwork>& records, quint32* fileNumber,
                                      quint32* version, char* fork, std::vector<MissingFileInfo>& missing,
                                      bool listForm, const HX::ServerWorkItem& item);

// One pending fileset-properties answer, shared by identical requests that overlap in time.
class FilesetPropertiesSharedReply {
public:
    using Key = std::set<std::pair<quint32, quint32>>;

    FilesetPropertiesSharedReply(const gpb_server::FilesetPropertiesList& request, const HX::ServerWorkItem& item);
    ~FilesetPropertiesSharedReply();
    FilesetPropertiesSharedReply(const FilesetPropertiesSharedReply&) = delete;
    FilesetPropertiesSharedReply& operator=(const FilesetPropertiesSharedReply&) = delete;

    // Waits until the bytes exist.
    QByteArray reply() const { return future_.get(); }

    static QByteArray serializePropertiesList(const Key& key, const HX::ServerWorkItem& item);
    // Entries alive now (for tests).
    static size_t pendingCount();

private:
    Key key_;
    std::shared_future<QByteArray> future_;

    static std::mutex s_mutex;
    static std::map<Key, std::pair<int, std::shared_future<QByteArray>>> s_storage;
};
