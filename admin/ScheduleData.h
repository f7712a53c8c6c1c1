#pragma once
// When a scheduled report runs: six cron-like text fields ("minute", "hour", "day",
// "day_of_week", "month", "year") in one map, "*" standing for a field that is not set. The
// texts are neither parsed nor checked here; the server interprets them. Plain value type,
// no lock; copies share the map until one changes.

#include <QMetaType>
#include <QString>
#include <QVariantMap>

class ScheduleData {
public:
    // Registers the type as "ScheduleData" with the meta-type system; an empty text gives "*".
    explicit ScheduleData(const QString& minute = QString(), const QString& hour = QString(),
                          const QString& day = QString(), const QString& dayOfWeek = QString(),
                          const QString& month = QString(), const QString& year = QString());

    // All six fields "*", then every entry of the map as it is (an empty text stays empty,
    // other keys are kept).
    static ScheduleData fromVariant(const QVariantMap& map);
    QVariantMap toVariant() const { return m_map; }

    // Setters store "*" for an empty text; getters give "*" for an absent key.
    QString minute() const;
    void setMinute(const QString& text);
    QString hour() const;
    void setHour(const QString& text);
    QString day() const;
    void setDay(const QString& text);
    QString dayOfWeek() const;
    void setDayOfWeek(const QString& text);
    QString month() const;
    void setMonth(const QString& text);
    QString year() const;
    void setYear(const QString& text);

    bool operator==(const ScheduleData& other) const { return m_map == other.m_map; }
    bool operator!=(const ScheduleData& other) const { return !(*this == other); }

private:
    QString field(const QString& key) const;
    void setField(const QString& key, const QString& text);

    QVariantMap m_map;
};

Q_DECLARE_METATYPE(ScheduleData)
