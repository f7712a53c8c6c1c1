#include "portal/src/services/BundlePackageInfoService.h"

#include "portal/src/utils/PrefixLogger.h"

#include "core/foundation/PListDocumentBinaryReader.h"
#include "core/foundation/PListDocumentXmlReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#ifndef HX_PORTAL_VERSION
#define HX_PORTAL_VERSION ""
#endif
#ifndef HX_PORTAL_BUILD_REVISION
#define HX_PORTAL_BUILD_REVISION ""
#endif

namespace {

std::optional<QVariant> readPList(const QByteArray& bytes, QString* error)
{
    if (bytes.startsWith("bplist")) {
        auto root = PListBinary::readRoot(bytes);
        if (!root)
            *error = QStringLiteral("not a readable binary property list");
        return root;
    }
    return PListXml::readRoot(bytes, error);
}

} // namespace

BundlePackageInfoService::BundlePackageInfoService(QString contentsFolder) : m_contentsFolder(std::move(contentsFolder))
{
    if (m_contentsFolder.isEmpty())
        m_contentsFolder = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
}

QString BundlePackageInfoService::builtVersion()
{
    return QStringLiteral(HX_PORTAL_VERSION);
}

QString BundlePackageInfoService::builtRevision()
{
    return QStringLiteral(HX_PORTAL_BUILD_REVISION);
}

VersionInfo BundlePackageInfoService::getVersionInfo()
{
    if (m_cached)
        return *m_cached;
    VersionInfo info{builtVersion(), builtRevision()};
    QFile file(m_contentsFolder + QStringLiteral("/Info.plist"));
    if (file.open(QIODevice::ReadOnly)) {
        QString error;
        const auto root = readPList(file.readAll(), &error);
        const QVariant version = root ? root->toMap().value(QStringLiteral("CFBundleShortVersionString")) : QVariant();
        if (version.typeId() == QMetaType::QString && !version.toString().isEmpty())
            info.version = version.toString();
        else
            LoggingAdapter::shared().w(QStringLiteral("Cannot read the bundle version from ") + file.fileName()
                                       + (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
    }
    m_cached = info;
    return info;
}
