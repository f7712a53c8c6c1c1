#pragma once
// A count of bytes whose display text is chosen for people.

#include <QDebug>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

class KDByteSize {
public:
    KDByteSize() = default;
    explicit KDByteSize(quint64 bytes) : m_bytes(bytes) {}
    virtual ~KDByteSize();
    KDByteSize(const KDByteSize&) = default;
    KDByteSize& operator=(const KDByteSize&) = default;

    quint64 size() const { return m_bytes; }
    operator quint64() const { return m_bytes; }

    // Translated unit words; the system locale is read once per process.
    QString toString() const;

    friend bool operator==(const KDByteSize& a, const KDByteSize& b) { return a.m_bytes == b.m_bytes; }
    friend bool operator<(const KDByteSize& a, const KDByteSize& b) { return a.m_bytes < b.m_bytes; }

private:
    quint64 m_bytes = 0;
};

// "KDByteSize(" number ")"
QDebug operator<<(QDebug debug, const KDByteSize& value);

Q_DECLARE_METATYPE(KDByteSize)
