/*
 * Tests fill the catalog with hold() and queue(), choose failing results with script(), run a pass
 * and then check the recorded calls, the statuses and the remaining work list. SetUp() replaces
 * the catalog's operations with lambdas that go through answer(), which logs the operation's name
 * and revision and looks up its result. An operation without a script succeeds, so a test scripts
 * only what should differ. A test may replace a single operation afterwards, for instance to
 * request a shutdown in the middle of a pass.
 */
#pragma once
// A catalog whose fileset operations are scripted (each answers from a table and records its
// calls), a settable clock and an account database with nobody logged in: what the work-list
// pass, the dispatch, the failure handling and the restart tests share.

#include "support/DataRoot.h"
#include "support/FakeAccountDatabase.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/ProcessFlags.h"
#include "support/CatalogTestAccess.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace hxtest {

class CatalogPassFixture : public ::testing::Test {
protected:
    // Also the default due time in queue(), so an action queued without a time is due at once,
    // while kNow + 5 is not.
    static constexpr std::int64_t kNow = 1'700'000'000;
    using Code = HX::ErrorAndFilesetStatus;

    void SetUp() override
    {
        setUnitTestCurrentTime(kNow);
        // The pass re-reads the configuration announcing changes (which starts a certificate
        // check); read it once quietly so that the pass finds none.
        prefs()->readConfig(true, false);
        prefs()->managementMode = HXIClient::EManagement_mode::Managed;
        // With false here a pass would run no action at all.
        catalog.serverConnection()->setLastAllowed(true);
        auto& ops = CatalogTestAccess::operationsForTests(catalog);
        // Reads the member at each call, so a test can change enrolled after SetUp().
        ops.isMDMEnrolled = [this] { return enrolled; };
        // Only the slot named "closed" is refused; the empty default of queue() is allowed.
        ops.isScheduleAllowed = [](const QByteArray& slot) { return slot != "closed"; };
        ops.isInstalledByPackageManager = [](uint) { return false; };
        ops.actionDownloadFilesetContainer = [this](uint r, uint, uint, const QString&, const QString&, std::int64_t,
                                                    uint, uint) { return answer("container", r); };
        ops.actionDownloadNewFilesetContainer = [this](uint r, uint, uint) { return answer("newContainer", r); };
        ops.actionDownloadFilesetFiles = [this](uint r, uint) { return answer("files", r); };
        ops.actionActivateFileset = [this](uint r, bool, uint) { return answer("activate", r); };
        ops.actionMakeFilesetPassive = [this](uint r, uint, uint) { return answer("passive", r); };
        ops.actionDeleteFileset = [this](uint r, uint, uint) { return answer("delete", r); };
        ops.mergeFilesetChanges = [this](uint r, uint, uint) { return answer("merge", r); };
    }
    // The preferences are a singleton that outlives the fixture, so a mode set by one test would
    // carry over to the next.
    void TearDown() override
    {
        prefs()->managementMode = HXIClient::EManagement_mode::Managed;
        setUnitTestCurrentTime(0);
    }
    static HX::PrefManager* prefs() { return HX::HXSingleton<HX::PrefManager>::instance(); }

    // The answer of operation op for revision r (0 unless scripted), and the call recorded.
    Code answer(const char* op, uint r)
    {
        // Recorded before the lookup, so calls that are scripted to fail are listed too, for
        // example "files 903".
        calls.push_back(QStringLiteral("%1 %2").arg(QLatin1String(op)).arg(r));
        // The key holds a std::string, so operation names match by text and not by pointer.
        const auto it = answers.find({op, r});
        return it == answers.end() ? HX::kWorkSuccess : it->second;
    }
    void script(const char* op, uint r, int code) { answers[{op, r}] = static_cast<Code>(code); }

    // Without a fileset the revision number serves as its ID too. The returned pointer shares the
    // container with the inventory, so a test sees what a pass changes in it.
    QSharedPointer<HX::FilesetContainer> hold(uint revision, int status, uint fileset = 0,
                                              const QVariantMap& properties = {})
    {
        auto c = QSharedPointer<HX::FilesetContainer>::create(&catalog, revision, 1, fileset ? fileset : revision,
                                                                QStringLiteral("FS%1").arg(revision),
                                                                QStringLiteral("1.0"),
                                                                static_cast<FilesetStatusValue>(status), 0L);
        c->containerProcessed = true;
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            c->filesetProperties.insert(it.key(), it.value());
        CatalogTestAccess::inventory(catalog).insert(revision, c);
        return c;
    }
    // Appends without sorting, so a test can put a later action ahead of an earlier one and check
    // the order in which the pass runs them.
    std::shared_ptr<HX::ActionContainer> queue(HX::ActionType type, uint revision, std::int64_t time = kNow,
                                               QList<HX::ActionDependency> deps = {}, uint fileset = 0,
                                               const QByteArray& slot = QByteArray())
    {
        auto a = std::make_shared<HX::ActionContainer>(time, type, revision, 1, fileset ? fileset : revision,
                                                       QStringLiteral("FS%1").arg(revision), QStringLiteral("1.0"),
                                                       deps, false, 0, 7, 0, slot);
        CatalogTestAccess::worklist(catalog).append(a);
        return a;
    }
    int statusOf(uint revision) const
    {
        const auto c = CatalogTestAccess::inventory(catalog).value(revision);
        // -1000 marks a revision that is not in the inventory.
        return c ? static_cast<int>(c->status) : -1000;
    }
    // Uses the same numbers as hold() does for a revision given no fileset.
    static HX::ActionDependency dep(uint revision) { return {revision, 1, revision}; }

    // Declared before the catalog so that the data root and accounts exist when it is constructed
    // and outlast its destruction.
    DataRoot dataRoot;
    FakeAccountDatabase accounts;
    HX::Catalog catalog{false};
    bool enrolled = false;
    std::map<std::pair<std::string, uint>, Code> answers;
    std::vector<QString> calls;
};

} // namespace hxtest
