#pragma once
// The user of this portal and whether they logged out. Written with the schema's own field
// names (snake case), which the daemon reads as well as the JSON names.

#include <QJsonObject>
#include <QString>

#include <optional>

struct FilesetRequest {
    QString loggedInUserName;
    std::optional<bool> hasLoggedOut;

    static FilesetRequest fromJson(const QJsonObject& json);
    // "filesets_to_modify" is always an empty list; a none logged-out value is written as false.
    QJsonObject toJson() const;
    bool operator==(const FilesetRequest&) const = default;
};
