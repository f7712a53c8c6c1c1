#pragma once
// The message the administration side shows for a server's result code (0 and above success,
// negative failures). Translated in the context "QObject". Stateless.

#include <QString>

class ServerAnswerErrorStrings {
public:
    ServerAnswerErrorStrings() = delete;

    // A code outside the table gives "Internal error (<code>)."
    static QString errorString(int code);
};
