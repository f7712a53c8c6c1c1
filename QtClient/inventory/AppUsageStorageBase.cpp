#include "QtClient/inventory/AppUsageStorageBase.h"

#include "QtClient/inventory/AppUsageStatistics.h"

#include "core/foundation/Logger.h"
#include "core/foundation/database/AbstractDatabaseQuery.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>

#include <sys/stat.h>

QDateTime AppUsageStorageBase::dateTimeColumn(const HX::AbstractDatabaseQuery& query, int column)
{
    if (query.isnull(column))
        return QDateTime();
    const QVariant value = query.get(column);
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    QString text = value.toString().trimmed();
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        qsizetype end = dot + 1;
        while (end < text.size() && text.at(end).isDigit())
            ++end;
        // Qt reads milliseconds: keep three digits, padded, and whatever follows the fraction.
        QString fraction = text.mid(dot + 1, end - dot - 1).left(3);
        while (fraction.size() < 3)
            fraction.append(QLatin1Char('0'));
        text = text.left(dot + 1) + fraction + text.mid(end);
    }
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

AppUsageStorageBase::~AppUsageStorageBase() = default;

bool AppUsageStorageBase::isConnected() const
{
    return m_connection && m_connection->isOpen();
}

void AppUsageStorageBase::closeConnectionToDB()
{
    m_connection.reset();
}

bool AppUsageStorageBase::isMissingOrEmpty(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return true;
    return S_ISREG(info.st_mode) && info.st_size == 0;
}

void AppUsageStorageBase::openDbConnection(const QString& path)
{
    if (isConnected())
        return;
    // The old share goes first: it would remove the connection name on its way out.
    m_connection.reset();
    const QString name = QStringLiteral("app_usage_storage-%1").arg(reinterpret_cast<quintptr>(this));

    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        LOG_FATAL("openDbConnection fails: %1", QStringLiteral("%1 is not a regular file").arg(path));
        return;
    }

    QSqlDatabase database;
    if (QSqlDatabase::contains(name)) {
        database = QSqlDatabase::database(name, true);
    } else {
        database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        database.setDatabaseName(path);
        if (!database.open())
            LOG_FATAL("openDbConnection fails: %1", database.lastError().text());
    }
    m_connection = std::make_shared<HX::DatabaseConnection>(database, false);
}

AppUsageStatistics AppUsageStorageBase::readStatisticsRow(const HX::AbstractDatabaseQuery& query)
{
    return AppUsageStatistics(dateTimeColumn(query, 0), dateTimeColumn(query, 1), dateTimeColumn(query, 2),
                              query.isnull(3) ? 0u : query.getuint(3), query.isnull(4) ? 0u : query.getuint(4));
}
