#pragma once
// One file of a fileset revision as its container file describes it: identity, the folder that
// holds it, dates, forks with their sizes and CRCs, owner and mode, OS flags, name and access
// list, and its target path once the revision's folders are known. Owned by the revision
// through shared pointers; never refers back to it. Main thread.

#include "QtClient/fileset/FileSystemObject.h"

#include "core/foundation/PListDocument.h"
#include "core/foundation/records/AccessRecord.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class HXFileMetadata;
namespace gpb_client {
class FileToExecute;
}

namespace HX {

struct FileStatus;

class File : public FileSystemObject {
public:
    // Folder 99 is the revision's root; every folder ID below 100 denotes it.
    static constexpr quint32 kRootFolderID = 99;
    // Bit 29 of the OS flags word (the metadata flag byte shifted left by 24).
    static constexpr quint32 kSymLinkOSFlag = 0x20000000;

    // Stores a folder ID below 100 as 99 and replaces the first "/" of the name with ":".
    File(quint32 revisionID, quint32 fileID, quint32 folderID, const QString& name, quint32 typeCode,
         quint32 creatorCode, std::int64_t creationDate, std::int64_t modificationDate, std::int64_t dataForkSize,
         std::int64_t resourceForkSize, quint32 dataForkCRC, quint32 resourceForkCRC, quint32 osFlags,
         const accessRecord& access, quint32 flags, const QByteArray& securityDescriptor);

    // The log of one script of a fileset: <log folder>/hxcld/<fileset>/<script>.log, the name as
    // given (its readers check the names they are sent).
    static QString getLogFilePath(quint32 filesetId, const QString& scriptName);
    // Tests only: when not empty, script logs are written below this folder instead.
    static QString getQARootPath();
    static void setQARootPath(const QString& path);

    // Results of executeScript besides a script's own exit code.
    static constexpr int kScriptNotThere = 2;
    static constexpr int kScriptCrashed = -1000;
    static constexpr int kScriptTimedOut = -1001;
    // Ended because the daemon is stopping: no result of the script's, it runs again.
    static constexpr int kScriptStopped = -1002;
    static constexpr int kScriptFailedToStart = -1003;
    // Runs this file from its target path with the options' arguments and environment, in its
    // own folder. 2 without options (id 0) or without a file there; 0 when it is not executable
    // (nothing runs) or a detached run ("wait" false) started; otherwise the exit code or one of
    // the codes above. A waited-for run appends a record (header, output, footer) to the
    // script's log; without buffers both output channels go into it, with buffers the given
    // ones receive their channel and the record holds no output.
    int executeScript(const gpb_client::FileToExecute& options, QByteArray* standardOutput = nullptr,
                      QByteArray* standardError = nullptr) const;
    // The time-out of a waited-for run in milliseconds, within a signed 32-bit number.
    static int scriptTimeoutMs(const gpb_client::FileToExecute& options);

    bool isSymLink() const { return (osFlags & kSymLinkOSFlag) != 0; }

    // Path operations shared with the folder and All Users code; neither follows a final link,
    // and below the users root no link on the way either. True when they failed.
    // A refused owner is retried with uids from 100 up replaced by 0 and gids by 80.
    static bool setOwnership(const QString& path, quint32 uid, quint32 gid);
    static bool setMode(const QString& path, quint32 mode);
    // setOwnership, then setMode, with the item's folder opened once for both. With current
    // (the item's status, just read), a regular file outside the users root that already has
    // that owner and mode is left as it is, logged the same.
    static void setOwnershipThenMode(const QString& path, quint32 uid, quint32 gid, quint32 mode,
                                     const FileStatus* current = nullptr);
    // setMode, likewise.
    static void setModeUnlessSet(const QString& path, quint32 mode, const FileStatus* current);
    // Creation date, and the later of the two as modification date; true when both were set.
    static bool setCreationAndModificationDates(const QString& path, std::int64_t creation,
                                                std::int64_t modification);
    // Copies the item with its attributes (and resource fork); never onto an existing item, but
    // with replace a file (not a folder) at the destination is removed first.
    static bool copyPathToPath(const QString& source, const QString& destination, bool replace);

    // Moving between the passive copy "HX<fileID>" in the data root and the target path.
    // 0 success, -1 failure.
    int activateFile(const PListDocument& properties);
    int activateSymLinkFile(bool overwrite);
    void activateSymLink(const QString& linkTarget);
    // Owner and mode from the record, the home folder's owner or the defaults.
    void setFileAccess();
    void setFileCreationAndModificationDate();
    int makeFilePassive();
    int makeSymLinkPassive();
    // True when a passive copy existed and was removed.
    bool deletePassiveFile();
    int deleteActiveFile();
    // The passive copy made from the active file, linked or else copied; true when it exists.
    bool makeHardLink();
    // The target's mode word, following links; 0 when it cannot be read.
    quint32 getMode() const;

    // Verification. The active copy at path may stay in place of the fileset's file.
    bool activeFileDataMatchesExactly();
    bool activeFileDataMatchesExactly(const QString& path);
    bool verifyFileSizesAndCreationModification(const QString& path) const;
    bool verifyPermissions(const QString& path, bool userCopy) const;
    // True when the file failed and must be activated again; wrong owner or mode is fixed here.
    bool verifyFile();
    // Less than 24 whole hours apart.
    static bool sameEnoughDateTime(std::int64_t a, std::int64_t b);
    bool fileShouldBeIgnoredForDeployment() const;
    bool fileShouldBeIgnoredForDeployment(HXFileMetadata& metadata) const;
    bool fileCreationDateisNewerOrEqualAndOnlyOverwriteIfOlderIsSet(std::int64_t date) const;

    quint32 revisionID;
    quint32 fileID;
    quint32 folderID;
    std::int64_t creationDate;     // seconds since 1970 UTC
    std::int64_t modificationDate; // seconds since 1970 UTC
    quint32 typeCode;              // four characters, 0 for none
    quint32 creatorCode;
    std::int64_t dataForkSize;
    std::int64_t resourceForkSize; // 0 without a resource fork
    quint32 dataForkCRC;
    quint32 resourceForkCRC;
    accessRecord access;
    quint32 osFlags; // 0: nothing to apply
    QString name;
    QByteArray securityDescriptor; // empty for none
    QString targetPath;            // filled in when the revision builds its paths
    // A full comparison with the fileset's values succeeded; the CRC is then not computed again.
    bool recentSuccess = false;
    bool win64Ready = true;

private:
    // activeFileDataMatchesExactly on the item that item describes, read here once; activation
    // goes on with what was read.
    bool matchesExactly(HXFileMetadata& item);
};

// The log file of a script, its folders created (below the QA root path when one is set);
// throws std::runtime_error when a folder cannot be made.
QString createLogFilePath(quint32 filesetId, const QString& scriptName);

} // namespace HX
