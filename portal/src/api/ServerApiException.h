#pragma once
// The failures of the daemon API client, as screens tell them apart: a cancelled screen, a
// locked or missing device, an unknown fileset, a time-out and any other failure.

#include <QString>

#include <optional>
#include <stdexcept>

class ServerApiException : public std::runtime_error {
public:
    explicit ServerApiException(std::optional<QString> message = std::nullopt)
        : std::runtime_error(textOf(message).toStdString()), m_message(std::move(message)) {}
    const std::optional<QString>& message() const { return m_message; }
    // "ServerApiException: message", or "ServerApiException" without one.
    QString toString() const { return QString::fromStdString(what()); }

private:
    static QString textOf(const std::optional<QString>& message)
    {
        return message ? QStringLiteral("ServerApiException: ") + *message : QStringLiteral("ServerApiException");
    }
    std::optional<QString> m_message;
};

class ServerApiTimeoutException : public ServerApiException {
public:
    ServerApiTimeoutException() : ServerApiException(QStringLiteral("Timeout")) {}
};

// The remaining failures carry nothing; their text is their name.
class ServerApiCancelledException : public std::runtime_error {
public:
    ServerApiCancelledException() : std::runtime_error("ServerApiCancelledException") {}
};
class ServerApiDeviceLockedException : public std::runtime_error {
public:
    ServerApiDeviceLockedException() : std::runtime_error("ServerApiDeviceLockedException") {}
};
class ServerApiDeviceMissingException : public std::runtime_error {
public:
    ServerApiDeviceMissingException() : std::runtime_error("ServerApiDeviceMissingException") {}
};
class ServerApiNotFoundException : public std::runtime_error {
public:
    ServerApiNotFoundException() : std::runtime_error("ServerApiNotFoundException") {}
};
// A response for a request nobody waits for any more. Internal to the response handling.
class RequestNotFoundException : public std::runtime_error {
public:
    RequestNotFoundException() : std::runtime_error("RequestNotFoundException") {}
};
