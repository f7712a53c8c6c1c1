#pragma once
// A count of seconds whose display text is chosen for people.

#include <QDebug>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

class TimespanField {
public:
    TimespanField() = default;
    explicit TimespanField(quint64 seconds) : m_seconds(seconds) {}
    virtual ~TimespanField();
    TimespanField(const TimespanField&) = default;
    TimespanField& operator=(const TimespanField&) = default;

    quint64 seconds() const { return m_seconds; }
    operator quint64() const { return m_seconds; }

    // "1 days 2 hours 3 minutes" (seconds only below one minute), translated words.
    QString toString() const;

    friend bool operator==(const TimespanField& a, const TimespanField& b) { return a.m_seconds == b.m_seconds; }
    friend bool operator<(const TimespanField& a, const TimespanField& b) { return a.m_seconds < b.m_seconds; }

private:
    quint64 m_seconds = 0;
};

Q_DECLARE_METATYPE(TimespanField)
