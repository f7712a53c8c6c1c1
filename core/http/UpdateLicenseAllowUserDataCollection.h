#pragma once
// Sends the licence's data-collection flag through the process-wide management web service
// and logs a failed answer. The answer arrives in this object's thread; none arrives once it
// is gone.

#include <QObject>

struct NetworkReply;

class UpdateLicenseAllowUserDataCollection : public QObject {
public:
    explicit UpdateLicenseAllowUserDataCollection(QObject* parent = nullptr);

    void collect(bool allow);
    void onReply(const NetworkReply& reply);
};
