#pragma once
// A failure of the database layer itself, identified by a small code.

#include <QException>

namespace HX {

class DatabaseMgrException : public QException {
public:
    enum Code : int {
        NotInitialised = 0,
        NotOpened = 1,
        TypeConversion = 2,
        NoResult = 3,
    };

    explicit DatabaseMgrException(int code);
    ~DatabaseMgrException() override;

    // The text of the code; "Unknown exception code type" for any code outside the table.
    const char* what() const noexcept override;
    void raise() const override;
    DatabaseMgrException* clone() const override;

    int code() const { return m_code; }

private:
    int m_code;
};

} // namespace HX
