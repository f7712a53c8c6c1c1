#pragma once
// The two inputs of smart-group evaluation: one record for a whole run, shared by every client,
// and one per client judged. Whoever evaluates fills them; the fields only read them.

#include "admin/HashTaggedJsonQuery.h"
#include "core/foundation/ucgid_t.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <unordered_map>

struct ExpressionEvaluationData {
    // For each inventory query the rules name, the ids of the clients it returns, sorted
    // ascending ("in" searches them by halving).
    std::unordered_map<HashTaggedJsonQuery, QList<ucgid_t>> inventoryQueryResults;
};

// Fills members with the directory names of group's members; the result is not used.
using ExpressionGroupResolver = void (*)(void* context, bool recursive, const QString& group, QStringList& members);

struct PerUserExpressionData {
    ucgid_t clientId;
    QString clientName;
    QString clientComment;
    bool platformKnown = false;
    quint8 platform = 0;
    QHostAddress ipAddress;
    bool iosDeviceTypeKnown = false;
    qint32 iosDeviceType = 0; // 1 iPad, 2 iPod, 3 iPhone
    // Directory names in the form the group resolver produces, so that they compare.
    QStringList userDirectoryNames;
    QStringList computerDirectoryNames;
    ExpressionGroupResolver groupResolver = nullptr; // may be null
    void* groupResolverContext = nullptr;
};
