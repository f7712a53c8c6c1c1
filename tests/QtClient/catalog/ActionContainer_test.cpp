// Work-list actions: their order (time, then the rank of the type, then the revision ID),
// their log and display texts, and what equality compares.
#include "QtClient/catalog/ActionContainer.h"

#include "core/foundation/ProcessFlags.h"
#include "core/foundation/qstr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

using HX::ActionContainer;
using HX::ActionDependency;
using HX::ActionType;

// Builds work-list actions that share version 3 and fileset ID 12, then puts them through the
// comparison function, the text functions, operator== and the public fields. The tests share
// nothing but this helper, which leaves out whatever a test does not care about: an empty
// timeslot, empty names, no dependencies. Expected orders and texts are written out in full, so a
// change to a rank, a type name or a text format has to be made here as well. The last test moves
// the test clock and sets it to 0 again when it ends.
std::shared_ptr<ActionContainer> action(std::int64_t time, ActionType type, uint revision,
                                        QByteArray timeslot = QByteArray(), QString name = QString(),
                                        QString revisionName = QString(), QList<ActionDependency> deps = {})
{
    return std::make_shared<ActionContainer>(time, type, revision, 3, 12, std::move(name), std::move(revisionName),
                                             deps, false, 0, 0, 0, std::move(timeslot));
}

TEST(ActionOrder, Table)
{
    // aFirst is the expected result of comparing a with b, in that order.
    struct Row {
        const char* name;
        std::shared_ptr<ActionContainer> a, b;
        bool aFirst;
    };
    // The ranks in the row names are not the enum values: activateFiles has rank 6 but prints as
    // type 2, and updateFilesetDependencies has rank 2 but prints as 6. Sorting by the raw enum
    // value would therefore fail here. In the unsigned row, 4294967295 read as a signed int would
    // be -1 and would wrongly come before 1.
    const Row rows[] = {
        {"earlier time wins over rank", action(99, ActionType::updateFileset, 1), action(100, ActionType::checkRequirements, 1), true},
        {"negative time before zero", action(-1, ActionType::updateFileset, 9), action(0, ActionType::checkRequirements, 1), true},
        {"same time: dependencies (2) before download (3), whatever the IDs",
         action(50, ActionType::updateFilesetDependencies, 900), action(50, ActionType::downloadFiles, 1), true},
        {"same time: delete (4) before passive (5)", action(50, ActionType::deleteFiles, 9), action(50, ActionType::makeFilesPassive, 1), true},
        {"same time: activate (6) before update (7)", action(50, ActionType::activateFiles, 9), action(50, ActionType::updateFileset, 1), true},
        {"same time and type: lower revision first", action(50, ActionType::activateFiles, 7), action(50, ActionType::activateFiles, 8), true},
        {"revision IDs compare unsigned", action(50, ActionType::activateFiles, 4294967295u), action(50, ActionType::activateFiles, 1), false},
        {"equivalent actions are not less", action(50, ActionType::activateFiles, 7), action(50, ActionType::activateFiles, 7), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HX::actionContainerLessThan(row.a, row.b), row.aFirst);
        // The reverse is checked for true rows alone, because the two false rows differ: 1 does
        // come before 4294967295, while equivalent actions are not less either way round.
        if (row.aFirst) {
            EXPECT_FALSE(HX::actionContainerLessThan(row.b, row.a));
        }
    }
}

TEST(ActionOrder, SortGivesTheRunOrderOfOneSecond)
{
    QList<std::shared_ptr<ActionContainer>> list;
    // The types go in exactly backwards, so a sort that left them alone could not pass.
    for (ActionType t : {ActionType::updateFileset, ActionType::activateFiles, ActionType::makeFilesPassive,
                         ActionType::deleteFiles, ActionType::downloadFiles, ActionType::updateFilesetDependencies,
                         ActionType::checkRequirements})
        list << action(10, t, 5);
    // Time 9 must bring this action to the front although its type ranks last and its revision ID
    // is the highest.
    list << action(9, ActionType::updateFileset, 6);
    std::sort(list.begin(), list.end(), HX::actionContainerLessThan);
    QStringList names;
    for (const auto& a : list)
        names << ActionContainer::actionString(a->type);
    EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(),
              "updateFileset checkRequirements updateFilesetDependencies downloadFiles deleteFiles makeFilesPassive "
              "activateFiles updateFileset");
}

