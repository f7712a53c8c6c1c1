#pragma once
// A count of hertz whose display text is chosen for people.

#include <QDebug>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

class KDHertz {
public:
    KDHertz() = default;
    explicit KDHertz(quint64 hertz) : m_hertz(hertz) {}
    virtual ~KDHertz();
    KDHertz(const KDHertz&) = default;
    KDHertz& operator=(const KDHertz&) = default;

    quint64 value() const { return m_hertz; }
    operator quint64() const { return m_hertz; }

    // Translated unit words; the system locale is read once per process.
    QString toString() const;

    friend bool operator==(const KDHertz& a, const KDHertz& b) { return a.m_hertz == b.m_hertz; }
    friend bool operator<(const KDHertz& a, const KDHertz& b) { return a.m_hertz < b.m_hertz; }

private:
    quint64 m_hertz = 0;
};

// "KDHertz(" number ")"
QDebug operator<<(QDebug debug, const KDHertz& value);

Q_DECLARE_METATYPE(KDHertz)
