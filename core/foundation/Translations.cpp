#include "core/foundation/Translations.h"

#include "core/foundation/Logger.h"
#include "core/foundation/Utilities.h"
#include "core/platform/SystemHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QProcessEnvironment>
#include <QTranslator>

QList<QTranslator*> Translations::m_currentTranslators;
QString Translations::m_currentLanguage;

namespace {

const char* const kQtModuleFiles[] = {
    "qt", "qtbase", "qtconnectivity", "qtdeclarative", "qtlocation", "qtmultimedia", "qtwebengine", "qtwebsockets",
};

QString& translationFolderOverride()
{
    static QString folder;
    return folder;
}

QString translationFolder()
{
    const QString& folder = translationFolderOverride();
    return folder.isEmpty() ? translationDir().path() : folder;
}

} // namespace

void Translations::setTranslationFolderForTesting(const QString& folder)
{
    translationFolderOverride() = folder;
}

QString Translations::currentLanguage()
{
    return m_currentLanguage;
}

void Translations::unloadTranslations()
{
    for (QTranslator* translator : std::as_const(m_currentTranslators))
        QCoreApplication::removeTranslator(translator);
    m_currentTranslators.clear();
    m_currentLanguage.clear();
}

void Translations::logDiagnostics(const QStringList& uiLanguages)
{
    const QLocale system = QLocale::system();
    LOG_DEBUG("----- Translation debug ----- ");
    LOG_DEBUG("-1. uiLanguages :\n  %1", uiLanguages.join(QStringLiteral("\n  ")));
    LOG_DEBUG("-2. QLocale().uiLanguages() :\n  %1", QLocale().uiLanguages().join(QStringLiteral("\n  ")));
    LOG_DEBUG("-3. QLocale::system() : \n  name=%1\n  language=%2\n  nativeTerritoryName=%3\n  territory=%4\n  script=%5",
              system.name(), QLocale::languageToString(system.language()), system.nativeTerritoryName(),
              QLocale::territoryToString(system.territory()), QLocale::scriptToString(system.script()));
    LOG_DEBUG("-4. QProcessEnvironment::systemEnvironment().toStringList() :\n    %1",
              QProcessEnvironment::systemEnvironment().toStringList().join(QStringLiteral("\n  ")));
    LOG_DEBUG("-5. defaults read -g AppleLocale = %1", HX::executeShellScript(QStringLiteral("defaults read -g AppleLocale")));
    LOG_DEBUG("-6. defaults read -g AppleLanguages = %1",
              HX::executeShellScript(QStringLiteral("defaults read -g AppleLanguages")));
    LOG_DEBUG("-7. defaults read -g = %1", HX::executeShellScript(QStringLiteral("defaults read -g")));
    LOG_DEBUG("----- Translation end debug ----- ");
}

QStringList Translations::candidateLanguages(const QStringList& uiLanguages)
{
    QStringList languages = uiLanguages;
    if (languages.isEmpty()) {
        const QString systemLocale = HX::defaultsLocale();
        LOG_INFO("Workaround on macOS : using %1 first (from defaults read AppleLocale)", systemLocale);
        languages.append(systemLocale);
        languages.append(QLocale().uiLanguages());
    }

    QStringList candidates;
    for (const QString& language : std::as_const(languages)) {
        QString candidate = language;
        candidate.replace(QLatin1Char('-'), QLatin1Char('_'));
        candidates.append(candidate);
        // language_Script_Territory also tries language_Territory.
        const QStringList parts = candidate.split(QLatin1Char('_'));
        if (parts.size() == 3) {
            const QString shortened = QStringLiteral("%1_%2").arg(parts[0], parts[2]);
            if (!candidates.contains(shortened))
                candidates.append(shortened);
        }
    }
    candidates.append(QLocale().name());
    return candidates;
}

QTranslator* Translations::loadUnit(QObject* application, const QString& folder, const QString& unit,
                                    const QString& candidate)
{
    QString language = candidate;
    language.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QString fileName = QStringLiteral("%1_%2").arg(unit, language);

    auto* translator = new QTranslator(application);
    if (translator->load(fileName, folder)) {
        LOG_INFO("Loaded translation file from disk: %1", translator->filePath());
        return translator;
    }
    const QString resource = QStringLiteral(":/translations/%1").arg(fileName);
    if (translator->load(resource)) {
        LOG_INFO("Loaded translation file from resources: %1", resource);
        return translator;
    }
    LOG_INFO("Could not find translation file: %1", fileName);
    delete translator;
    return nullptr;
}

QString Translations::loadTranslations(QObject* application, const QStringList& mandatoryUnits,
                                       const QStringList& uiLanguages, bool withoutQtFiles)
{
    unloadTranslations();
    const QString folder = translationFolder();
    if (dlog_level_enabled(DEBUG))
        logDiagnostics(uiLanguages);

    const QStringList candidates = candidateLanguages(uiLanguages);
    for (const QString& candidate : candidates) {
        if (candidate.startsWith(QLatin1String("en"))) {
            LOG_INFO("English (%1) does not require translation as it's default.", candidate);
            m_currentLanguage = candidate;
            return candidate;
        }

        LOG_INFO("Loading translation for %1", candidate);
        QList<QTranslator*> loaded;
        for (const QString& unit : mandatoryUnits) {
            if (QTranslator* translator = loadUnit(application, folder, unit, candidate))
                loaded.append(translator);
        }
        if (loaded.size() < mandatoryUnits.size()) {
            LOG_FATAL("Not all mandatory translation units for %1 could be loaded ; ignoring this language", candidate);
            qDeleteAll(loaded);
            continue;
        }

        LOG_INFO("All mandatory translation units for %1 loaded ; loading additional Qt files", candidate);
        for (QTranslator* translator : std::as_const(loaded)) {
            QCoreApplication::installTranslator(translator);
            m_currentTranslators.append(translator);
        }
        if (!withoutQtFiles) {
            for (const char* module : kQtModuleFiles) {
                if (QTranslator* translator = loadUnit(application, folder, QString::fromLatin1(module), candidate)) {
                    QCoreApplication::installTranslator(translator);
                    m_currentTranslators.append(translator);
                }
            }
        }
        m_currentLanguage = candidate;
        return candidate;
    }
    m_currentLanguage.clear();
    return QString();
}
