/*
 * Turns the device model into translated label and value items, groups them into table rows and
 * flattens those into maps for QML. The section functions build the items, rowsForView() calls
 * groupRows() on them, and the remaining functions format single texts for the cards. Nothing is
 * kept between calls: the results depend on the arguments and, for the last connection, on the
 * system's time zone.
 */
#include "portal/src/screens/information/InformationTable.h"

#include "portal/src/utils/ScreenText.h"

#include <QLocale>

namespace {

const ScreenText kName{"Name", "Nom", "Name"};
const ScreenText kAddress{"Address", "Adresse", "Adresse"};
const ScreenText kClientVersion{"Client Version", "Version du client", "Klientversion"};
const ScreenText kPlatform{"Platform", "Plateforme", "Plattform"};
const ScreenText kModelVersion{"Model Version", "Version du modèle", "Model Version"};
const ScreenText kArchived{"Client is archived.", "Cet appareil est archivé.", "Klient ist archiviert."};
const ScreenText kHeartbeat{"Heartbeat Interval", "Intervalle de heartbeat", "Heartbeat-Intervall"};
const ScreenText kFileCheck{"File Check Interval", "Délai de vérification des fichiers", "Dateiprüfungsintervall"};
const ScreenText kServer{"Halvex Server", "Serveur Halvex", "Halvex Server"};
const ScreenText kEnabled{"Enabled", "Activé", "Aktiviert"};
const ScreenText kStatus{"Status", "Statut", "Status"};
const ScreenText kServerConnection{"Server Connection", "Connexion au serveur", "Server Verbindung"};
const ScreenText kLastConnection{"Last Successful Connection", "Dernière connexion", "Letzte erfolgreiche Verbindung"};
const ScreenText kNotConnected{"Not connected", "Déconnecté", "Nicht verbunden"};
const ScreenText kUpdatesFound{"Connected (updates found)", "Connecté (mises à jour disponibles)",
                               "Verbunden (Updates gefunden)"};
const ScreenText kNoUpdates{"Connected (no updates)", "Connecté (aucune mise à jour disponible)",
                            "Verbunden (keine Updates)"};

} // namespace

