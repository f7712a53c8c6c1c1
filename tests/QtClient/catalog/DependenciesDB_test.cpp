// The dependency map of the manifests: forward and reverse sets, and which dependencies of an
// uninstalled portal fileset nothing installed still needs.
#include "QtClient/catalog/DependenciesDB.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"
#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include <gtest/gtest.h>

namespace {

gpb_client::UserManifestFileset entry(uint revision, std::initializer_list<uint> dependencies)
{
    gpb_client::UserManifestFileset f;
    f.set_revision_id(revision);
    for (uint d : dependencies) {
        auto* dep = f.add_dependencies();
        dep->set_fileset_revision_id(d);
        dep->set_version(d * 10);
        dep->set_fileset_id(d + 1000);
    }
    return f;
}

gpb_kiosk::KioskFileset portal(uint revision, std::initializer_list<uint> dependencies)
{
    gpb_kiosk::KioskFileset f;
    f.set_fileset_revision_id(revision);
    for (uint d : dependencies) {
        auto* dep = f.add_dependencies();
        dep->set_fileset_revision_id(d);
        dep->set_version(d * 10);
        dep->set_fileset_id(d + 1000);
    }
    return f;
}

QList<uint> ids(const QList<HX::ActionDependency>& list)
{
    QList<uint> out;
    for (const auto& d : list)
        out << d.filesetRevisionID;
    return out;
}

TEST(DependenciesDB, ForwardSetIsReplacedAndReverseSetsOnlyGrow)
{
    DependenciesDB db;
    db.setFilesetDependencies(entry(1, {10, 11}));
    db.setFilesetDependencies(entry(1, {12}));
    EXPECT_EQ(db.getFilesetDependencies(1), (std::unordered_set<uint>{12}));
    std::unordered_set<uint> dependents{99};
    db.getDepending(10, dependents);
    EXPECT_EQ(dependents, (std::unordered_set<uint>{1}));
    db.getDepending(12, dependents);
    EXPECT_EQ(dependents, (std::unordered_set<uint>{1}));
    // Unknown revision: the argument is emptied.
    db.getDepending(77, dependents);
    EXPECT_TRUE(dependents.empty());
    // The forward lookup creates an empty set.
    EXPECT_TRUE(db.getFilesetDependencies(55).empty());
    db.clear();
    db.getDepending(12, dependents);
    EXPECT_TRUE(dependents.empty());
    EXPECT_TRUE(db.getFilesetDependencies(1).empty());
}

TEST(DependenciesDB, DependenciesToRemove)
{
    // F (1) depends on A (2) and B (3); A depends on B; G (4) depends on C (5).
    struct Row {
        const char* name;
        gpb_kiosk::KioskFileset f;
        std::vector<gpb_client::UserManifestFileset> manifest;
        std::unordered_set<uint> installed;
        QList<uint> removed;
    };
    const Row rows[] = {
        {"B listed before A: both go, in F's order", portal(1, {3, 2}), {entry(1, {3, 2}), entry(2, {3})}, {1, 2, 3}, {3, 2}},
        {"A listed before B: B still counts A as installed", portal(1, {2, 3}), {entry(1, {2, 3}), entry(2, {3})}, {1, 2, 3}, {2}},
        {"shared with an installed revision: stays", portal(1, {5}), {entry(1, {5}), entry(4, {5})}, {1, 4, 5}, {}},
        {"shared with a revision not installed: goes", portal(1, {5}), {entry(1, {5}), entry(4, {5})}, {1, 5}, {5}},
        {"listed twice: once, at its first place", portal(1, {5, 6, 5}), {entry(1, {5, 6})}, {1, 5, 6}, {5, 6}},
        {"no recorded dependents: removable", portal(1, {8}), {}, {1}, {8}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DependenciesDB db;
        for (const auto& e : row.manifest)
            db.setFilesetDependencies(e);
        QList<HX::ActionDependency> list;
        db.dependenciesToRemove(row.f, row.installed, list);
        EXPECT_EQ(ids(list), row.removed);
        for (const auto& d : list)
            EXPECT_EQ(d, (HX::ActionDependency{d.filesetRevisionID, d.filesetRevisionID * 10, d.filesetRevisionID + 1000}));
    }
}

TEST(DependenciesDB, AppendsAfterWhatTheListHeld)
{
    DependenciesDB db;
    QList<HX::ActionDependency> list{{42, 1, 1}};
    db.dependenciesToRemove(portal(1, {7}), {1}, list);
    EXPECT_EQ(ids(list), (QList<uint>{42, 7}));
}

} // namespace
