// The catalog's calls that the server connection's check-in makes: the restrictions request
// and the queueing of reinstall requests.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"

#include "QtClient/server/ServerConnection.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/PListDocument.h"
#include "core/transport/DravikRequestCodes.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

namespace HX {

bool Catalog::checkRestrictions()
{
    LOG_INFO("about to download payload with restrictions");
    gpb_client::RestrictionsRequest request;
    request.set_user_id(quint64(fileState().userID));
    gpb_client::RestrictionsResponse response;
    if (!_serverConnection->sendRequestWithGpb(dravik::DR_SERVER_GET_RESTRICTIONS, request, response, "checkRestrictions")) {
        if (isShutdownRequested())
            LOG_INFO("[%1] The restrictions were not fetched: the daemon is stopping", "checkRestrictions");
        else
            LOG_FATAL("Can't get payload with restrictions from server to process");
        return false;
    }
    const PListDocument contents = PListDocument(QByteArray::fromStdString(response.contents()));
    const QVariantList payloads = contents.value(QStringLiteral("payloads")).toList();
    if (newPolicyHook)
        newPolicyHook(payloads);
    _serverConnection->setBlocked(blockerScriptHook ? blockerScriptHook(true) : false);
    return true;
}

void Catalog::setTopFilesetAndDepsForReactivation(const std::pair<uint, QList<uint>>& request)
{
    if (!_serverConnection->lastAllowed()) {
        LOG_DEBUG("Reinstall request: client not allowed, ignoring");
        return;
    }
    QList<uint> dependencies;
    for (const uint id : request.second)
        if (!dependencies.contains(id))
            dependencies << id;
    // Counted before the duplicate test: a request that repeats a queued one still counts.
    for (const uint id : dependencies)
        fileState().filesetReinstallCounters[id] += 1;
    fileState().filesetReinstallCounters[request.first] += 1;
    for (const auto& queued : workList().reactivationRequests)
        if (queued.first == request.first)
            return;
    workList().reactivationRequests.append({request.first, dependencies});
}

} // namespace HX