namespace InformationTable {

// Without a model there are no items and so no rows. With one, the items come in display order,
// and every address after the first is marked to share the first one's row.
QList<InformationItem> _getDeviceSectionData(const std::optional<DesktopInformationModel>& model,
                                             const Translate& translate)
{
    if (!model)
        return {};
    QList<InformationItem> items;
    items.append({kName.in(translate), model->clientName, std::nullopt, false});
    bool first = true;
    for (const IpAddress& ip : model->ipAddresses) {
        // For two addresses the flags are false, then true: one "Address" row with two values. An
        // empty address list gives no such row at all.
        items.append({kAddress.in(translate), ip.address, ip.interface, !first});
        first = false;
    }
    items.append({kClientVersion.in(translate), model->clientVersion, std::nullopt, false});
    items.append({kPlatform.in(translate), model->platform, std::nullopt, false});
    // An archived client shows a sentence in place of its model number.
    items.append({kModelVersion.in(translate),
                  model->archived ? kArchived.in(translate) : QString::number(model->modelNumber), std::nullopt, false});
    items.append({kHeartbeat.in(translate), QString::number(model->heartbeatInterval) + QStringLiteral(" s"),
                  std::nullopt, false});
    // The interval is held in seconds and shown in minutes: 300 becomes "5 min".
    items.append({kFileCheck.in(translate), QString::number(model->fileCheckInterval / 60) + QStringLiteral(" min"),
                  std::nullopt, false});
    return items;
}

QString _getServerConnection(const DesktopInformationModel& model, const Translate& translate)
{
    if (!model.connectedToServer)
        return kNotConnected.in(translate);
    return model.updatesFound ? kUpdatesFound.in(translate) : kNoUpdates.in(translate);
}

// Combines the stored model with the live status. When the status is not connected, it overrules
// the model in the status and connection rows; the server address and the last connection still
// come from the model.
QList<InformationItem> _getServerSectionData(const std::optional<DesktopInformationModel>& model,
                                             ConnectionStatus status, const Translate& translate)
{
    if (!model)
        return {};
    const bool connected = status == ConnectionStatus::connected;
    QList<InformationItem> items;
    items.append({kServer.in(translate), model->serverAddress, std::nullopt, false});
    items.append({QStringLiteral("SSL"), kEnabled.in(translate), std::nullopt, false});
    items.append({kStatus.in(translate), connected ? model->currentStatus : kNotConnected.in(translate), std::nullopt,
                  false});
    // Even with a live connection this row can read "Not connected", because
    // _getServerConnection() also looks at the model's own connectedToServer.
    items.append({kServerConnection.in(translate),
                  connected ? _getServerConnection(*model, translate) : kNotConnected.in(translate), std::nullopt,
                  false});
    // Without a known time the row stays, with an empty value, so the table keeps its five rows.
    items.append({kLastConnection.in(translate),
                  model->lastSuccessfulConnection ? formatLastConnection(*model->lastSuccessfulConnection, translate)
                                                  : QString(),
                  std::nullopt, false});
    return items;
}

QList<QList<InformationItem>> groupRows(const QList<InformationItem>& items)
{
    QList<QList<InformationItem>> rows;
    for (const auto& item : items) {
        // The check for an empty list matters because last() needs an existing row. Items Name,
        // Address, Address (joining), Platform become three rows, the second with two items.
        if (item.joinsPrevious && !rows.isEmpty())
            rows.last().append(item);
        else
            rows.append({item});
    }
    return rows;
}

// Makes one map per row. "values" and "secondaries" have the same length, so that the view can
// pair them by position.
QVariantList rowsForView(const QList<InformationItem>& items)
{
    QVariantList rows;
    const auto grouped = groupRows(items);
    for (int index = 0; index < grouped.size(); ++index) {
        const auto& row = grouped[index];
        QStringList values;
        QStringList secondaries;
        bool hasSecondary = false;
        for (const auto& item : row) {
            values.append(item.value);
            // A missing secondary becomes an empty string to keep the two lists in step;
            // hasSecondary tells the view whether the row has one at all.
            secondaries.append(item.secondary.value_or(QString()));
            hasSecondary = hasSecondary || item.secondary.has_value();
        }
        // A row takes the label of its first item, and the labels of joined items are dropped.
        // Rows 0, 2, 4 are shaded, counted per table, since each call starts at 0.
        rows.append(QVariantMap{{"index", index},
                                {"label", row.first().label},
                                {"values", values},
                                {"secondaries", secondaries},
                                {"hasSecondary", hasSecondary},
                                {"shaded", index % 2 == 0}});
    }
    return rows;
}

QString formatLastConnection(const QDateTime& time, const Translate& translate)
{
    const QString language = translate.localeName();
    // Languages other than "fr" and "en" fall back to German, here and in the pattern below. The
    // two choices must stay in step, or month names of one language would appear in the order of
    // another.
    const QLocale locale(language == QLatin1String("fr")   ? QLocale::French
                         : language == QLatin1String("en") ? QLocale::English
                                                           : QLocale::German);
    const QString pattern = language == QLatin1String("fr")   ? QStringLiteral("d MMM yyyy")
                            : language == QLatin1String("en") ? QStringLiteral("MMM d, yyyy")
                                                              : QStringLiteral("d. MMM yyyy");
    // Converted once so that date and time come from the same local moment; near midnight the
    // local date can differ from the stored one. In English, 5 March 2024 at 14:07:09 reads "Mar
    // 5, 2024 14:07:09".
    const QDateTime local = time.toLocalTime();
    return locale.toString(local.date(), pattern) + QLatin1Char(' ') + local.time().toString(QStringLiteral("HH:mm:ss"));
}

QString companyNameLine(const InformationScreenModel& model)
{
    // Without this case a missing short name would leave empty parentheses behind the name.
    if (model.organizationShortName.isEmpty())
        return model.organizationName;
    return model.organizationName + QStringLiteral(" (") + model.organizationShortName + QLatin1Char(')');
}

QStringList relayLines(const QStringList& relays)
{
    QStringList lines;
    // The numbers start at 1 for the reader, while the list counts from 0.
    for (int i = 0; i < relays.size(); ++i)
        lines.append(QString::number(i + 1) + QStringLiteral(". ") + relays[i]);
    return lines;
}

QString linkUri(LinkType type, const QString& value)
{
    return (type == LinkType::tel ? QStringLiteral("tel:") : QStringLiteral("mailto:")) + value;
}

} // namespace InformationTable
