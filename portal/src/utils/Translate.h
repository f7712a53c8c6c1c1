#pragma once
// The portal's language: German, English or French, the same for every screen. Texts live in
// the Linguist sources portal/translations/portal_<language>.ts (English source texts, context
// "Translate"), compiled into the library. A screen holding its own three texts takes the French
// one for French, the English one for English and the German one otherwise.

#include <QLocale>
#include <QString>
#include <QTranslator>

class Translate {
public:
    virtual ~Translate() = default;

    // "de", "en" or "fr".
    const QString& localeName() const { return m_localeName; }

    // The text for this language; the English source when it has no translation.
    QString text(const char* source) const;
    // The rule for screens that carry their three texts themselves.
    virtual QString choose(const QString& english, const QString& german, const QString& french) const = 0;

    QString appInstallationFailedWithError(const QString& title, const QString& error) const;
    QString appUninstallationFailedWithError(const QString& title, const QString& error) const;
    QString appInstallationSuccessful(const QString& title) const;
    QString appUpdateInstallationSuccessful(const QString& title) const;
    QString appUninstallationSuccessful(const QString& title) const;

    // The translator of this language, for installing into the user interface.
    const QTranslator& translator() const { return m_translator; }

protected:
    explicit Translate(QString localeName);

private:
    QString m_localeName;
    QTranslator m_translator;
};

class TranslateDe : public Translate {
public:
    TranslateDe() : Translate(QStringLiteral("de")) {}
    QString choose(const QString&, const QString& german, const QString&) const override { return german; }
};

class TranslateEn : public Translate {
public:
    TranslateEn() : Translate(QStringLiteral("en")) {}
    QString choose(const QString& english, const QString&, const QString&) const override { return english; }
};

class TranslateFr : public Translate {
public:
    TranslateFr() : Translate(QStringLiteral("fr")) {}
    QString choose(const QString&, const QString&, const QString& french) const override { return french; }
};
