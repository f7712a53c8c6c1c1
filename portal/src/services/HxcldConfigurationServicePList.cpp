#include "portal/src/services/HxcldConfigurationServicePList.h"

#include "portal/src/services/ConfigReaderException.h"
#include "portal/src/services/PListConfigurationWatch.h"

#include "core/foundation/PListDocumentBinaryReader.h"
#include "core/foundation/PListDocumentXmlReader.h"
#include "core/foundation/SystemRoot.h"

#include <QFileInfo>

QString HxcldConfigurationServicePList::filePath()
{
    return HX::systemPath(kPath);
}

void HxcldConfigurationServicePList::open()
{
    const QByteArray bytes = readFileBytes(filePath());
    std::optional<QVariant> root;
    if (bytes.size() >= 6 && bytes.startsWith("bplist")) {
        root = PListBinary::readRoot(bytes);
        if (!root)
            throw ConfigReaderException(QStringLiteral("Failed to parse configuration file: not a readable binary property list"));
    } else {
        const QString text = decodeUtf8(bytes);
        QString error;
        root = PListXml::readRoot(text.toUtf8(), &error);
        if (!root)
            throw ConfigReaderException(QStringLiteral("Failed to parse configuration file: ") + error);
    }
    if (root->typeId() != QMetaType::QVariantMap)
        throw ConfigReaderException(QStringLiteral("Expected configuration file to contain key-value pairs"));
    m_dictionary = root->toMap();
}

std::optional<QVariant> HxcldConfigurationServicePList::readKey(const QString& key, Kind kind)
{
    const auto found = m_dictionary.constFind(key);
    if (found == m_dictionary.cend() || !found->isValid())
        return std::nullopt;
    const QVariant& value = *found;
    const bool fits = kind == Kind::Text
                          ? value.typeId() == QMetaType::QString
                          : (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int
                             || value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::UInt);
    if (!fits) {
        // The unprefixed portal logger, as the daemon's other readers of this file do.
        LoggingAdapter::shared().w(wrongKindText(key, kind));
        return std::nullopt;
    }
    return value;
}

std::unique_ptr<ConfigurationWatch> HxcldConfigurationServicePList::onUpdate()
{
    const QString folder = QFileInfo(filePath()).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        LoggingAdapter::shared().v(QStringLiteral("config directory does not exist; not tracking config changes"));
        return nullptr;
    }
    return std::make_unique<PListConfigurationWatch>(filePath(), [this] { return getConfiguration(); });
}
