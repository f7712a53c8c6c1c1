#pragma once
// The one way the system starts another program (installers, package managers, profiles,
// shutdown, tar, a fileset's own scripts). Everything goes through ProcessLauncher::instance(),
// so a test can stand a fake in its place; while the unit-test flag is set the real launcher
// refuses every program the test has not allowed (allowInTests), so no test can run a real
// installer, shutdown or wipe by accident.
//
// Output is bytes, never text: standard output and standard error are captured separately and
// kept exactly as the program wrote them.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <functional>
#include <optional>

namespace HX {

// The steps of ending a program whose time ran out, when it is given a grace period.
enum class TimeoutStep {
    Terminating, // the time is up: it is asked to end (SIGTERM to its process group)
    Killing,     // the grace period passed and it still runs: SIGKILL
    NotExited,   // it did not exit within the wait after the kill either
};

struct ProcessRequest {
    QString program;                   // absolute path; a bare name is refused
    QStringList arguments;
    // Variables set for the program. With inheritEnvironment the program starts from this
    // process's environment with these added or replaced; without it, from these alone.
    QMap<QString, QString> environment;
    bool inheritEnvironment = true;
    QString workingDirectory;          // empty: this process's
    std::optional<uid_t> userId;       // run as this user (needs the right to switch)
    std::optional<gid_t> groupId;      // and group; the user's groups when only userId is set
    std::optional<QByteArray> standardInput; // written, then closed; unset: /dev/null
    // The whole process group is killed when it runs longer, or when the process-wide shutdown
    // flag is raised meanwhile; once it is up no program starts. 0 or less means the default: a
    // wait always ends.
    int timeoutMs = 60000;
    // With a grace period a program that runs past timeoutMs is asked to end first and killed
    // only when it still runs after terminateGraceMs; killWaitMs bounds the wait after the
    // kill. 0 kills at once. A shutdown always kills at once.
    int terminateGraceMs = 0;
    int killWaitMs = 5000;
    // Told each step of that ending as it happens, on the calling thread.
    std::function<void(TimeoutStep)> onTimeoutStep;
    // Detached: started and not waited for; it keeps the environment above and survives this
    // process (a new session, standard streams on /dev/null). The result carries only the
    // outcome and the pid.
    bool detached = false;
    // An open folder (O_PATH is enough) that holds the program: the child starts the entry
    // named by program's last component in it (execveat, a link there not followed) instead of
    // looking program's path up again, so it runs what the caller judged (ExecutableTrust.h).
    // It stays open across the start, since a script's interpreter reads the script through
    // it ("/dev/fd/N/name" is its $0). The caller keeps it open until run() returns.
    int programFolderFd = -1;

    // The common case: a program, its arguments and a time-out, everything else as above.
    static ProcessRequest command(const QString& program, const QStringList& arguments = {}, int timeoutMs = 60000)
    {
        ProcessRequest request;
        request.program = program;
        request.arguments = arguments;
        request.timeoutMs = timeoutMs;
        return request;
    }
};

struct ProcessResult {
    enum class Outcome {
        Exited,        // finished on its own: exitCode holds its code
        Signalled,     // ended by a signal it did not get from us: signal holds it
        TimedOut,      // ran past timeoutMs and was ended; exitCode or signal holds how it ended
                       // when it did
        Stopped,       // ended because the process-wide shutdown began, failed while it began
                       // (a child signalled with the daemon, as a service stop does), or not
                       // started since it had: not the program's failure
        FailedToStart, // no such program, not executable, a bad working folder or user
        Refused,       // not allowed while the unit-test flag is set
        Started,       // detached and running
    };
    Outcome outcome = Outcome::FailedToStart;
    int exitCode = -1;
    int signal = 0;
    qint64 pid = 0;
    QByteArray standardOutput;
    QByteArray standardError;
    QString errorText; // why it failed to start, was refused or timed out

    bool succeeded() const { return outcome == Outcome::Exited && exitCode == 0; }
    bool finished() const { return outcome == Outcome::Exited; }
    // Ran and ended within its time, on its own or by a signal, whatever its exit code.
    bool ended() const { return outcome == Outcome::Exited || outcome == Outcome::Signalled; }
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Blocks until the program ends, times out or (detached) has started. Safe from any
    // thread; needs no event loop.
    virtual ProcessResult run(const ProcessRequest& request) = 0;

    // The installed launcher: the real one unless a test installed another.
    static ProcessLauncher& instance();
    // Installs a replacement (a test's fake); nullptr puts the real one back. The caller
    // keeps ownership and removes it before destroying it.
    static void setInstance(ProcessLauncher* launcher);

    // While the unit-test flag is set the real launcher starts only programs allowed here
    // (exact absolute paths). clearAllowedInTests() drops every allowance.
    static void allowInTests(const QString& program);
    static void clearAllowedInTests();
};

// Shorthand for ProcessLauncher::instance().run(request).
ProcessResult runProcess(const ProcessRequest& request);

} // namespace HX
