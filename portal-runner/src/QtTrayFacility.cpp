#include "portal-runner/src/QtTrayFacility.h"

#include <QCursor>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {

// The asset may not be among App's resources: a plain glyph stands in.
QIcon iconFor(const QString& asset)
{
    for (const QString& candidate : {QStringLiteral(":/") + asset, asset}) {
        if (QFile::exists(candidate)) {
            const QIcon icon(candidate);
            if (!icon.isNull())
                return icon;
        }
    }
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x04, 0x65, 0xDA));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(2, 2, 18, 18), 4, 4);
    painter.end();
    return QIcon(pixmap);
}

} // namespace

QtTrayFacility::QtTrayFacility(QObject* parent) : TrayFacility(parent) {}

QtTrayFacility::~QtTrayFacility() = default;

void QtTrayFacility::ensureIcon()
{
    if (m_icon)
        return;
    m_icon = std::make_unique<QSystemTrayIcon>();
    m_menu = std::make_unique<QMenu>();
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            Q_EMIT leftButtonPressed();
        else if (reason == QSystemTrayIcon::Context)
            Q_EMIT rightButtonPressed();
    });
}

void QtTrayFacility::setIcon(const QString& asset, bool asTemplate)
{
    Q_UNUSED(asTemplate);
    ensureIcon();
    m_icon->setIcon(iconFor(asset));
    m_icon->show();
}

void QtTrayFacility::setToolTip(const QString& text)
{
    ensureIcon();
    m_icon->setToolTip(text);
}

void QtTrayFacility::destroy()
{
    m_icon.reset();
    m_menu.reset();
}

void QtTrayFacility::popUpContextMenu()
{
    if (m_menu && !m_menu->isEmpty())
        m_menu->popup(QCursor::pos());
}

bool QtTrayFacility::isShown() const
{
    return m_icon && m_icon->isVisible();
}

QString QtTrayFacility::toolTip() const
{
    return m_icon ? m_icon->toolTip() : QString();
}
