#pragma once
// Runs the generated smart groups against an open database holding the generated clients and
// checks every tree's members against the database's answer to the equivalent WHERE clause.

#include "support/SmartGroupSqlOracle.h"

#include <QSqlDatabase>

namespace sgoracle {

// Creates and fills the tables; textType is the column type of texts (with its collation).
void loadPopulation(QSqlDatabase& db, const Population& population, const QString& textType);
// Generates trees and compares; reports through gtest. Each tree is also saved and read again.
void checkTrees(QSqlDatabase& db, const Population& population, int trees, quint32 seed);

} // namespace sgoracle
