#pragma once
// Keeps a line that can come again and again to a few: a flood of refused or unreadable portal
// frames, a portal that polls while its account is signed out, a port that cannot be taken,
// forged or refused bus messages, a bus subscription retried every minute.
// The first time a line's key comes it is said in full; later times are only counted, and
// their sum is said at most once per interval ("[KioskServer] 26 more times in the last 60 s:
// <the line>", the owner's name first), so a flood costs a few lines however long it lasts, and
// the log keeps the evidence of everything else.
//
// Time is the daemon's clock (unitTestCurrentTime), in seconds. Not thread-safe: each owner
// uses one from one thread, or under a lock of its own.

#include "core/foundation/Logger.h"

#include <QHash>
#include <QString>

class RepeatedLines {
public:
    static constexpr int kDefaultIntervalSeconds = 60;
    // Keys kept at most; past that every sum is said and the keys start again.
    static constexpr int kMaxKeys = 512;

    // `owner` opens every sum line ("KioskServer" gives "[KioskServer] ...").
    explicit RepeatedLines(int intervalSeconds = kDefaultIntervalSeconds,
                           const QString& owner = QStringLiteral("KioskServer"));
    // Says what is counted and not yet said.
    ~RepeatedLines();

    // Says text at level the first time key comes, and counts it otherwise. True when said.
    bool say(LogLevel level, const QString& key, const QString& text);
    // Says the sum of every key counted since it was last said whose interval is over, or of
    // every counted key with all; each counts from zero again.
    void sayDueSums(bool all = false);
    // Times key came since its line or sum was said.
    qint64 pending(const QString& key) const;
    int intervalSeconds() const { return m_intervalSeconds; }

private:
    struct Line {
        LogLevel level;
        QString text;
        qint64 count = 0; // since last said
        qint64 saidAt = 0; // seconds
    };
    void saySum(Line& line, qint64 now);

    int m_intervalSeconds;
    QString m_owner;
    QHash<QString, Line> m_lines;
};
