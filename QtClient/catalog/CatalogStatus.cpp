// The command-line status print of the saved catalog ("hxcld -s").
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"

#include "core/foundation/FilesetStatusTexts.h"
#include "core/foundation/qstr.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

namespace HX {

namespace {

// Joined by hand rather than through qstr: names read from container files are outside text,
// and a "%1" inside one must stay as it is.
QString n(quint64 value) { return QString::number(value); }

} // namespace

QString Catalog::printCatalogStatus()
{
    QString text;
    {
        // Built as the daemon builds its own, without the portal listener.
        const ReadOnlyCatalogFile readOnly;
        Catalog catalog(false);
        if (!catalog.fileState().catalogReadError.isEmpty()) {
            const QByteArray why = QStringLiteral("The saved catalog could not be read (%1); it is left in place for "
                                                  "the daemon.\n")
                                       .arg(catalog.fileState().catalogReadError)
                                       .toLocal8Bit();
            std::fwrite(why.constData(), 1, static_cast<size_t>(why.size()), stderr);
            return QString();
        }
        text = QStringLiteral(
                   "\n**************************\n**Halvex Client Status**\n**************************\nUser ID: ")
            + n(static_cast<quint64>(catalog.fileState().userID)) + QLatin1Char('\n');
        text += QCoreApplication::translate("HX::Catalog", "Current Model Number: %1\n\nFilesets in Inventory:\n\n")
                    .arg(catalog.fileState().modelNumber);

        int number = 0;
        for (auto it = catalog._inventory.cbegin(); it != catalog._inventory.cend(); ++it) {
            FilesetContainer& revision = *it.value();
            const int installType = catalog.filesetInstallType(it.key());
            const QString status = convertStatusToString(revision.status, static_cast<unsigned>(installType), true);
            revision.processFilesetContainer();
            const QString description = FilesetContainer::getLogDescription(
                revision.name, revision.filesetId, revision.revisionName, revision.revisionId, false);
            text += n(++number) + QStringLiteral(". ") + description + QStringLiteral(", ID ") + n(revision.filesetId)
                + QStringLiteral(", revision ID ") + n(revision.revisionId) + QStringLiteral(", version ")
                + n(revision.version) + QStringLiteral(" - ") + status + QStringLiteral(" (") + n(installType)
                + QStringLiteral(")\n");
        }

        text += QCoreApplication::translate("HX::Catalog", "Filesets not meeting requirements:\n\n");
        number = 0;
        for (auto it = catalog._filesetsWithRequirementFailure.cbegin();
             it != catalog._filesetsWithRequirementFailure.cend(); ++it) {
            FilesetContainer& revision = *it.value();
            const int installType = catalog.filesetInstallType(it.key());
            const QString status = convertStatusToString(revision.status, static_cast<unsigned>(installType), true);
            revision.processFilesetContainer();
            const QString description = FilesetContainer::getLogDescription(
                revision.name, revision.filesetId, revision.revisionName, revision.revisionId, false);
            text += n(++number) + QStringLiteral(". ") + description + QStringLiteral(", ID ") + n(revision.revisionId)
                + QStringLiteral(" (version ") + n(revision.version) + QStringLiteral(") - ") + status
                + QStringLiteral(" (") + n(installType) + QStringLiteral(")\n");
        }

        text += QCoreApplication::translate("HX::Catalog", "\nWorklist:\n\n");
        number = 0;
        for (const auto& action : catalog.workList().worklist) {
            QString name;
            QString version;
            if (const auto revision = catalog.inventoryFileset(action->filesetRevisionID)) {
                name = FilesetContainer::getLogDescription(revision->name, revision->filesetId, revision->revisionName,
                                                           revision->revisionId, true);
                version = n(revision->version);
            } else {
                name = QCoreApplication::translate("HX::Catalog", "<Fileset name still unknown> ID:%1, revision ID:%2")
                           .arg(action->filesetID)
                           .arg(action->filesetRevisionID);
                version = QStringLiteral("unknown");
            }
            const QString when = action->time == 0
                ? QStringLiteral("immediately")
                : QStringLiteral("on ") + QDateTime::fromSecsSinceEpoch(action->time).toLocalTime().toString(Qt::TextDate);
            text += n(++number) + QStringLiteral(". ") + name + QStringLiteral(", version ") + version
                + QStringLiteral(" - (") + ActionContainer::actionString(action->type) + QLatin1Char(' ') + when
                + QStringLiteral(")\n");
            if (!action->dependencies.isEmpty()) {
                text += QStringLiteral("\tPending dependencies:\n");
                for (const ActionDependency& dependency : action->dependencies)
                    text += QStringLiteral("\t\tFileset ID: ") + n(dependency.filesetID) + QStringLiteral(", revision ID: ")
                        + n(dependency.filesetRevisionID) + QStringLiteral(", version: ") + n(dependency.version)
                        + QLatin1Char('\n');
            }
        }
    }
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
    return text;
}

} // namespace HX
