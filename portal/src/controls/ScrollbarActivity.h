#pragma once
// The timing behind CustomScrollbar: what the scrollbar reports of its use. Scrolling, the
// pointer over it and a press on its thumb are reported at once; their end only after a pause
// (600 ms), so the gutter does not flicker between two wheel turns or when the pointer
// crosses the bar. The timers stop with the object. User-interface thread only.

#include <QObject>
#include <QTimer>

class ScrollbarActivity : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    Q_PROPERTY(int pause READ pause CONSTANT)
public:
    explicit ScrollbarActivity(QObject* parent = nullptr);

    bool hovered() const { return m_hovered; }
    bool dragging() const { return m_dragging; }
    int pause() const { return pauseMs(); }

    // A user scroll of the scrollbar's own view; idle: the scroll has come to rest.
    Q_INVOKABLE void userScroll(bool idle);
    Q_INVOKABLE void pointerOver();
    Q_INVOKABLE void pointerLeft();
    Q_INVOKABLE void pressStarted();
    Q_INVOKABLE void pressEnded();

    // The pause before an end is reported; tests shorten it.
    static int& pauseMs();

Q_SIGNALS:
    void scroll(bool active);
    void hover(bool active);
    void drag(bool active);
    void hoveredChanged();
    void draggingChanged();

private:
    QTimer m_scrollTimer;
    QTimer m_hoverTimer;
    QTimer m_dragTimer;
    bool m_hovered = false;
    bool m_dragging = false;
};
