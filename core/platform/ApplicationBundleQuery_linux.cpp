// Linux has no metadata index: the bundles are the "*.app" folders directly in
// "/Applications" (below the system root), described from their own Info.plist.
#include "core/platform/ApplicationBundleQuery.h"

#include "core/foundation/PListDocument.h"
#include "core/foundation/SystemRoot.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace HX {
namespace {

qint64 treeSize(const QString& path)
{
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

class LinuxApplicationBundleQuery : public ApplicationBundleQuery {
public:
    Outcome run(QList<QVariantMap>* results) override
    {
        const QDir applications(systemPath(QStringLiteral("/Applications")));
        const QFileInfoList bundles = applications.entryInfoList({QStringLiteral("*.app")}, QDir::Dirs | QDir::NoDotAndDotDot,
                                                                 QDir::Name);
        for (const QFileInfo& bundle : bundles) {
            const PListDocument info =
                PListDocument::fromPath(bundle.filePath() + QStringLiteral("/Contents/Info.plist"), false);
            QVariantMap item;
            item.insert(QStringLiteral("kMDItemFSName"), bundle.fileName());
            item.insert(QStringLiteral("kMDItemPath"), bundle.filePath());
            auto copy = [&](const char* key, const char* attribute) {
                const QVariant value = info.value(QLatin1String(key));
                if (value.isValid())
                    item.insert(QLatin1String(attribute), value.toString());
            };
            copy("CFBundleShortVersionString", "kMDItemVersion");
            copy("CFBundleIdentifier", "kMDItemCFBundleIdentifier");
            copy("NSHumanReadableCopyright", "kMDItemCopyright");
            item.insert(QStringLiteral("kMDItemFSSize"), treeSize(bundle.filePath()));
            const QDateTime born = bundle.birthTime().isValid() ? bundle.birthTime() : bundle.lastModified();
            item.insert(QStringLiteral("kMDItemFSCreationDate"), born);
            results->append(item);
        }
        return Outcome::Ran;
    }
};

} // namespace

ApplicationBundleQuery& nativeApplicationBundleQuery()
{
    static LinuxApplicationBundleQuery query;
    return query;
}

} // namespace HX
