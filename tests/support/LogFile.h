#pragma once
// Sends the process's log to a file below the test's temporary folder and reads it back.

#include "core/foundation/Logger.h"

#include <QString>
#include <QStringList>

namespace hxtest {

class LogFile {
public:
    // Logs every line at or below threshold from now on, into a file of that name.
    explicit LogFile(int threshold = 101, const QString& name = QStringLiteral("hx.log"));
    // "LEVEL message" per line written so far, for example "INFO started scan for X".
    QStringList messages() const;
    // The messages that contain text.
    QStringList containing(const QString& text) const;
    QString path() const { return m_path; }

private:
    QString m_path;
};

} // namespace hxtest
