// Reads a catalog file the way the daemon does at start-up: header, the three inventories, the
// work list with its dependencies and timeslots, the imaging paths and the software-update
// set. Whatever is accepted must sort without throwing (every stored action type is checked).
#include "QtClient/catalog/Catalog.h"

#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "tests/support/CatalogTestAccess.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

HX::Catalog* catalog()
{
    // Built once: the catalog opens its settings store below a private system root.
    static int argc = 1;
    static char name[] = "CatalogFile_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = [] {
        setUnitTesting();
        static QTemporaryDir root;
        HX::setSystemRoot(root.path());
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
    static HX::Catalog* instance = new HX::Catalog(false);
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HX::Catalog* c = catalog();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (c->readCatalogFrom(bytes, QStringLiteral("fuzz"))) {
        c->sortWorklist();
        for (const auto& action : CatalogTestAccess::worklist(*c))
            (void)action->description();
    }
    CatalogTestAccess::worklist(*c).clear();
    CatalogTestAccess::inventory(*c).clear();
    CatalogTestAccess::deferredInventory(*c).clear();
    CatalogTestAccess::filesetsWithRequirementFailure(*c).clear();
    CatalogTestAccess::imagingPaths(*c).clear();
    CatalogTestAccess::SUFilesets(*c).clear();
    return 0;
}
