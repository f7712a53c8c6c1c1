#pragma once
// A fileset script that failed: it could not be set up to run, or the phase's result says it
// failed. Carries the fileset status that describes the failure; what() returns the message.

#include "core/foundation/FilesetStatusValue.h"

#include <QString>

#include <stdexcept>

namespace HX {

class ScriptException : public std::runtime_error {
public:
    ScriptException(FilesetStatusValue status_, const QString& message)
        : std::runtime_error(message.toUtf8().toStdString()), status(status_)
    {
    }
    QString message() const { return QString::fromUtf8(what()); }

    FilesetStatusValue status;
};

} // namespace HX
