#pragma once
// Items a fileset places in the pseudo home folder "/Users/All Users" are copied from there into
// the home folder of every user: the folders below the users root whose "Library" belongs to a
// user and group other than 0. One process-wide object (HX::HXSingleton<HX::AllUsers>); every
// operation takes its recursive lock. Root writes into folders users own here, so no link on
// the way below the users root is ever followed.

#include <QByteArray>
#include <QMap>
#include <QRecursiveMutex>
#include <QSet>
#include <QString>
#include <QStringList>

namespace HX {

class File;

class AllUsers {
public:
    AllUsers();

    QString allUsersDir() const;
    // The path is the shared folder or below it, letter case ignored.
    bool isAllUsersFile(const QString& path) const;
    bool isByHostPreferencesFile(const QString& path) const;
    // One copy path per user, in user-list order; empty for other paths.
    QStringList getStringListOfUserPaths(const QString& path) const;
    QStringList userList();
    // Refreshes the list of users; true when a user's ids were newly recorded.
    bool prepareUserAttributes();

    // False when the file is not an All Users file or its staging copy is missing.
    bool copyFiletoAllUsers(File& file, bool force);
    bool createSymLinkForAllUsers(const QString& target, const QString& linkPath);
    bool createFolderForAllUsers(const QString& path);
    // False at the first user copy that did not take the descriptor.
    bool setSecurityDescriptorForPath(const QString& path, const QByteArray& descriptor);
    bool deleteFileFromAllUsers(const QString& path, bool unlock);
    // Removes the users' copies of the revision's folders at or below path that are empty.
    bool deleteFolderFromAllUsersInSet(const QString& path, const QSet<QString>& folders);
    // Moves a file into, out of or within All Users; false when neither path is one.
    bool unlockSourcePathThenMoveToTargetPath(const QString& source, const QString& target);
    void updateModeForFile(const File& file);
    void updateOSFlagsForFile(const File& file);
    void setOwnershipOfFileAtPath(const QString& path);
    QString getUserNameFromPath(const QString& path) const;
    bool deleteAllUsersDir();
    // Gives every user's home folder back to the user (chown -R, not waited for).
    void setDefaultOwnershipForUserFolders();

    // Tests only: forget the users and the repair mark.
    void resetForTests();

    // Set by verification when a user's copy is wrong; cleared when a revision activation starts.
    bool repairMode = false;

private:
    // "/Users" below the system root.
    QString usersRoot() const;
    // The copy path of one user; with renameByHost, by-host property lists carry the host id.
    QString userPath(const QString& path, const QString& user, bool renameByHost) const;
    // Copies source over one user's copy path; false when it could not be made safely.
    bool copyIntoHome(const QString& source, const QString& copy) const;

    QStringList m_userList;
    QMap<QString, quint32> m_userIds;
    QMap<QString, quint32> m_groupIds;
    mutable QRecursiveMutex m_lock;
};

} // namespace HX
