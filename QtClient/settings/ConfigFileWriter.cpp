#include "QtClient/settings/ConfigFileWriter.h"

#include "QtClient/settings/HxSettings.h"
#include "QtClient/settings/StatusPasswordFile.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace HX {
namespace {

// How long a caller waits for its write: a slow disk keeps no thread of the daemon longer.
constexpr std::chrono::milliseconds kWriteWait{5000};
// How long a stopping daemon still waits for its write, well inside the stop's own bounds.
constexpr std::chrono::milliseconds kWaitOnceStopping{1000};
constexpr std::chrono::milliseconds kShutdownPoll{50};

// How long the process's end waits for writes still under way.
constexpr std::chrono::milliseconds kWaitAtExit{3000};

} // namespace

struct ConfigFileWriter::State {
    std::mutex mutex;
    std::condition_variable written;
    std::optional<Values> pending;
    bool writing = false;
    quint64 handed = 0; // values handed over so far
    quint64 done = 0; // the newest of them in the file (or failed)
    bool lastOutcome = true;
    QString path; // of the newest values handed over, for log lines
    bool registered = false; // with the writes the process's end waits for

    static void drain(const std::shared_ptr<State>& state)
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        while (state->pending) {
            Values values = std::move(*state->pending);
            state->pending.reset();
            const quint64 number = state->handed;
            lock.unlock();
            const bool outcome = writeOnce(values);
            lock.lock();
            state->done = number;
            state->lastOutcome = outcome;
            state->written.notify_all();
        }
        state->writing = false;
        state->written.notify_all();
    }
};

namespace {

// The writes under way when the process ends: its end waits for them within a bound, so that a
// stop right after a change keeps it, and a disk that does not answer keeps no stop for long.
class WritesAtExit {
public:
    static WritesAtExit& instance()
    {
        static WritesAtExit writes;
        return writes;
    }
    void add(const std::shared_ptr<ConfigFileWriter::State>& state)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_states.push_back(state);
    }
    ~WritesAtExit();

private:
    std::mutex m_mutex;
    std::vector<std::weak_ptr<ConfigFileWriter::State>> m_states;
};

} // namespace

ConfigFileWriter::ConfigFileWriter()
    : m_state(std::make_shared<State>())
{ }

ConfigFileWriter::~ConfigFileWriter() = default;

quint64 ConfigFileWriter::hand(Values values)
{
    const std::shared_ptr<State> state = m_state;
    quint64 number = 0;
    bool start = false;
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->path = values.path;
        state->pending = std::move(values);
        number = ++state->handed;
        start = !state->writing;
        state->writing = true;
        first = start && !state->registered;
        state->registered = state->registered || start;
    }
    if (first)
        WritesAtExit::instance().add(state);
    // Holds the state, not this object: it may outlive both the object and the daemon's stop.
    if (start)
        std::thread([state] { State::drain(state); }).detach();
    return number;
}

WritesAtExit::~WritesAtExit()
{
    const auto deadline = std::chrono::steady_clock::now() + kWaitAtExit;
    std::lock_guard<std::mutex> guard(m_mutex);
    for (const std::weak_ptr<ConfigFileWriter::State>& held : m_states) {
        const std::shared_ptr<ConfigFileWriter::State> state = held.lock();
        if (!state)
            continue;
        std::unique_lock<std::mutex> lock(state->mutex);
        const auto behind = [&] { return state->writing || state->pending.has_value(); };
        if (!behind())
            continue;
        const QString path = state->path;
        lock.unlock();
        LOG_INFO("[PrefManager] The configuration file %1 is still being written as the daemon ends: waiting up to "
                 "%2 s for it",
                 path, int(kWaitAtExit.count() / 1000));
        lock.lock();
        state->written.wait_until(lock, deadline, [&] { return !behind(); });
        if (behind()) {
            lock.unlock();
            LOG_WARN("[PrefManager] The daemon ends before the configuration file %1 could be written: the values "
                     "set since its last write are not kept",
                     path);
        }
    }
}

bool ConfigFileWriter::waitFor(quint64 number)
{
    const std::shared_ptr<State> state = m_state;
    std::unique_lock<std::mutex> lock(state->mutex);
    const QString path = state->path;
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline = Clock::now() + kWriteWait;
    bool stopping = false;
    while (state->done < number) {
        if (!stopping && isShutdownRequested()) {
            stopping = true;
            deadline = std::min(deadline, Clock::now() + kWaitOnceStopping);
        }
        if (Clock::now() >= deadline) {
            // The values are in force; the file gets them once the disk allows (a failure then is
            // logged by the write).
            lock.unlock();
            if (stopping)
                LOG_INFO("[PrefManager] The daemon is stopping while the configuration file %1 is still being "
                         "written; the write goes on",
                         path);
            else
                LOG_WARN("[PrefManager] The configuration file %1 has not been written within %2 s; the values are "
                         "in force and the write goes on",
                         path, int(kWriteWait.count() / 1000));
            return true;
        }
        state->written.wait_for(lock, kShutdownPoll);
    }
    return state->lastOutcome;
}

bool ConfigFileWriter::behind() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->writing || m_state->pending.has_value();
}

bool ConfigFileWriter::writeOnce(const Values& values)
{
    if (!values.ini)
        HxSettings::prepareFile(values.path, 0644);
    QString why;
    std::unique_ptr<HxSettings> settings = HxSettings::openChecked(values.path, values.ini, &why);
    if (!settings || !settings->isWritable()) {
        if (!why.isEmpty())
            LOG_FATAL("PrefManager: %1", why);
        LOG_FATAL("PrefManager: settings are not writable.");
        return false;
    }
    for (const auto& [key, value] : values.entries)
        settings->setValue(key, value);
    // Every account may read the configuration file (the portal does): the status password goes
    // to a file of the daemon's alone, and only once it is safe there does it leave this one.
    const QString passwordFile = StatusPasswordFile::pathFor(settings->fileName());
    QString passwordError;
    if (!StatusPasswordFile::write(passwordFile, values.statusPassword, &passwordError)) {
        LOG_FATAL("PrefManager: cannot keep the status password in %1: %2", passwordFile, passwordError);
        return false;
    }
    settings->remove(QStringLiteral("hxPassword"));
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        LOG_FATAL("PrefManager: settings are not writable.");
        return false;
    }
    return true;
}

} // namespace HX
