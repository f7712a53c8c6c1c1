#include "portal/src/services/UiSettingsReader.h"

#include "portal/src/utils/PrefixLogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

namespace UiSettingsReader {

namespace {
QString g_executableDirectory;
}

void setExecutableDirectoryForTest(const QString& path)
{
    g_executableDirectory = path;
}

QString _getCustomDirectoryPath()
{
    const QString executableDirectory =
        g_executableDirectory.isEmpty() ? QCoreApplication::applicationDirPath() : g_executableDirectory;
    return QDir::cleanPath(executableDirectory + QStringLiteral("/../custom"));
}

QString getLogoFilePath()
{
    return _getCustomDirectoryPath() + QStringLiteral("/logo_image");
}

std::optional<UiSettingsModel> getUiSettingsFromFile()
{
    QFile file(_getCustomDirectoryPath() + QStringLiteral("/settings.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        LoggingAdapter::shared().w(QStringLiteral("Cannot read UI settings file"),
                                   LogError{QStringLiteral("FileSystemException"), file.errorString()});
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (decoder.hasError() || error.error != QJsonParseError::NoError) {
        LoggingAdapter::shared().w(QStringLiteral("Cannot parse UI settings file"),
                                   LogError{QStringLiteral("FormatException"),
                                            decoder.hasError() ? QStringLiteral("invalid UTF-8") : error.errorString()});
        return std::nullopt;
    }
    // A top level that is no object falls back to the defaults.
    return UiSettingsModel::fromJson(document.object());
}

} // namespace UiSettingsReader
