#include "core/foundation/RepeatedLines.h"

#include "core/foundation/ProcessFlags.h"

#include <QtGlobal>

RepeatedLines::RepeatedLines(int intervalSeconds, const QString& owner)
    : m_intervalSeconds(qMax(intervalSeconds, 1))
    , m_owner(owner)
{ }

RepeatedLines::~RepeatedLines() { sayDueSums(true); }

bool RepeatedLines::say(LogLevel level, const QString& key, const QString& text)
{
    const qint64 now = unitTestCurrentTime();
    auto found = m_lines.find(key);
    if (found != m_lines.end()) {
        ++found->count;
        if (now - found->saidAt >= m_intervalSeconds)
            saySum(*found, now);
        return false;
    }
    if (m_lines.size() >= kMaxKeys) {
        sayDueSums(true);
        m_lines.clear();
    }
    m_lines.insert(key, Line{level, text, 0, now});
    HX_LOG(level, text);
    return true;
}

void RepeatedLines::saySum(Line& line, qint64 now)
{
    HX_LOG(line.level, "[%1] %2 more times in the last %3 s: %4", m_owner, line.count,
           qMax<qint64>(now - line.saidAt, 0), line.text);
    line.count = 0;
    line.saidAt = now;
}

void RepeatedLines::sayDueSums(bool all)
{
    const qint64 now = unitTestCurrentTime();
    for (Line& line : m_lines)
        if (line.count > 0 && (all || now - line.saidAt >= m_intervalSeconds))
            saySum(line, now);
}

qint64 RepeatedLines::pending(const QString& key) const
{
    const auto found = m_lines.constFind(key);
    return found == m_lines.constEnd() ? 0 : found->count;
}
