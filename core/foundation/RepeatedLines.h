#pragma once
// Keeps a line that can come again and again to a few: a flood of refused or unreadable
// frames, a peer that asks for what it may not have, a port that cannot be taken. The first
// time a line's key comes it is said in full; later times are only counted, and their sum is
// said at most once per interval ("[KioskServer] 26 more times in the last 60 s: <the line>",
// with the owner's tag), so a flood costs a few lines however long it lasts, and the log keeps
// the evidence of everything else.
//
// Time is the daemon's clock (unitTestCurrentTime), in seconds. Not thread-safe: each user
// keeps one in its own thread, or behind its own lock.

#include "core/foundation/Logger.h"

#include <QHash>
#include <QString>

class RepeatedLines {
public:
    static constexpr int kDefaultIntervalSeconds = 60;
    // Keys kept at most; past that every sum is said and the keys start again.
    static constexpr int kMaxKeys = 512;

    // The tag names the owner in the sums ("KioskServer").
    explicit RepeatedLines(QString tag, int intervalSeconds = kDefaultIntervalSeconds);
    // Says what is counted and not yet said.
    ~RepeatedLines();

    // Says text at level the first time key comes, and counts it otherwise. True when said.
    bool say(LogLevel level, const QString& key, const QString& text);
    // Says the sum of every key counted since it was last said whose interval is over, or of
    // every counted key with all; each counts from zero again.
    void sayDueSums(bool all = false);
    // Says every sum still counted, then forgets every key: each is said in full again.
    void clear();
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

    QString m_tag;
    int m_intervalSeconds;
    QHash<QString, Line> m_lines;
};
