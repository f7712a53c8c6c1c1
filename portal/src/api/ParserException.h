#pragma once
// Errors of the portal link's frame reader.

#include <QString>

#include <stdexcept>

class ParserException : public std::runtime_error {
public:
    explicit ParserException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }
    virtual QString typeName() const { return QStringLiteral("ParserException"); }
    // "Type: message".
    QString toString() const { return typeName() + QStringLiteral(": ") + m_message; }

private:
    QString m_message;
};

// The buffered bytes do not hold a whole header or payload yet. Never leaves the reader.
class NotEnoughData : public ParserException {
public:
    using ParserException::ParserException;
    QString typeName() const override { return QStringLiteral("NotEnoughData"); }
};

// A payload that is no JSON object, or a frame length no real message has.
class InvalidMessage : public ParserException {
public:
    using ParserException::ParserException;
    QString typeName() const override { return QStringLiteral("InvalidMessage"); }
};
