/*
 * Runs three independent single-shot timers, for scrolling, hovering and dragging. A start stops
 * its timer and signals true; an end restarts the timer, whose timeout signals false. A new start
 * within the pause therefore cancels the pending end.
 */
#include "portal/src/controls/ScrollbarActivity.h"

int& ScrollbarActivity::pauseMs()
{
    // Shared by all instances; a change applies from the next timer start, not to a timer already
    // running.
    static int value = 600;
    return value;
}

ScrollbarActivity::ScrollbarActivity(QObject* parent) : QObject(parent)
{
    for (QTimer* timer : {&m_scrollTimer, &m_hoverTimer, &m_dragTimer})
        timer->setSingleShot(true);
    connect(&m_scrollTimer, &QTimer::timeout, this, [this] { Q_EMIT scroll(false); });
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] {
        // The flag changes before the signals go out, so a slot that reads hovered sees the new
        // value.
        m_hovered = false;
        Q_EMIT hoveredChanged();
        Q_EMIT hover(false);
    });
    connect(&m_dragTimer, &QTimer::timeout, this, [this] {
        m_dragging = false;
        Q_EMIT draggingChanged();
        Q_EMIT drag(false);
    });
}

void ScrollbarActivity::userScroll(bool idle)
{
    // With a pause of 600 ms, coming to rest at 0, scrolling at 300 and resting again at 400
    // reports one end, at 1000.
    m_scrollTimer.stop();
    if (idle)
        m_scrollTimer.start(pauseMs());
    else
        Q_EMIT scroll(true);
}

void ScrollbarActivity::pointerOver()
{
    m_hoverTimer.stop();
    // hoveredChanged marks only a real change, while hover(true) is repeated on each call.
    if (!m_hovered) {
        m_hovered = true;
        Q_EMIT hoveredChanged();
    }
    Q_EMIT hover(true);
}

void ScrollbarActivity::pointerLeft()
{
    m_hoverTimer.stop();
    m_hoverTimer.start(pauseMs());
}

void ScrollbarActivity::pressStarted()
{
    m_dragTimer.stop();
    if (!m_dragging) {
        m_dragging = true;
        Q_EMIT draggingChanged();
    }
    Q_EMIT drag(true);
}

void ScrollbarActivity::pressEnded()
{
    m_dragTimer.stop();
    m_dragTimer.start(pauseMs());
}
