#include "portal/src/services/HxcldConfigurationService.h"

#include "portal/src/services/ConfigReaderException.h"
#include "portal/src/services/PListConfigurationWatch.h"

#include "core/foundation/PListDocumentBinaryReader.h"
#include "core/foundation/PListDocumentXmlReader.h"
#include "core/foundation/SystemRoot.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ConfigReaderException(QStringLiteral("Failed to read configuration file at ") + path + QStringLiteral(": ")
                                    + file.errorString());
    return file.readAll();
}

QString decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw ConfigReaderException(QStringLiteral("Expected configuration file to be in UTF-8: invalid UTF-8 data"));
    return text;
}

QString wrongKind(const QString& key, HxcldConfigurationService::Kind kind);

} // namespace

HxcldConfigurationService::HxcldConfigurationService() : m_log(getPrefixLogger(QStringLiteral("[config] "))) {}

HxcldAppConfiguration HxcldConfigurationService::getConfiguration()
{
    m_log->d(QStringLiteral("loading configuration"));
    HxcldAppConfiguration configuration;
    try {
        loadSource();
        auto text = [this](const QString& key, QString& out) {
            if (const auto value = readKey(key, Kind::Text))
                out = value->toString();
        };
        auto integer = [this](const QString& key, qint64& out) {
            if (const auto value = readKey(key, Kind::Integer))
                out = value->toLongLong();
        };
        text(QStringLiteral("server"), configuration.server);
        integer(QStringLiteral("kioskPort"), configuration.kioskPort);
        integer(QStringLiteral("monitorPort"), configuration.monitorPort);
        integer(QStringLiteral("primaryPort"), configuration.primaryPort);
        integer(QStringLiteral("debugLevel"), configuration.debugLevel);
        integer(QStringLiteral("fileCheckInterval"), configuration.fileCheckInterval);
        integer(QStringLiteral("tickleInterval"), configuration.tickleInterval);
        for (int i = 0; i < HxcldAppConfiguration::kRelayCount; ++i) {
            const QString name = QStringLiteral("dravik") + QString::number(i + 1);
            text(name, configuration.draviks[i].host);
            integer(name + QStringLiteral("Port"), configuration.draviks[i].port);
        }
        dropSource();
    } catch (const ConfigReaderException& error) {
        dropSource();
        m_log->e(QStringLiteral("failed to load configuration, falling back to defaults"),
                 LogError{QStringLiteral("ConfigReaderException"), error.message()});
        return HxcldAppConfiguration();
    } catch (...) {
        dropSource();
        throw;
    }
    m_log->d(QStringLiteral("configuration loaded"));
    if (m_log->enabled(LogLevel::Finest))
        m_log->v(configuration.toString());
    return configuration;
}

QString HxcldConfigurationServicePList::filePath()
{
    return HX::systemPath(kPath);
}

void HxcldConfigurationServicePList::open()
{
    const QByteArray bytes = readAll(filePath());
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
        LoggingAdapter::shared().w(wrongKind(key, kind));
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

QString HxcldConfigurationServiceIni::filePath()
{
    const QStringList candidates{HX::systemPath(QStringLiteral("/usr/local/etc/hxcld.plist")),
                                 HX::systemPath(QStringLiteral("/usr/local/etc/hxcld.conf")),
                                 HX::systemPath(QStringLiteral("/etc/xdg/Halvex/Tobrel.conf"))};
    for (const QString& path : candidates) {
        if (QFileInfo::exists(path))
            return path;
    }
    return candidates.last();
}

void HxcldConfigurationServiceIni::loadSource()
{
    const QString text = decodeUtf8(readAll(filePath()));
    m_values.clear();
    bool inGeneral = true;   // keys before the first section count
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inGeneral = line == QLatin1String("[General]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || !inGeneral)
            continue;
        m_values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

std::optional<QVariant> HxcldConfigurationServiceIni::readKey(const QString& key, Kind kind)
{
    const auto found = m_values.constFind(key);
    if (found == m_values.cend())
        return std::nullopt;
    if (kind == Kind::Text)
        return *found;
    bool ok = false;
    const qint64 number = found->toLongLong(&ok);
    if (!ok) {
        m_log->w(wrongKind(key, kind));
        return std::nullopt;
    }
    return number;
}

namespace {

QString wrongKind(const QString& key, HxcldConfigurationService::Kind kind)
{
    return QStringLiteral("expected the key \"") + key
           + (kind == HxcldConfigurationService::Kind::Text ? QStringLiteral("\" to be a string")
                                                             : QStringLiteral("\" to be an integer"));
}

} // namespace
