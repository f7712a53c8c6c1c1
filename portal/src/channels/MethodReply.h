#pragma once
// The answer to one method call on a channel: a value (possibly none), an error with its code,
// message and details, or "not implemented" for a method the other side does not know.

#include <QString>
#include <QVariant>

class MethodReply {
public:
    enum class Kind { Value, Error, NotImplemented };

    static MethodReply value(QVariant value = QVariant()) { return MethodReply(Kind::Value, std::move(value)); }
    static MethodReply error(QString code, QString message = QString(), QVariant details = QVariant())
    {
        MethodReply reply(Kind::Error, QVariant());
        reply.m_code = std::move(code);
        reply.m_message = std::move(message);
        reply.m_details = std::move(details);
        return reply;
    }
    static MethodReply notImplemented() { return MethodReply(Kind::NotImplemented, QVariant()); }

    Kind kind() const { return m_kind; }
    bool isValue() const { return m_kind == Kind::Value; }
    const QVariant& result() const { return m_value; }
    const QString& errorCode() const { return m_code; }
    const QString& errorMessage() const { return m_message; }
    const QVariant& errorDetails() const { return m_details; }
    // For log lines: "value", "error CODE: MESSAGE" or "not implemented".
    QString describe() const;

private:
    MethodReply(Kind kind, QVariant value) : m_kind(kind), m_value(std::move(value)) {}

    Kind m_kind;
    QVariant m_value;
    QString m_code;
    QString m_message;
    QVariant m_details;
};
