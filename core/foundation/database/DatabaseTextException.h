#pragma once
// A database failure described by a free text.

#include <QByteArray>
#include <QException>
#include <QString>

namespace HX {

class DatabaseTextException : public QException {
public:
    explicit DatabaseTextException(const QString& message);
    ~DatabaseTextException() override;

    // The text given at construction, in the local 8-bit encoding.
    const char* what() const noexcept override;
    void raise() const override;
    DatabaseTextException* clone() const override;

private:
    QByteArray m_message;
};

} // namespace HX
