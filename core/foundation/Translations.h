#pragma once
// Picks the language of the user-visible texts and installs the matching translation files:
// first every mandatory unit of the program (all must be found for a language to count),
// then Qt's own module files where they exist. A file in the translation folder on disk
// wins over the one in the resources (":/translations/").
//
// Main thread only, while the application object is being built; not guarded.

#include <QList>
#include <QString>
#include <QStringList>

class QObject;
class QTranslator;

class Translations {
public:
    // Undoes the previous load, then tries the candidates built from uiLanguages (or, when
    // empty, the system locale followed by the default locale's UI languages) in order.
    // Returns the language installed, the English one that needs no file, or the empty text
    // when no candidate could be used. application becomes the parent of every translator.
    static QString loadTranslations(QObject* application, const QStringList& mandatoryUnits,
                                    const QStringList& uiLanguages, bool withoutQtFiles);
    // Removes every translator of the last load from the application.
    static void unloadTranslations();
    static QString currentLanguage();

    // The candidates tried for uiLanguages, in order (also used by loadTranslations).
    static QStringList candidateLanguages(const QStringList& uiLanguages);

    // Tests only: the folder searched on disk; empty goes back to translationDir().
    static void setTranslationFolderForTesting(const QString& folder);

private:
    static QTranslator* loadUnit(QObject* application, const QString& folder, const QString& unit,
                                 const QString& candidate);
    static void logDiagnostics(const QStringList& uiLanguages);

    static QList<QTranslator*> m_currentTranslators;
    static QString m_currentLanguage;
};
