#pragma once
// A failure no screen expects reaches the log rather than the event loop, which an exception
// must never cross.

#include "portal/src/utils/PrefixLogger.h"

#include <exception>

inline void logUnexpectedFailure(const QString& prefix, const QString& what, const std::exception_ptr& error)
{
    QString text = QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    getPrefixLogger(prefix)->e(what + QStringLiteral(": ") + text);
}
