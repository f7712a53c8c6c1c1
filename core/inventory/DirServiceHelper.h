#pragma once
// One query connection to the directory's search node (the local node and every configured
// directory). Made per use; not shared between threads.

#include "core/platform/DirectoryServices.h"

#include <QHash>
#include <QString>
#include <QStringList>

class DirServiceHelper {
public:
    DirServiceHelper();
    ~DirServiceHelper();
    DirServiceHelper(const DirServiceHelper&) = delete;
    DirServiceHelper& operator=(const DirServiceHelper&) = delete;

    // Attribute name → its values, for the records of recordType named exactly recordName;
    // values of several matching records follow each other in record order. Empty without a
    // node or when the query fails; nothing is logged.
    QHash<QString, QStringList> attributeDataForNodeOfType(const QString& recordType, const QString& recordName,
                                                           const QStringList& attributeNames);

private:
    HX::DirectoryServices* m_node = nullptr;
};
