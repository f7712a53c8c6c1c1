#include "core/foundation/TimespanField.h"

#include <QObject>
#include <QStringList>

TimespanField::~TimespanField() = default;

QString TimespanField::toString() const
{
    static const QString days = QObject::tr("days");
    static const QString hours = QObject::tr("hours");
    static const QString minutes = QObject::tr("minutes");
    static const QString seconds = QObject::tr("seconds");

    if (m_seconds < 60)
        return QString::number(m_seconds) + QLatin1Char(' ') + seconds;

    struct Step {
        quint64 length;
        const QString& word;
    };
    const Step steps[] = {{86400, days}, {3600, hours}, {60, minutes}};
    QStringList parts;
    quint64 rest = m_seconds;
    for (const Step& step : steps) {
        if (rest >= step.length) {
            parts.append(QString::number(rest / step.length) + QLatin1Char(' ') + step.word);
            rest %= step.length;
        }
    }
    return parts.join(QLatin1Char(' '));
}
