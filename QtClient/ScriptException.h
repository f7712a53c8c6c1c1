#pragma once
// A fileset script that could not be set up to run: its folder, its file or its content failed
// to be written. Carries a status code and a message, which what() returns.

#include <QByteArray>
#include <QString>

#include <exception>

namespace HX {

class ScriptException : public std::exception {
public:
    ScriptException(int code, const QString& message) : m_code(code), m_message(message.toUtf8()) {}
    int code() const { return m_code; }
    QString message() const { return QString::fromUtf8(m_message); }
    const char* what() const noexcept override { return m_message.constData(); }

private:
    int m_code;
    QByteArray m_message;
};

} // namespace HX
