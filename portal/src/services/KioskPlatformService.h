#pragma once
// The two questions the portal asks the runner about the machine and its user.

#include "portal/src/utils/Outcome.h"

#include <QString>

#include <optional>
#include <stdexcept>

// The runner could not answer (no handler, an error, or an answer of the wrong kind).
class UnimplementedOperationError : public std::runtime_error {
public:
    explicit UnimplementedOperationError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

class KioskPlatformService {
public:
    virtual ~KioskPlatformService() = default;
    // Fails with UnimplementedOperationError.
    virtual void getLoggedInUserName(Completion<QString> done) = 0;
    // None when the system knows no interface of that name.
    virtual void getNetworkInterfaceDisplayName(const QString& bsdName, Completion<std::optional<QString>> done) = 0;
};
