// App licences of store apps and books: the associations made through the server's app-licence
// service, the installation step of a store-app revision, and the periodic licence report.
#include "QtClient/Catalog.h"

namespace HX {

int Catalog::createLicenseAssociation(uint, uint, const QString&, bool, uint)
{
    return 101;
}

void Catalog::deleteLicenseAssociation(uint, const QString&) {}

void Catalog::uninstallLicenseAssociation(uint, const QString&) {}

bool Catalog::installVPPFileset(const QSharedPointer<FilesetContainer>&, int)
{
    return false;
}

void Catalog::slotLicenseReportComplete(const NetworkReply&) {}

} // namespace HX
