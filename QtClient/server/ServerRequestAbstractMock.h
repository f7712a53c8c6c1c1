#pragma once
// A test hook of the server connection: a registered mock answers the requests it matches
// instead of the network (QA mode). The daemon carries only this base; tests write the
// concrete mocks. A mock registers itself when built and unregisters when destroyed.

#include "core/transport/DravikRequest.h"

#include <QByteArray>
#include <QObject>

#include <utility>

namespace HX {

class ServerRequestAbstractMock : public QObject {
    Q_OBJECT
public:
    using Request = std::pair<DravikRequest, QByteArray>;

    ServerRequestAbstractMock();
    ~ServerRequestAbstractMock() override;

    virtual void logRequest(const Request& request, const QByteArray& answer);
    virtual bool matches(const Request& request) const = 0;
    virtual QByteArray answer(const Request& request) = 0;

    // answer(request), counted and logged.
    QByteArray sendRequest(const Request& request);
    quint32 requestCount() const { return requestCount_; }

private:
    quint32 requestCount_ = 0;
};

} // namespace HX
