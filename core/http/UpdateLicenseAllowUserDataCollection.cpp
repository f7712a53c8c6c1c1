#include "core/http/UpdateLicenseAllowUserDataCollection.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/Logger.h"
#include "core/http/DjangoService.h"

UpdateLicenseAllowUserDataCollection::UpdateLicenseAllowUserDataCollection(QObject* parent)
    : QObject(parent)
{
}

void UpdateLicenseAllowUserDataCollection::collect(bool allow)
{
    HX::HXSingleton<HX::DjangoService>::instance()->setLicenseAllowUserDataCollection(
        allow, this, &UpdateLicenseAllowUserDataCollection::onReply);
}

void UpdateLicenseAllowUserDataCollection::onReply(const NetworkReply& reply)
{
    if (!reply.errorString.isEmpty())
        LOG_FATAL("Error while sending license allow user data collection to mdm : %1 - %2", reply.errorMessage(),
                  QString::fromUtf8(jsonSerialize(reply.json)));
}
