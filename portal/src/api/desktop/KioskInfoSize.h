#pragma once
// The size of a catalogue entry: bytes (the schema's 64-bit form, a decimal text) and display text.

#include <QJsonObject>
#include <QString>

struct KioskInfoSize {
    qint64 value = 0;          // bytes
    QString displayValue;

    static KioskInfoSize fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const KioskInfoSize&) const = default;
};
