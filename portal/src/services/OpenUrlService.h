#pragma once
// Opening links in the application registered for their scheme.

#include "portal/src/utils/Outcome.h"

#include <QString>

#include <stdexcept>

class OpenUrlServiceException : public std::runtime_error {
public:
    explicit OpenUrlServiceException(const QString& what) : std::runtime_error(what.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// The text is no URI.
class InvalidUrlException : public OpenUrlServiceException {
public:
    using OpenUrlServiceException::OpenUrlServiceException;
};

// The facility refused or failed.
class CannotOpenUrlException : public OpenUrlServiceException {
public:
    using OpenUrlServiceException::OpenUrlServiceException;
};

class OpenUrlService {
public:
    virtual ~OpenUrlService() = default;
    virtual void openUrl(const QString& url, Completion<NoValue> done) = 0;
};
