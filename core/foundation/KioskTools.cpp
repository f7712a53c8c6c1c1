#include "core/foundation/KioskTools.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

const QString KIOSK_APPLICATIONS = QStringLiteral("Applications");
const QString KIOSK_UTILITIES = QStringLiteral("Utilities");
const QString KIOSK_SCRIPTS = QStringLiteral("Scripts");
const QString KIOSK_POLICIES = QStringLiteral("Policies");
const QString KIOSK_PROFILES = QStringLiteral("Profiles");
const QString KIOSK_OS_UPDATES = QStringLiteral("OS Updates");
const QString KIOSK_MEDIA = QStringLiteral("Media");
const QString KIOSK_DOCUMENTS = QStringLiteral("Documents");
const QString KIOSK_PACKAGE_UPDATES = QStringLiteral("Package Updates");

gpb_kiosk::KioskCategoryResponse KioskTools::defaultCategoryResponse()
{
    const QString* names[] = {&KIOSK_APPLICATIONS, &KIOSK_UTILITIES, &KIOSK_SCRIPTS, &KIOSK_POLICIES,
                              &KIOSK_PROFILES, &KIOSK_OS_UPDATES, &KIOSK_MEDIA, &KIOSK_DOCUMENTS};
    gpb_kiosk::KioskCategoryResponse response;
    quint32 id = 1001;
    for (const QString* name : names) {
        gpb_kiosk::KioskCategory* category = response.add_categories();
        category->set_id(id++);
        category->set_parent_id(0);
        category->set_name(name->toStdString());
    }
    return response;
}

quint32 KioskTools::findFirstCategoryWithName(const QString& name, const gpb_kiosk::KioskCategoryResponse& response)
{
    for (const gpb_kiosk::KioskCategory& category : response.categories()) {
        if (QString::fromStdString(category.name()) == name)
            return category.id();
    }
    return 0;
}

bool KioskTools::kioskCategoryResponseIsValid(const gpb_kiosk::KioskCategoryResponse& response)
{
    QHash<quint32, quint32> parents;
    for (const gpb_kiosk::KioskCategory& category : response.categories()) {
        if (!category.has_id() || !category.has_parent_id() || !category.has_name())
            return false;
        if (parents.contains(category.id()))
            return false;
        parents.insert(category.id(), category.parent_id());
    }
    for (const gpb_kiosk::KioskCategory& category : response.categories()) {
        QSet<quint32> visited;
        quint32 parent = category.parent_id();
        while (parent != 0) {
            if (visited.contains(parent))
                return false;
            visited.insert(parent);
            const auto it = parents.constFind(parent);
            if (it == parents.constEnd())
                return false;
            parent = it.value();
        }
    }
    return true;
}

QByteArray FilesetSyncState::toJson() const
{
    // QJsonObject keeps its keys sorted, which gives "retryCount" before "status".
    QJsonObject object;
    object.insert(QStringLiteral("retryCount"), retryCount);
    object.insert(QStringLiteral("status"), status);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

FilesetSyncState FilesetSyncState::fromJson(const QByteArray& bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    FilesetSyncState state;
    if (!document.isObject()) {
        state.status = 4;
        return state;
    }
    const QJsonObject object = document.object();
    state.status = object.value(QStringLiteral("status")).toInt(0);
    state.retryCount = object.value(QStringLiteral("retryCount")).toInt(0);
    return state;
}
