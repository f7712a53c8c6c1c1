// Installer packages of package filesets, run after the revision's files are in place: software
// updates through the software-update installer, MDM OS updates handed to MDM, everything else
// through the platform package installer.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"

#include "QtClient/installers/InstallerSupport.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerController.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/FilesetPropertyKeys.h"
#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "core/foundation/TextHelpers.h"
#include "core/transport/GPBUtilities.h"

#include <QCoreApplication>
#include <QFile>

namespace HX {

namespace {

constexpr quint32 kMacMDMOSUpdateSubType = 40;

QString debugText(const google::protobuf::Message& message) { return QString::fromStdString(message.DebugString()); }

} // namespace

gpb_installer::InstallerInfoList Catalog::getInstallerIdentifiersFromProperties(const PListDocument& properties)
{
    return FilesetContainer::installerInfoList(properties);
}

ErrorAndFilesetStatus Catalog::runInstallerWithID(const FilesetContainerPtr& revision)
{
    if (!revision || !_revisionSteps.isPatchInstall(*revision))
        return kWorkSuccess;
    // Once the daemon is stopping no installer starts; the activation runs again at the next start.
    if (isShutdownRequested())
        return ErrorAndFilesetStatus(kFSClientAboutToClose);
    sendFilesetStatus(FilesetStatusValue(10), revision->revisionId, revision->version, 0, revision->associationId,
                      __FILE__, __LINE__);

    // Plain variables, not a structured binding: the lambdas below capture them.
    const QPair<QString, QString> installer = _revisionSteps.patchInstallerNameAndPath(*revision);
    const QString name = installer.first;
    const QString path = installer.second;
    LOG_TRACE("runInstallerWithID : name = %1, path = %2", name, path);
    PListDocument& properties = revision->properties();
    gpb_installer::InstallerInfoList list = getInstallerIdentifiersFromProperties(properties);
    LOG_TRACE("runInstallerWithID : installerList = %1", debugText(list));

    const auto finish = [&](bool installed) {
        setFilesetRevisionStatus(revision->revisionId, revision->version,
                                 installed ? FilesetStatusValue(7) : FilesetStatusValue(8), true,
                                 revision->associationId, __FILE__, __LINE__);
        const QString text = name
            + (installed ? QCoreApplication::translate("HX::Catalog", " Installation Successful")
                         : QCoreApplication::translate("HX::Catalog", " Installation Failed"));
        _kioskServer->controller()->setCurrentStatusText(text);
        StatusServer::instance()->setStatusText(text);
        return installed ? kWorkSuccess : ErrorAndFilesetStatus(8);
    };

    if (FilesetPropertyTools::isLegacySoftwareUpdate(properties)) {
        if (FilesetPropertyTools::filesetSubType(properties) == kMacMDMOSUpdateSubType) {
            if (list.installer_info_list_size() > 0)
                LOG_INFO("%1: OS update %2 is sent to MDM for management.",
                         "int HX::Catalog::runInstallerWithID(const FilesetContainerPtr &)",
                         QString::fromStdString(list.installer_info_list(0).unique_identifier()));
            return finish(true);
        }
        const int r = _revisionSteps.installSoftwareUpdatePackages(
            *revision, name, FilesetPropertyTools::getSoftwareUpdateID(properties), list);
        if (r == InstallerSupport::kStopped)
            return ErrorAndFilesetStatus(kFSClientAboutToClose);
        if (r != 0)
            return finish(false);
        LOG_DEBUG("SU %1 has been installed, removing it from the list of pending su filesets", describe(*revision));
        manifestPlan().SUFilesets.erase(revision->revisionId);
        return finish(true);
    }
    if (FilesetPropertyTools::isWindowsSoftwareUpdateFileset(properties)
        || FilesetPropertyTools::isLinuxSoftwareUpdateFileset(properties))
        return finish(false);

    const bool found = !path.isEmpty() && (QFile::exists(path) || QFile::exists(systemPath(path)));
    LOG_TRACE("runInstallerWithID : found #1 = %1", found ? "true" : "false");
    if (!found)
        return finish(false);
    const QString installerPath = QFile::exists(path) ? path : systemPath(path);
    if (list.installer_info_list_size() == 0) {
        list = _revisionSteps.installerInfoFromPackage(installerPath);
        LOG_TRACE("runInstallerWithID : new installerList #1 = %1", debugText(list));
    }
    const QList<QString> arguments =
        parseParameters(properties.value(customMsiInstallOptions).toString(), KeepBackslashes);
    const gpb_installer::InstallerInfo entry = list.installer_info_list_size() > 0 ? list.installer_info_list(0) : gpb_installer::InstallerInfo();
    LOG_TRACE("runInstallerWithID : installer #1 = %1", debugText(entry));
    LOG_TRACE("runInstallerWithID : parameters #1 = %1", arguments.join(QLatin1Char(' ')));
    const int r = _revisionSteps.installPackage(*revision, installerPath, name, arguments, entry);
    LOG_TRACE("runInstallerWithID : installPackage returned %1", r);
    // Cut by the stop: no failure is stored or sent, and the kept package is installed at the
    // next start.
    if (r == InstallerSupport::kStopped)
        return ErrorAndFilesetStatus(kFSClientAboutToClose);
    return finish(r == 0);
}

} // namespace HX
