#include "QtClient/settings/StartLines.h"

#include <QList>
#include <QPair>

#include <mutex>

namespace HX::StartLines {
namespace {

// A start says a handful; a process that never opens its log (a test) keeps no more than this.
constexpr int kMaxKept = 64;

struct Kept {
    std::mutex mutex;
    bool replayed = false;
    QList<QPair<LogLevel, QString>> lines;
};

Kept& kept()
{
    static Kept* lines = new Kept; // never destroyed: the writer's thread may say one at the end
    return *lines;
}

} // namespace

void say(LogLevel level, const QString& text)
{
    {
        Kept& k = kept();
        std::lock_guard<std::mutex> lock(k.mutex);
        if (!k.replayed && k.lines.size() < kMaxKept)
            k.lines.append({level, text});
    }
    HX_LOG(level, "%1", text);
}

void replay()
{
    QList<QPair<LogLevel, QString>> lines;
    {
        Kept& k = kept();
        std::lock_guard<std::mutex> lock(k.mutex);
        k.replayed = true;
        lines.swap(k.lines);
    }
    for (const auto& [level, text] : lines)
        HX_LOG(level, "%1", text);
}

} // namespace HX::StartLines
