#pragma once
// A configuration file that could not be read or parsed.

#include <QString>

#include <stdexcept>

class ConfigReaderException : public std::runtime_error {
public:
    explicit ConfigReaderException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }
    QString toString() const { return QStringLiteral("ConfigReaderException: ") + m_message; }

private:
    QString m_message;
};
