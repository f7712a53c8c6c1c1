// Smart-group evaluation against SQLite: 1200 generated clients, 200 random rule trees, each
// tree also given as the equivalent WHERE clause (the differences are listed in SmartGroupSqlOracle.h).
#include "support/SmartGroupSqlOracleRun.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

TEST(SmartGroupSqliteOracle, EvaluationAgreesWithTheWhereClauses)
{
    const sgoracle::Population population = sgoracle::makePopulation(1200, 20261219);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "smart-group-oracle");
        db.setDatabaseName(":memory:");
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec("PRAGMA case_sensitive_like = ON");
        sgoracle::loadPopulation(db, population, "TEXT");
        sgoracle::checkTrees(db, population, 200, 7);
        db.close();
    }
    QSqlDatabase::removeDatabase("smart-group-oracle");
}
