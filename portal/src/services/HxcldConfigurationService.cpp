#include "portal/src/services/HxcldConfigurationService.h"

#include "portal/src/services/ConfigReaderException.h"

#include <QFile>
#include <QStringDecoder>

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

QByteArray HxcldConfigurationService::readFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ConfigReaderException(QStringLiteral("Failed to read configuration file at ") + path + QStringLiteral(": ")
                                    + file.errorString());
    return file.readAll();
}

QString HxcldConfigurationService::decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw ConfigReaderException(QStringLiteral("Expected configuration file to be in UTF-8: invalid UTF-8 data"));
    return text;
}

QString HxcldConfigurationService::wrongKindText(const QString& key, Kind kind)
{
    return QStringLiteral("expected the key \"") + key
           + (kind == Kind::Text ? QStringLiteral("\" to be a string") : QStringLiteral("\" to be an integer"));
}
