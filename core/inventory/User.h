#pragma once
// What the daemon knows of a user from the directory: ids, full name, Active Directory
// account name and membership of the local "admin" group. A user id above 1000 marks a
// network directory user.

#include <QString>

#include <cstdint>

struct User {
    QString name;
    QString realName;
    QString picture;
    QString samAccountName;
    int32_t gid = 0;
    int32_t uid = 0;
    bool isAdmin = false;

    // Two directory queries (the user, the "admin" group); may block while the directory
    // answers. A user no directory knows gives empty texts, ids 0 and isAdmin false.
    // Any thread.
    static User initWithUsername(const QString& userName);

    QString description() const;
};

// The text without C0 control codes and DEL (C1 controls stay).
QString deleteControlCodes(const QString& text);
