#pragma once
// A user of an edit operation as the server writes it: a JSON object with "user_id" (number or
// decimal text) and "session_key_hash".

#include <QJsonObject>
#include <QString>

#include <cstdint>

class RestrictionUser : public QJsonObject {
public:
    RestrictionUser() = default;
    RestrictionUser(const QJsonObject& object) : QJsonObject(object) {}

    // The id when "user_id" is a positive integer, given exactly as a JSON number or as decimal
    // text; 0 (no user) for anything else.
    std::uint64_t get_user_id() const;
    QString get_session_key_hash() const;
    bool isValid() const { return get_user_id() != 0; }
};
