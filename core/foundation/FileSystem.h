#pragma once
// Static file-system helpers shared by several subsystems: data folders owned by the web
// server's account, deletion that respects the immutable ("locked") flag, unlocking along a
// path, file-name cleaning, disk sizes, and the locked-flag and volume tests of the platform.
// All may be called from any thread.

#include <QChar>
#include <QString>
#include <QStringList>

#include <QtGlobal>

#include <utility>

struct stat;

namespace HX {

class FileSystem {
public:
    // Creates the folder and its missing parents (true also when it existed); with
    // setOwnership, the result of setApacheOwnershipAndMode(path, 0770) after that.
    static bool makeDataFolderPath(const QString& path, bool setOwnership);
    // Creates the folder and its missing parents, each new one with exactly `mode` (whatever
    // the process's file-creation mask); true also when it existed.
    static bool makeFolderPath(const QString& path, unsigned mode);
    // Gives the path (never a link's target) to the user and group of "_www" and sets its mode.
    // Changes nothing and returns true where that account does not exist.
    static bool setApacheOwnershipAndMode(const QString& path, quint16 mode);
    // Tests only: the next call looks the "_www" account up again.
    static void forgetWebServerAccountForTests();
    static QString usersRootPathName();

    // Clears the locked flag of the path and of each parent folder below "/"; appends every
    // path it unlocked to unlocked. False as soon as one flag cannot be cleared.
    static bool unlockPathRecursively(const QString& path, QStringList& unlocked);
    // Every character below U+0020 and each of / \ : ? * < > " | becomes replacement.
    static QString replaceInvalidCharsInFileName(QString name, QChar replacement);

    // Removes a file or a link (never its target), unlocking it first when it is locked.
    static bool deleteFileAtPath(const QString& path, bool unused = false);
    // Removes a file, a link or a whole folder tree. Items whose name ends with "_deleted" stay
    // (and so do the folders holding them); with refuseExternalVolumes, folders on volumes that
    // can be unmounted stay; with unlockFirst, the path and its parents are unlocked first
    // (locked files are always unlocked before their removal). The walk holds each folder open
    // and never follows a symbolic link, also one swapped in while it runs. True when the path
    // itself is gone.
    static bool deletePathRecursively(const QString& path, bool refuseExternalVolumes, bool passedDown,
                                      bool unlockFirst);

    // (total, free to unprivileged users) bytes of the root volume; (0, 0) when unknown.
    static std::pair<quint64, quint64> getDiskTotalAndFreeSize();
    // The same for the volume of the server's data folder (server side).
    static std::pair<quint64, quint64> getDataSizeTotalAndFreeSizeForServer();

    // The item's immutable flag; false when it cannot be read. A final link is not followed.
    static bool isFilePathOnDiskLocked(const QString& path);
    // True when the flag could be cleared (or set).
    static bool unlockFileAtPath(const QString& path);
    static bool lockFileAtPath(const QString& path);
    // True unless the path lies on a volume that can be unmounted (also true when unknown).
    static bool pathInInternalVolume(const QString& path);

    // Moves a file or folder to destination, replacing what is there. The replacement is one
    // rename, so at every moment the destination holds either its old or its new content;
    // a folder in the way is set aside and removed only once the move has succeeded, and put
    // back when it fails. Across volumes a file is copied next to the destination first.
    static bool moveFileAndOverwrite(const QString& source, const QString& destination);
    // An open descriptor of the folder that holds path's last component, and that component in
    // leaf. Below the users root every folder on the way is opened without following a link, so
    // a link a user planted in a home folder cannot send root elsewhere; above it links are
    // followed as usual. -1 when a folder on the way is missing or is a link. The caller closes.
    static int openParentNoFollow(const QString& path, QByteArray& leaf);
    // lstat through openParentNoFollow; false when the item is missing or its parents are refused.
    static bool statNoFollow(const QString& path, struct ::stat& info);
    // The computer's user-visible name; empty when there is none.
    static QString getThisComputerName();
};

} // namespace HX
