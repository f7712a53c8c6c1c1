#pragma once
// A progress controller that only records what a long-running operation reports (range,
// position, step, texts) and whether it may be and has been cancelled. The operations are
// virtual so that a subclass can forward them to a real display. No lock: a worker and an
// observer on different threads serialise their calls themselves.

#include <QString>

class ProgressProxy {
public:
    ProgressProxy(QString text = QString(), QString detailText = QString(), int minimum = 0, int maximum = 100,
                  int position = 0, int step = 1);
    virtual ~ProgressProxy();

    // Stores the cancelled flag, then sets range, position and step through the virtual calls.
    virtual void SetProgressDefaults(int minimum, int maximum, int position, int step, bool cancelled);
    virtual void CancelProgressController();
    virtual void ResetCancelProgressController();
    virtual void SetProgressCompleted();
    // Ignored outside 0 to the maximum.
    virtual void SetProgressPos(int position);
    // Stored as given; the position is not touched.
    virtual void SetProgressRange(int minimum, int maximum);
    virtual void SetProgressStepIncrement(int step);
    virtual void SetProgressText(const QString& text);
    virtual void SetProgressDetailText(const QString& text);
    virtual void SetIsCancelAvailable(bool available);
    // One step, never past the maximum.
    virtual void StepProgressControl();
    virtual bool isProgressControllerCancelled();
    virtual int minimum();
    virtual int maximum();
    virtual int value();
    virtual QString progressText();

    QString detailText() const { return m_detailText; }
    int stepIncrement() const { return m_step; }
    bool isCancelAvailable() const { return m_cancelAvailable; }

private:
    int m_minimum;
    int m_maximum;
    int m_position;
    int m_step;
    bool m_cancelled = false;
    // Set by the constructor and read by nothing here; kept for subclasses' displays.
    bool m_visible = true;
    QString m_text;
    QString m_detailText;
    bool m_cancelAvailable = false;
};
