#pragma once
// One application of the user that is running, as the runner lists it.

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

#include <optional>

struct RunningApplication {
    qint64 pid = 0;
    QString name;                   // never empty
    std::optional<QString> iconId;  // the bundle identifier: icon key and ignore-list key
    std::optional<QByteArray> icon; // PNG

    // The icon takes no part.
    bool operator==(const RunningApplication& other) const
    {
        return pid == other.pid && name == other.name && iconId == other.iconId;
    }
};

inline size_t qHash(const RunningApplication& app, size_t seed = 0)
{
    return qHashMulti(seed, app.pid, app.name, app.iconId.value_or(QString()), app.iconId.has_value());
}
