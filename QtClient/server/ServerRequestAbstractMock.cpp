/*
 * Counts and logs each request sent through a mock, and ties the mock's registration to its
 * lifetime.
 */
#include "QtClient/server/ServerRequestAbstractMock.h"

#include "QtClient/server/ServerConnection.h"

#include "core/transport/DravikRequestCodes.h"

#include <QtDebug>

namespace HX {

ServerRequestAbstractMock::ServerRequestAbstractMock()
{
    // Only the base exists at this point: the concrete mock's matches() and answer() cannot be
    // reached yet.
    ServerConnection::addQAMock(this);
}

ServerRequestAbstractMock::~ServerRequestAbstractMock()
{
    ServerConnection::removeQAMock(this);
}

void ServerRequestAbstractMock::logRequest(const Request& request, const QByteArray& answer)
{
    ++requestCount_;
    qDebug().noquote() << "Found QA mock for request" << HX::dravik::codeLetters(request.first.requestCode)
             << ". Returning mocked answer with length =" << answer.size();
}

QByteArray ServerRequestAbstractMock::sendRequest(const Request& request)
{
    const QByteArray result = answer(request);
    // Follows answer() because it logs the result's size; an override that skips the base leaves
    // requestCount() unchanged.
    logRequest(request, result);
    return result;
}

} // namespace HX
