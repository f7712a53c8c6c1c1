#pragma once
// The activity of one scrollbar (scrolling, hovering, dragging), for the gutter strips of a
// two-axis scrolling area: each setter stores its flag and then calls every subscriber. QML
// reads the flags as properties. User-interface thread only.

#include "portal/src/utils/SubscribersUtils.h"

#include <QObject>

class ScrollbarState : public QObject, public SubscribersUtils {
    Q_OBJECT
    Q_PROPERTY(bool isScrolling READ isScrolling WRITE setIsScrolling NOTIFY changed)
    Q_PROPERTY(bool isHovering READ isHovering WRITE setIsHovering NOTIFY changed)
    Q_PROPERTY(bool isDragging READ isDragging WRITE setIsDragging NOTIFY changed)
    // Any of the three: the gutter behind the scrollbar shows.
    Q_PROPERTY(bool inUse READ inUse NOTIFY changed)
public:
    using QObject::QObject;

    bool isScrolling() const { return m_scrolling; }
    bool isHovering() const { return m_hovering; }
    bool isDragging() const { return m_dragging; }
    bool inUse() const { return m_scrolling || m_hovering || m_dragging; }

    Q_INVOKABLE void setIsScrolling(bool value) { set(m_scrolling, value); }
    Q_INVOKABLE void setIsHovering(bool value) { set(m_hovering, value); }
    Q_INVOKABLE void setIsDragging(bool value) { set(m_dragging, value); }

Q_SIGNALS:
    void changed();

private:
    void set(bool& flag, bool value)
    {
        flag = value;
        callAllSubscribers();
        Q_EMIT changed();
    }

    bool m_scrolling = false;
    bool m_hovering = false;
    bool m_dragging = false;
};
