#pragma once
// The system's metadata query for application bundles over the whole computer (Spotlight on
// macOS). Each result is the item's metadata attributes by their names ("kMDItemFSName",
// "kMDItemPath", "kMDItemExecutableArchitectures" ...): texts, lists of texts, numbers and
// date-times; an attribute the item lacks is absent. Production code uses the native
// implementation; tests install a fake.

#include <QList>
#include <QVariantMap>

namespace HX {

class ApplicationBundleQuery {
public:
    enum class Outcome {
        Ran,
        NotCreated,      // the query could not be made
        ScopeNotCreated, // its search scope could not be made
        NotExecuted,     // it did not run
    };

    virtual ~ApplicationBundleQuery() = default;
    // Runs the query synchronously, without live updates; results in the query's order.
    virtual Outcome run(QList<QVariantMap>* results) = 0;
};

ApplicationBundleQuery& applicationBundleQuery();
ApplicationBundleQuery& nativeApplicationBundleQuery();
// Tests only: install a query (not owned; nullptr goes back to the native one).
void installApplicationBundleQuery(ApplicationBundleQuery* query);

} // namespace HX
