#pragma once
// Writes the configuration file from a copy of the values, outside the configuration's lock, so
// that a slow or frozen disk delays only the write. One thread writes at a time: values handed
// over while it writes are written next by that same thread, and only the newest values handed
// over are, so a later write never loses to an earlier one and no other thread waits for the
// disk.

#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

namespace HX {

class ConfigFileWriter {
public:
    struct Values {
        QString path;     // the settings file
        bool ini = false; // an ini file (keys qualified), else a property list
        QList<QPair<QString, QVariant>> entries; // in the order they are set
        QString statusPassword; // kept in the password's own file beside it
    };

    // Hands the newest values over. True when the calling thread is to write them now (write());
    // false when a thread that is writing takes them next.
    bool hand(Values values);
    // Writes what was handed over until nothing is left; the outcome of the last write.
    bool write();
    // Values were handed over that are not in the file yet: the file is older than memory.
    bool behind() const;

private:
    static bool writeOnce(const Values& values);

    mutable QMutex m_mutex;
    std::optional<Values> m_pending;
    bool m_writing = false;
};

} // namespace HX
