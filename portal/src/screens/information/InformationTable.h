#pragma once
// The rows of the information screen's tables: the device and server items, their grouping into
// rows (an item joining the previous one shares its row) and the texts of the other cards.

#include "portal/src/api/ServerApi.h"
#include "portal/src/models/DesktopInformationModel.h"
#include "portal/src/models/InformationScreenModel.h"
#include "portal/src/utils/Translate.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

struct InformationItem {
    QString label;
    QString value;
    std::optional<QString> secondary;
    bool joinsPrevious = false;

    bool operator==(const InformationItem&) const = default;
};

enum class LinkType { mail, tel };

namespace InformationTable {

QList<InformationItem> _getDeviceSectionData(const std::optional<DesktopInformationModel>& model,
                                             const Translate& translate);
QList<InformationItem> _getServerSectionData(const std::optional<DesktopInformationModel>& model,
                                             ConnectionStatus status, const Translate& translate);
QString _getServerConnection(const DesktopInformationModel& model, const Translate& translate);

// Rows in list order; the first item always opens one.
QList<QList<InformationItem>> groupRows(const QList<InformationItem>& items);
// For the view: [{index, label, values: [text], secondaries: [text], hasSecondary, shaded}].
QVariantList rowsForView(const QList<InformationItem>& items);

// "yMMMd" of the language, then hours, minutes and seconds in 24-hour form.
QString formatLastConnection(const QDateTime& time, const Translate& translate);
// The name, with the short name in parentheses when there is one.
QString companyNameLine(const InformationScreenModel& model);
// "1. host:port" per relay.
QStringList relayLines(const QStringList& relays);
// "tel:+33…" or "mailto:…".
QString linkUri(LinkType type, const QString& value);

} // namespace InformationTable
