/*
 * Computes what the fileset views display from the copied model, mostly as strings where empty
 * means that nothing is shown. The catalogue entry's problem getters build on problemIcon, while
 * the details page's badge getters build on detailsProblem, which also accepts a timeout. Error
 * texts come from getInstallationErrorMessage, so each getter that needs one first makes sure
 * there is a problem to describe.
 */
#include "portal/src/screens/fileset/FilesetView.h"

#include "portal/src/screens/fileset/DescriptionText.h"
#include "portal/src/screens/fileset/FilesetInstallationStatusLib.h"
#include "portal/src/utils/ScreenText.h"

#include <QLocale>

namespace {

// The initialisers are in the order English, French, German; in() picks one by the portal's
// language.
const ScreenText RB1{"This installation requires a restart of the device",
                     "Vous devrez redémarrer l'appareil après l'installation",
                     "Diese Installation erfordert einen Neustart des Geräts"};
const ScreenText RB2{"Device will restart during installation", "L'appareil redémarrera après l'installation",
                     "Das Gerät wird während der Installation neu gestartet"};
const ScreenText ND1{"No Description", "Pas de description", "Keine Beschreibung"};
const ScreenText ST2{"Installed", "Installé", "Installiert"};

} // namespace

// m_model takes only the FilesetModelBase part, so the category name is kept beside it. Version,
// size and release date stay unset and read as empty strings.
FilesetView::FilesetView(const FilesetModel& model, const Translate& translate, QObject* parent)
    : QObject(parent), m_model(model), m_translate(translate), m_categoryName(model.categoryName)
{
}

// The category name stays unset here, so categoryName() returns an empty string for a view built
// from a details model.
FilesetView::FilesetView(const FilesetDetailsModel& model, const Translate& translate, QObject* parent)
    : QObject(parent),
      m_model(model),
      m_translate(translate),
      m_version(model.version),
      m_size(model.sizeDisplay),
      m_releaseDate(model.releaseDate)
{
}

void FilesetView::update(const FilesetModel& model)
{
    m_model = model;
    m_categoryName = model.categoryName;
    // Emitted after the last assignment, because bindings call the getters during the signal and
    // would otherwise mix old and new values. Version, size and release date keep what they had.
    Q_EMIT changed();
}

void FilesetView::update(const FilesetDetailsModel& model)
{
    m_model = model;
    m_version = model.version;
    m_size = model.sizeDisplay;
    m_releaseDate = model.releaseDate;
    Q_EMIT changed();
}

QString FilesetView::iconData() const
{
    // Base64 is pure ASCII, so fromLatin1 loses nothing.
    return m_model.iconData ? QString::fromLatin1(m_model.iconData->toBase64()) : QString();
}

QString FilesetView::iconUrl() const
{
    // Embedded data wins over the source address, so at most one of iconData and iconUrl is
    // non-empty.
    return m_model.iconData ? QString() : m_model.iconSource.value_or(QString());
}

QString FilesetView::rebootMode() const
{
    // An unset mode gives an empty string, which differs from a mode explicitly set to none.
    if (!m_model.rebootMode)
        return QString();
    switch (*m_model.rebootMode) {
    case FilesetRebootMode::none:
        return QStringLiteral("none");
    case FilesetRebootMode::soft:
        return QStringLiteral("soft");
    case FilesetRebootMode::hard:
        return QStringLiteral("hard");
    }
    return QString();
}

bool FilesetView::highlighted() const
{
    return m_model.type == FilesetType::update && m_model.status() != FilesetStatus::installed;
}

QString FilesetView::rebootIcon() const
{
    // Unset and none both mean no icon. rebootText tests the same condition, and the two must stay
    // alike so that icon and text appear together.
    if (!m_model.rebootMode || *m_model.rebootMode == FilesetRebootMode::none)
        return QString();
    return *m_model.rebootMode == FilesetRebootMode::hard ? QStringLiteral("assets/icons/reboot--hard.svg")
                                                          : QStringLiteral("assets/icons/reboot--soft.svg");
}

QString FilesetView::rebootText() const
{
    if (!m_model.rebootMode || *m_model.rebootMode == FilesetRebootMode::none)
        return QString();
    return *m_model.rebootMode == FilesetRebootMode::hard ? RB2.in(m_translate) : RB1.in(m_translate);
}

bool FilesetView::showsUpdateIndicator() const
{
    return highlighted() || m_model.updateAvailable;
}

