#include "portal/src/utils/Translate.h"

#include <QCoreApplication>

namespace {

// The parameterised messages: %1 is the fileset's title, %2 the error text.
const char* const kInstallFailed =
    QT_TRANSLATE_NOOP("Translate", "Installation of %1 failed: %2. Please try again later or contact your Administrator");
const char* const kUninstallFailed =
    QT_TRANSLATE_NOOP("Translate", "Uninstallation of %1 failed: %2. Please try again later or contact your Administrator");
const char* const kInstalled = QT_TRANSLATE_NOOP("Translate", "%1 successfully installed");
const char* const kUpdateScheduled = QT_TRANSLATE_NOOP("Translate", "%1 successfully scheduled for installation");
const char* const kUninstalled = QT_TRANSLATE_NOOP("Translate", "%1 successfully uninstalled");

} // namespace

Translate::Translate(QString localeName) : m_localeName(std::move(localeName))
{
    // English is the source language: its file may well be empty.
    (void)m_translator.load(QStringLiteral(":/i18n/portal_") + m_localeName + QStringLiteral(".qm"));
}

QString Translate::text(const char* source) const
{
    const QString translated = m_translator.translate("Translate", source);
    return translated.isEmpty() ? QString::fromUtf8(source) : translated;
}

// arg() with several texts fills them in one pass, so a "%2" inside a title stays as it is.
QString Translate::appInstallationFailedWithError(const QString& title, const QString& error) const
{
    return text(kInstallFailed).arg(title, error);
}

QString Translate::appUninstallationFailedWithError(const QString& title, const QString& error) const
{
    return text(kUninstallFailed).arg(title, error);
}

QString Translate::appInstallationSuccessful(const QString& title) const
{
    return text(kInstalled).arg(title);
}

QString Translate::appUpdateInstallationSuccessful(const QString& title) const
{
    return text(kUpdateScheduled).arg(title);
}

QString Translate::appUninstallationSuccessful(const QString& title) const
{
    return text(kUninstalled).arg(title);
}
