#pragma once
// The plain values of the work list: the step an action asks for (`ActionType`), a revision an
// action depends on (`ActionDependency`) and the plain part of an action (`ActionRecord`).
// Value types; any thread.

#include <QString>

#include <array>
#include <cstdint>

namespace HX {

// Held in 32 bits and compared as unsigned; the catalog file stores it in 16 bits.
enum class ActionType : std::uint32_t {
    checkRequirements = 0,
    downloadFiles = 1,
    activateFiles = 2,
    makeFilesPassive = 3,
    deleteFiles = 4,
    updateFileset = 5,
    updateFilesetDependencies = 6,
};

// Rank of each type among actions due at the same second, indexed by the type.
inline constexpr std::array<std::int32_t, 7> actionOrder{1, 3, 6, 5, 4, 7, 2};

// True for the seven types above; a value read from outside must pass this before it is used.
constexpr bool isValidActionType(std::uint32_t value) { return value < actionOrder.size(); }

struct ActionDependency {
    std::uint32_t filesetRevisionID = 0;
    std::uint32_t version = 0;
    std::uint32_t filesetID = 0;

    bool operator==(const ActionDependency&) const = default;
};

class ActionRecord {
public:
    ActionRecord(std::int64_t time, ActionType type, std::uint32_t filesetRevisionID, std::uint32_t version,
                 std::uint32_t filesetID);

    std::int64_t time;
    ActionType type;
    std::uint32_t filesetRevisionID;
    std::uint32_t version;
    std::uint32_t filesetID;
};

// Result code of every work-list operation, in the number space of FilesetStatusValue:
// 0 success, 210 skipped, -2 not yet due or outside the allowed timeslot, anything else a status.
enum ErrorAndFilesetStatus : std::int32_t {
    kWorkSuccess = 0,
    kWorkNotDue = -2,
    kWorkInventoryOnly = 23,
    kWorkSkipped = 210,
};

// Log forms (found by qstr through argument-dependent lookup): a dependency prints as
// "{filesetRevisionID=%1, version=%2}", a type as its decimal number.
QString toArg(const ActionDependency& dependency);
QString toArg(ActionType type);

} // namespace HX
