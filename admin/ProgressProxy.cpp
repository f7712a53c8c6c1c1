#include "admin/ProgressProxy.h"

#include <algorithm>
#include <utility>

ProgressProxy::ProgressProxy(QString text, QString detailText, int minimum, int maximum, int position, int step)
    : m_minimum(minimum), m_maximum(maximum), m_position(position), m_step(step), m_text(std::move(text)),
      m_detailText(std::move(detailText))
{
    (void)m_visible;
}

ProgressProxy::~ProgressProxy() = default;

void ProgressProxy::SetProgressDefaults(int minimum, int maximum, int position, int step, bool cancelled)
{
    m_cancelled = cancelled;
    SetProgressRange(minimum, maximum);
    SetProgressPos(position);
    SetProgressStepIncrement(step);
}

void ProgressProxy::CancelProgressController()
{
    m_cancelled = true;
}

void ProgressProxy::ResetCancelProgressController()
{
    m_cancelled = false;
}

void ProgressProxy::SetProgressCompleted()
{
    m_position = m_maximum;
}

void ProgressProxy::SetProgressPos(int position)
{
    if (position >= 0 && position <= m_maximum)
        m_position = position;
}

void ProgressProxy::SetProgressRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void ProgressProxy::SetProgressStepIncrement(int step)
{
    m_step = step;
}

void ProgressProxy::SetProgressText(const QString& text)
{
    m_text = text;
}

void ProgressProxy::SetProgressDetailText(const QString& text)
{
    m_detailText = text;
}

void ProgressProxy::SetIsCancelAvailable(bool available)
{
    m_cancelAvailable = available;
}

void ProgressProxy::StepProgressControl()
{
    // In 64 bits: a large step must not wrap past the maximum.
    m_position = int(std::min<qint64>(qint64(m_position) + m_step, m_maximum));
}

bool ProgressProxy::isProgressControllerCancelled()
{
    return m_cancelled;
}

int ProgressProxy::minimum()
{
    return m_minimum;
}

int ProgressProxy::maximum()
{
    return m_maximum;
}

int ProgressProxy::value()
{
    return m_position;
}

QString ProgressProxy::progressText()
{
    return m_text;
}
