#include "core/foundation/SystemRoot.h"

#include <QDir>
#include <QReadWriteLock>

namespace HX {
namespace {
QReadWriteLock s_lock;
QString& rootValue()
{
    static QString root = QStringLiteral("/");
    return root;
}
} // namespace

QString systemRoot()
{
    QReadLocker lock(&s_lock);
    return rootValue();
}

void setSystemRoot(const QString& root)
{
    QWriteLocker lock(&s_lock);
    rootValue() = root.isEmpty() ? QStringLiteral("/") : QDir::cleanPath(root);
}

QString systemPath(const QString& path)
{
    const QString root = systemRoot();
    if (root == QLatin1String("/"))
        return path;
    if (path.startsWith(QLatin1Char('/')))
        return root + path;
    return root + QLatin1Char('/') + path;
}

} // namespace HX
