#pragma once
// Writes the configuration file from a copy of the values, on a thread of its own, so that a
// slow or frozen disk delays only the write. One write runs at a time: values handed over while
// it runs are written next, and only the newest values handed over are, so a later write never
// loses to an earlier one. The caller waits for its values to be written, without holding
// anything another thread needs and within a bound that a stop of the daemon shortens: the write
// goes on by itself (a thread stuck in a frozen disk then holds nothing of the daemon's). Once a
// write has outlasted one caller's bound, later callers do not wait on it at all. The process's
// end waits for writes under way within a bound; values that still could not be written are kept
// in a copy elsewhere (Values::keepPath), which the next start reads and writes to the file; so
// are values a write could not put in the file (a full volume) before their caller hears the
// outcome. A kept copy names the file as it was (keptAgainstKey): it applies only to that file.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <memory>

namespace HX {

class ConfigFileWriter {
public:
    struct Values {
        QString path; // the settings file
        bool ini = false; // an ini file (keys qualified), else a property list
        QList<QPair<QString, QVariant>> entries; // in the order they are set
        QString statusPassword; // kept in the password's own file beside it
        // Where the values go when the process ends before the file could take them (a property
        // list, on another volume); removed once the file has them. None: not kept.
        QString keepPath;
    };

    ConfigFileWriter();
    ~ConfigFileWriter();
    ConfigFileWriter(const ConfigFileWriter&) = delete;
    ConfigFileWriter& operator=(const ConfigFileWriter&) = delete;

    // Hands the newest values over (call it where the values were copied, under the
    // configuration's lock, so that they are handed over in the order they were taken) and
    // returns their number for waitFor().
    quint64 hand(Values values);
    // Waits until the values of that number (or newer ones) are in the file: the outcome of
    // that write. The wait is bounded (five seconds; once the daemon is stopping, one more
    // second; none while an earlier write is already stuck past its bound): past it, true,
    // since the values are in force and the write goes on.
    bool waitFor(quint64 number);
    // Values were handed over that are not in the file yet: the file is older than memory.
    bool behind() const;

    // The key of a kept copy that names the configuration file it was kept against, and that
    // file's identity now (the SHA-256 of its bytes in hex, "none" when there is no file, "" when
    // it cannot be read): the copy applies only while the file is still the same.
    static const QString keptAgainstKey;
    static QString fileIdentity(const QString& path);

    // Writes values at once on the calling thread (the file and the password's file).
    static bool writeOnce(const Values& values);

    // Why the last write failed, as it was said ("" after one that succeeded): a write before the
    // log was opened is said again once it is.
    static QString lastFailure();

    // Removes the settings library's lock file beside path when it names no live owner (left by
    // a write cut off by a kill or a frozen disk): it would hold every later write until it
    // counts as stale. The time that write began is remembered for removeLeftCopies. True when
    // one was removed.
    static bool removeDeadLock(const QString& path);

    // Removes what a write of path cut off by a kill left beside it: only when a dead lock of
    // that write was found (now or by an earlier write of this process), and only files of the
    // settings library's and the crash-safe write's copy names (of the file and of the password's
    // file) made since that write began; anything older, of another name or of another owner is
    // someone's and stays. Call it once no write of the file can be under way (at the start, with
    // the pid file held). Returns how many went.
    static int removeLeftCopies(const QString& path);

    // Tests: replaces the write of writeOnce's callers on the writer's thread (nullptr: the real one).
    using WriteForTests = bool (*)(const Values& values);
    static void setWriteForTests(WriteForTests write);
    // Tests: what the process's end does for writes under way, now (keeps what it cannot write).
    static void endForTests();

    struct State;

private:
    std::shared_ptr<State> m_state; // shared with the thread that writes
};

} // namespace HX