TEST(ActionOrder, AnUnknownTypeAgainstAnotherTypeThrows)
{
    // Both actions have time 10, so the comparison gets as far as the types.
    const auto bad = action(10, static_cast<ActionType>(9), 1);
    EXPECT_THROW((void)HX::actionContainerLessThan(bad, action(10, ActionType::checkRequirements, 1)), std::out_of_range);
    // Same type: decided by the revision ID, no table lookup.
    EXPECT_TRUE(HX::actionContainerLessThan(bad, action(10, static_cast<ActionType>(9), 2)));
}

TEST(ActionTexts, DescriptionAndFilesetDescription)
{
    // A dependency's first number is its fileset revision ID and its second the version, as the
    // log form further down shows. The description lists the first number alone, hence [5, 6].
    const auto a = action(1700000000, ActionType::activateFiles, 34, {}, QStringLiteral("Office"), QStringLiteral("beta"),
                          {{5, 2, 50}, {6, 1, 60}});
    EXPECT_EQ(a->description().toStdString(),
              "ActionContainer: type 2/activateFiles, time = 1700000000, fs ID = 12, fs Revision ID = 34, fs Version = 3, "
              "name = Office, revision name = beta, dependencies = [5, 6]");
    EXPECT_EQ(a->filesetDescription().toStdString(), "Fileset Office, ID 12, revision beta, ID 34");
    // Without a fileset name the text goes straight to the ID, and without a revision name
    // "revision" is followed directly by "ID".
    EXPECT_EQ(action(0, ActionType::activateFiles, 34)->filesetDescription().toStdString(), "Fileset ID 12, revision ID 34");
    EXPECT_EQ(action(0, ActionType::activateFiles, 34, {}, {}, QStringLiteral("beta"))->filesetDescription().toStdString(),
              "Fileset ID 12, revision beta, ID 34");
    // A type outside the seven has no name: the description shows the number and the slash.
    EXPECT_TRUE(action(0, static_cast<ActionType>(9), 34)->description().startsWith(QStringLiteral("ActionContainer: type 9/, ")));
    // The name lookup answers an unknown type with an empty string, where the ordering throws, so
    // such an action can still be logged.
    EXPECT_TRUE(ActionContainer::actionString(static_cast<ActionType>(7)).isEmpty());
    // Log forms.
    EXPECT_EQ(qstr("%1 %2", ActionDependency{5, 2, 50}, ActionType::updateFilesetDependencies).toStdString(),
              "{filesetRevisionID=5, version=2} 6");
}

TEST(ActionEquality, ComparesTimeTypeRevisionAndTimeslotOnly)
{
    const auto a = action(10, ActionType::downloadFiles, 4, "X");
    // Name, dependencies and, one line on, the version differ from a, and the two must still be
    // equal.
    auto b = action(10, ActionType::downloadFiles, 4, "X", QStringLiteral("other name"), QString(), {{1, 1, 1}});
    b->version = 99;
    EXPECT_TRUE(*a == *b);
    EXPECT_FALSE(*a == *action(10, ActionType::downloadFiles, 4, "Y"));
    // Guards against comparing the timeslot by prefix or first character, which would take "X" and
    // "XX" for the same.
    EXPECT_FALSE(*a == *action(10, ActionType::downloadFiles, 4, "XX"));
    EXPECT_FALSE(*a == *action(11, ActionType::downloadFiles, 4, "X"));
}

TEST(ActionFields, PostponingMovesTimeOnlyAndAnEmptySlotAlwaysAllows)
{
    auto a = action(100, ActionType::activateFiles, 4);
    EXPECT_EQ(a->initialTime, 100);
    EXPECT_FALSE(a->delayed);
    // Postponing is a plain write to time; initialTime must keep the 100 the action was built
    // with.
    a->time = 700;
    EXPECT_EQ(a->initialTime, 100);
    // The action has no timeslot, so the answer must not depend on the clock: the epoch, a day in
    // 2023 and the start of 2100 (UTC) all allow it.
    for (long now : {0L, 1700000000L, 4102444800L}) {
        setUnitTestCurrentTime(now);
        EXPECT_TRUE(a->isAllowedBySchedule());
    }
    setUnitTestCurrentTime(0);
}

} // namespace