QString FilesetView::problemIcon() const
{
    // A dependency problem takes precedence: with an install error as well, the information icon
    // is returned, not the warning.
    const bool installError = m_model.installationStatus && m_model.installationStatus->isInstallError();
    if (!installError && !hasDependencyProblem(m_model))
        return QString();
    return hasDependencyProblem(m_model) ? QStringLiteral("assets/icons/information.svg")
                                         : QStringLiteral("assets/icons/warning--alt.svg");
}

bool FilesetView::problemIsDependency() const
{
    return hasDependencyProblem(m_model);
}

QString FilesetView::problemText() const
{
    // The entry asks only with a problem, the details page also for a timeout after an uninstall.
    if (problemIcon().isEmpty() && !detailsProblem())
        return QString();
    // Only reached with a problem present; the library throws std::logic_error for a status that
    // is no error.
    return getInstallationErrorMessage(m_model, m_translate);
}

QString FilesetView::plainDescription() const
{
    return hasDescription() ? convertHtmlToPlainString(m_model.description) : ND1.in(m_translate);
}

QString FilesetView::releaseDateText() const
{
    if (!m_releaseDate)
        return QString();
    // The conversion to local time can move the day: 23:30 UTC on the 31st is shown as the 1st in
    // a zone two hours ahead. Month names follow the portal's language, not the system's.
    return QLocale(m_translate.localeName()).toString(m_releaseDate->toLocalTime(), QStringLiteral("d MMM yyyy"));
}

bool FilesetView::showsReinstall() const
{
    const FilesetStatus status = m_model.status();
    const bool installError = m_model.installationStatus && m_model.installationStatus->isInstallError();
    // Reinstall is refused to VPP filesets whatever their status, and showsAppStore requires
    // isVpp, so the two are never both true.
    return (status == FilesetStatus::installed || status == FilesetStatus::uninstallationError || installError)
           && !m_model.isVpp;
}

bool FilesetView::showsAppStore() const
{
    return m_model.isVpp && m_model.itunesStoreUrl.has_value();
}

bool FilesetView::detailsProblem() const
{
    const bool installError = m_model.installationStatus && m_model.installationStatus->isInstallError();
    // Shared by statusBadge, problemText and statusViewShown; a status added here must have an
    // error text in the library, since the badge text asks for it.
    return installError || m_model.status() == FilesetStatus::timeout || hasDependencyProblem(m_model);
}

QString FilesetView::statusBadge() const
{
    // Problems are tested before installed, so an installed fileset with a dependency problem gets
    // the dependency badge.
    if (detailsProblem())
        return hasDependencyProblem(m_model) ? QStringLiteral("dependency") : QStringLiteral("problem");
    if (m_model.status() == FilesetStatus::installed)
        return QStringLiteral("installed");
    return QString();
}

QString FilesetView::statusBadgeText() const
{
    const QString badge = statusBadge();
    if (badge.isEmpty())
        return QString();
    if (badge == QLatin1String("installed"))
        return ST2.in(m_translate);
    // Only dependency and problem are left at this point, which meets the library's demand for an
    // error status.
    return getInstallationErrorMessage(m_model, m_translate);
}

bool FilesetView::statusViewShown() const
{
    // An update shows the status view even without a badge, for example while it is neither
    // installed nor failed.
    return detailsProblem() || m_model.status() == FilesetStatus::installed || m_model.type == FilesetType::update;
}

bool FilesetView::showsUpdateBadge() const
{
    return highlighted();
}

bool FilesetView::descriptionLong() const
{
    return DescriptionText::isLong(m_model.description);
}

bool FilesetView::descriptionIsHtml() const
{
    return DescriptionText::isHtml(m_model.description);
}

QString FilesetView::fullDescription() const
{
    // Plain text is returned unchanged; only HTML is formatted and then wrapped in the style.
    return descriptionIsHtml() ? DescriptionText::styledHtml(formatHtml(m_model.description)) : m_model.description;
}

QString FilesetView::shortDescription() const
{
    // Only HTML is shortened here. For a plain description this equals fullDescription, whatever
    // descriptionLong says.
    return descriptionIsHtml() ? DescriptionText::styledHtml(DescriptionText::shortHtml(m_model.description))
                               : m_model.description;
}

bool FilesetView::isOpenableLink(const QString& url) const
{
    return DescriptionText::isOpenableLink(url);
}
