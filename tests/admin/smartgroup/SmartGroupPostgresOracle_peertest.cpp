// Smart-group evaluation against PostgreSQL: the same generated clients and rule trees as the
// SQLite test, the WHERE clauses run by a real server (texts in byte collation).
#include "support/Peer.h"
#include "support/SmartGroupSqlOracleRun.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>

TEST(SmartGroupPostgresOracle, EvaluationAgreesWithTheWhereClauses)
{
    hxtest::Peer server(QStringLiteral("postgresql"), QStringList{});
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const sgoracle::Population population = sgoracle::makePopulation(1200, 20261219);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "smart-group-oracle-pg");
        db.setHostName(server.value(QStringLiteral("HOST")));
        db.setPort(server.port());
        db.setUserName(server.value(QStringLiteral("USER")));
        db.setPassword(server.value(QStringLiteral("PASSWORD")));
        db.setDatabaseName(server.value(QStringLiteral("DB")));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        sgoracle::loadPopulation(db, population, QStringLiteral("TEXT COLLATE \"C\""));
        sgoracle::checkTrees(db, population, 200, 7);
        db.close();
    }
    QSqlDatabase::removeDatabase("smart-group-oracle-pg");
}
