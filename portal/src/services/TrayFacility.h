#pragma once
// The menu-bar icon as the operating system offers it: an icon with a tooltip, a context menu
// and the button presses on it. Tests stand in a recording one.

#include <QObject>
#include <QString>

class TrayFacility : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // template: drawn in the menu bar's own colour.
    virtual void setIcon(const QString& asset, bool asTemplate) = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual void destroy() = 0;
    // Without bringing the portal to the front.
    virtual void popUpContextMenu() = 0;

Q_SIGNALS:
    void leftButtonPressed();
    void rightButtonPressed();
};
