#include "core/foundation/ProcessLauncher.h"

#include "core/foundation/ProcessFlags.h"
#include "core/platform/InstalledSeam.h"

#include <QMutex>
#include <QProcessEnvironment>
#include <QSet>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HX {
namespace {

constinit InstalledSeam<ProcessLauncher> s_seam;

QMutex s_allowedMutex;
QSet<QString>& allowedPrograms()
{
    static QSet<QString> programs;
    return programs;
}

bool allowedInTests(const QString& program)
{
    QMutexLocker lock(&s_allowedMutex);
    return allowedPrograms().contains(program);
}

constexpr int kDefaultTimeoutMs = 60000;
// How often a wait looks at the shutdown flag.
constexpr int kPollSliceMs = 100;
// A stop of the whole service (systemd signals the daemon and its children together) may end
// the child before this process has seen its own signal: a child that dies of a stopping
// signal is held for this long against the shutdown flag before it counts as its own death.
constexpr int kStopSignalGraceMs = 1000;

// Where the child failed before exec, sent to the parent over a close-on-exec pipe.
enum ChildStage : int { StageRedirect = 1, StageFolder, StageGroups, StageGroup, StageUser, StageExec, StageFork };

struct ChildFailure {
    int stage = 0;
    int error = 0;
};

QString stageText(int stage)
{
    switch (stage) {
    case StageRedirect: return QStringLiteral("cannot redirect its standard streams");
    case StageFolder: return QStringLiteral("cannot enter the working folder");
    case StageGroups: return QStringLiteral("cannot set the supplementary groups");
    case StageGroup: return QStringLiteral("cannot switch group");
    case StageUser: return QStringLiteral("cannot switch user");
    case StageExec: return QStringLiteral("cannot execute the program");
    case StageFork: return QStringLiteral("cannot fork the detached child");
    default: return QStringLiteral("unknown failure");
    }
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Pipes whose ends are all close-on-exec; the child dup2()s what it needs onto 0-2.
bool makePipe(int fds[2])
{
    return ::pipe2(fds, O_CLOEXEC) == 0;
}

void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Everything the child needs, built before fork: after fork in a threaded program the child
// may only make async-signal-safe calls, so it allocates nothing.
struct ChildPlan {
    QByteArray program;
    std::vector<QByteArray> argumentBytes;
    std::vector<char*> argv;
    std::vector<QByteArray> environmentBytes;
    std::vector<char*> envp;
    QByteArray folder;
    bool switchUser = false;
    bool switchGroup = false;
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
    int stdinFd = -1;
    int stdoutFd = -1;
    int stderrFd = -1;
    int failureFd = -1;
    int programFolderFd = -1;
    QByteArray programName; // the program's last component, started from programFolderFd
};

bool planIdentity(const ProcessRequest& request, ChildPlan& plan, QString& error)
{
    if (request.userId) {
        std::vector<char> buffer(16384);
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int rc = ::getpwuid_r(*request.userId, &entry, buffer.data(), buffer.size(), &found);
        if (rc != 0 || found == nullptr) {
            error = QStringLiteral("no user with id %1").arg(*request.userId);
            return false;
        }
        plan.switchUser = true;
        plan.switchGroup = true;
        plan.uid = *request.userId;
        plan.gid = request.groupId.value_or(entry.pw_gid);
        // getgrouplist, not initgroups in the child: it reads files and allocates.
        int count = 64;
        std::vector<gid_t> groups(count);
        while (::getgrouplist(entry.pw_name, plan.gid, groups.data(), &count) < 0) {
            if (count <= int(groups.size()))
                count = int(groups.size()) * 2;
            groups.resize(count);
        }
        groups.resize(count);
        plan.groups = std::move(groups);
    } else if (request.groupId) {
        plan.switchGroup = true;
        plan.gid = *request.groupId;
        plan.groups = {plan.gid};
    }
    return true;
}

void planEnvironment(const ProcessRequest& request, ChildPlan& plan)
{
    QMap<QString, QString> variables;
    if (request.inheritEnvironment) {
        const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
        for (const QString& name : system.keys())
            variables.insert(name, system.value(name));
    }
    for (auto it = request.environment.cbegin(); it != request.environment.cend(); ++it)
        variables.insert(it.key(), it.value());
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        plan.environmentBytes.push_back(it.key().toLocal8Bit() + '=' + it.value().toLocal8Bit());
    for (QByteArray& entry : plan.environmentBytes)
        plan.envp.push_back(entry.data());
    plan.envp.push_back(nullptr);
}

[[noreturn]] void childFail(int fd, int stage)
{
    const ChildFailure failure{stage, errno};
    [[maybe_unused]] const ssize_t n = ::write(fd, &failure, sizeof failure);
    ::_exit(127);
}

// Runs in the child after fork: async-signal-safe calls only.
[[noreturn]] void execChild(const ChildPlan& plan)
{
    // Our signal mask and ignored signals would otherwise pass to the program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig)
        ::signal(sig, SIG_DFL);

    // The daemon creates with a mask of 0 and asks for exact modes; the programs and scripts it
    // starts get the usual one, so what they create is not writable by everyone.
    ::umask(022);
    if (::dup2(plan.stdinFd, 0) < 0 || ::dup2(plan.stdoutFd, 1) < 0 || ::dup2(plan.stderrFd, 2) < 0)
        childFail(plan.failureFd, StageRedirect);
    // Descriptors this process opened without close-on-exec must not leak into the program.
    ::syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */);
    if (!plan.folder.isEmpty() && ::chdir(plan.folder.constData()) != 0)
        childFail(plan.failureFd, StageFolder);
    if (plan.switchGroup) {
        if (::setgroups(plan.groups.size(), plan.groups.data()) != 0)
            childFail(plan.failureFd, StageGroups);
        if (::setgid(plan.gid) != 0)
            childFail(plan.failureFd, StageGroup);
    }
    if (plan.switchUser && ::setuid(plan.uid) != 0)
        childFail(plan.failureFd, StageUser);
    if (plan.programFolderFd >= 0) {
        // Open across the exec: the kernel hands a script's interpreter "/dev/fd/N/name".
        if (::fcntl(plan.programFolderFd, F_SETFD, 0) != 0)
            childFail(plan.failureFd, StageExec);
        ::syscall(SYS_execveat, plan.programFolderFd, plan.programName.constData(), plan.argv.data(), plan.envp.data(),
                  AT_SYMLINK_NOFOLLOW);
        childFail(plan.failureFd, StageExec);
    }
    ::execve(plan.program.constData(), plan.argv.data(), plan.envp.data());
    childFail(plan.failureFd, StageExec);
}

// Reads what the child reported before exec; false when it exec'd (the pipe closed empty).
bool readChildFailure(int fd, ChildFailure& failure)
{
    ssize_t n;
    do {
        n = ::read(fd, &failure, sizeof failure);
    } while (n < 0 && errno == EINTR);
    return n == ssize_t(sizeof failure);
}

pid_t waitChild(pid_t pid, int& status)
{
    pid_t rc;
    do {
        rc = ::waitpid(pid, &status, 0);
    } while (rc < 0 && errno == EINTR);
    return rc;
}

void killGroup(pid_t pid)
{
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL); // in case it had not joined its group yet
}

// Drains what fd holds without blocking; false once it reached end of file or failed.
bool drain(int fd, QByteArray& into)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && errno == EAGAIN;
    }
}

// Writes to a pipe whose reader may be gone: the EPIPE is an answer, SIGPIPE must not end us.
ssize_t writeNoSignal(int fd, const char* data, size_t size)
{
    sigset_t pipeOnly, old;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);
    ssize_t n = ::write(fd, data, size);
    const int error = errno;
    if (n < 0 && error == EPIPE && !wasPending) {
        const timespec zero{0, 0};
        ::sigtimedwait(&pipeOnly, nullptr, &zero);
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return n;
}

int openPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

class RealProcessLauncher final : public ProcessLauncher {
public:
    ProcessResult run(const ProcessRequest& request) override;

private:
    ProcessResult runWaited(const ProcessRequest& request, ChildPlan& plan);
    ProcessResult runDetached(const ProcessRequest& request, ChildPlan& plan);
};

ProcessResult failed(ProcessResult::Outcome outcome, const QString& text)
{
    ProcessResult result;
    result.outcome = outcome;
    result.errorText = text;
    return result;
}

ProcessResult RealProcessLauncher::run(const ProcessRequest& request)
{
    // A name found through the search path could be anyone's program.
    if (!request.program.startsWith(QLatin1Char('/')))
        return failed(ProcessResult::Outcome::FailedToStart,
                      QStringLiteral("%1 is not an absolute path").arg(request.program));
    if (isUnitTesting() && !allowedInTests(request.program))
        return failed(ProcessResult::Outcome::Refused,
                      QStringLiteral("%1 is not allowed to run in unit tests").arg(request.program));
    // Once the daemon is stopping nothing new starts: it would be killed at once, and what it
    // was for runs again at the next start.
    if (isShutdownRequested())
        return failed(ProcessResult::Outcome::Stopped,
                      QStringLiteral("%1 was not started: shutting down").arg(request.program));

    ChildPlan plan;
    QString error;
    if (!planIdentity(request, plan, error))
        return failed(ProcessResult::Outcome::FailedToStart, error);
    plan.program = request.program.toLocal8Bit();
    plan.argumentBytes.push_back(plan.program);
    for (const QString& argument : request.arguments)
        plan.argumentBytes.push_back(argument.toLocal8Bit());
    for (QByteArray& argument : plan.argumentBytes)
        plan.argv.push_back(argument.data());
    plan.argv.push_back(nullptr);
    planEnvironment(request, plan);
    plan.folder = request.workingDirectory.toLocal8Bit();
    if (request.programFolderFd >= 0) {
        plan.programFolderFd = request.programFolderFd;
        plan.programName = plan.program.mid(plan.program.lastIndexOf('/') + 1);
    }
    return request.detached ? runDetached(request, plan) : runWaited(request, plan);
}

enum class Pumped { Exited, Deadline, Shutdown, Lost };

std::chrono::steady_clock::time_point after(int ms)
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

bool isStoppingSignal(int signal)
{
    return signal == SIGTERM || signal == SIGINT || signal == SIGHUP || signal == SIGKILL;
}

// Whether a program that ended on its own ended because the daemon is stopping: it failed (a
// non-zero code, a signal) while the shutdown flag is up. A death by a stopping signal, or the
// code a shell gives for one, waits a moment for the flag, since the signal to the daemon may
// be handled a little after the one to its child.
bool endedByTheStop(int status)
{
    const bool signalled = WIFSIGNALED(status);
    const int code = signalled ? 0 : WEXITSTATUS(status);
    if (!signalled && code == 0)
        return false;
    if (isShutdownRequested())
        return true;
    const bool stoppingSignal =
        signalled ? isStoppingSignal(WTERMSIG(status)) : code > 128 && isStoppingSignal(code - 128);
    if (!stoppingSignal)
        return false;
    return !sleepUnlessShutdown(std::chrono::milliseconds(kStopSignalGraceMs));
}

// The pipes, the child and what it gave back, for one run that waits for its program.
class WaitedRun {
public:
    explicit WaitedRun(const ProcessRequest& request) : m_request(request) {}

    bool openPipes();
    bool forkChild(ChildPlan& plan);
    bool childExeced();
    void prepareStreams();
    Pumped pumpUntilExitOrDeadline(std::chrono::steady_clock::time_point deadline);
    bool endAfterDeadline(Pumped pumped);
    void collectOutput();
    ProcessResult resultFromStatus(Pumped pumped, bool reaped, int timeoutMs);
    const ProcessResult& result() const { return m_result; }

private:
    void closeAll();
    void writeInput();
    bool terminateThenKill();
    void step(TimeoutStep s) const;

    const ProcessRequest& m_request;
    int m_in[2] = {-1, -1}, m_out[2] = {-1, -1}, m_err[2] = {-1, -1}, m_report[2] = {-1, -1};
    int m_pidFd = -1;
    pid_t m_pid = -1;
    int m_status = 0;
    QByteArray m_input;
    qsizetype m_inputWritten = 0;
    ProcessResult m_result;
};

void WaitedRun::closeAll()
{
    for (int* fd : {&m_in[0], &m_in[1], &m_out[0], &m_out[1], &m_err[0], &m_err[1], &m_report[0], &m_report[1]})
        closeFd(*fd);
}

bool WaitedRun::openPipes()
{
    bool piped = makePipe(m_out) && makePipe(m_err) && makePipe(m_report);
    if (piped) {
        if (m_request.standardInput)
            piped = makePipe(m_in);
        else
            piped = (m_in[0] = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;
    }
    if (!piped) {
        const int error = errno;
        closeAll();
        m_result = failed(ProcessResult::Outcome::FailedToStart, QStringLiteral("cannot make pipes: %1").arg(errnoText(error)));
    }
    return piped;
}

bool WaitedRun::forkChild(ChildPlan& plan)
{
    plan.stdinFd = m_in[0];
    plan.stdoutFd = m_out[1];
    plan.stderrFd = m_err[1];
    plan.failureFd = m_report[1];

    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        closeAll();
        m_result = failed(ProcessResult::Outcome::FailedToStart, QStringLiteral("cannot fork: %1").arg(errnoText(error)));
        return false;
    }
    if (pid == 0) {
        // A group of its own lets a time-out kill everything the program started.
        ::setpgid(0, 0);
        execChild(plan);
    }
    ::setpgid(pid, pid); // either side may get there first
    closeFd(m_in[0]);
    closeFd(m_out[1]);
    closeFd(m_err[1]);
    closeFd(m_report[1]);
    m_pid = pid;
    m_result.pid = pid;
    return true;
}

bool WaitedRun::childExeced()
{
    ChildFailure failure;
    const bool childFailed = readChildFailure(m_report[0], failure);
    closeFd(m_report[0]);
    if (!childFailed)
        return true;
    int status = 0;
    waitChild(m_pid, status);
    closeAll();
    m_result.outcome = ProcessResult::Outcome::FailedToStart;
    m_result.errorText = QStringLiteral("%1 %2: %3").arg(m_request.program, stageText(failure.stage), errnoText(failure.error));
    return false;
}

void WaitedRun::prepareStreams()
{
    m_input = m_request.standardInput.value_or(QByteArray());
    if (m_in[1] >= 0) {
        setNonBlocking(m_in[1]);
        if (m_input.isEmpty())
            closeFd(m_in[1]);
    }
    setNonBlocking(m_out[0]);
    setNonBlocking(m_err[0]);
    m_pidFd = openPidFd(m_pid);
}

void WaitedRun::writeInput()
{
    const ssize_t n = writeNoSignal(m_in[1], m_input.constData() + m_inputWritten, size_t(m_input.size() - m_inputWritten));
    if (n > 0)
        m_inputWritten += n;
    // A reader that went away ends the input, like a closed write channel.
    if ((n < 0 && errno != EAGAIN && errno != EINTR) || m_inputWritten >= m_input.size())
        closeFd(m_in[1]);
}

// Moves input and output until the program exits or the deadline passes.
Pumped WaitedRun::pumpUntilExitOrDeadline(std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        if (isShutdownRequested())
            return Pumped::Shutdown;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return Pumped::Deadline;
        pollfd fds[4];
        int count = 0;
        int outIndex = -1, errIndex = -1, inIndex = -1, pidIndex = -1;
        if (m_out[0] >= 0) {
            outIndex = count;
            fds[count++] = {m_out[0], POLLIN, 0};
        }
        if (m_err[0] >= 0) {
            errIndex = count;
            fds[count++] = {m_err[0], POLLIN, 0};
        }
        if (m_in[1] >= 0) {
            inIndex = count;
            fds[count++] = {m_in[1], POLLOUT, 0};
        }
        if (m_pidFd >= 0) {
            pidIndex = count;
            fds[count++] = {m_pidFd, POLLIN, 0};
        }
        // Without a pid descriptor the exit is only seen by polling waitpid below.
        const int slice = int(std::min<qint64>(left.count(), m_pidFd >= 0 ? kPollSliceMs : 20));
        const int ready = ::poll(fds, nfds_t(count), slice);
        if (ready < 0 && errno != EINTR)
            return Pumped::Lost;
        if (outIndex >= 0 && fds[outIndex].revents != 0 && !drain(m_out[0], m_result.standardOutput))
            closeFd(m_out[0]);
        if (errIndex >= 0 && fds[errIndex].revents != 0 && !drain(m_err[0], m_result.standardError))
            closeFd(m_err[0]);
        if (inIndex >= 0 && fds[inIndex].revents != 0)
            writeInput();
        if (pidIndex < 0 || fds[pidIndex].revents != 0) {
            pid_t rc;
            do {
                rc = ::waitpid(m_pid, &m_status, WNOHANG);
            } while (rc < 0 && errno == EINTR);
            if (rc == m_pid)
                return Pumped::Exited;
            if (rc < 0)
                return Pumped::Lost; // reaped by someone else: nothing left to wait for
        }
    }
}

void WaitedRun::step(TimeoutStep s) const
{
    if (m_request.onTimeoutStep)
        m_request.onTimeoutStep(s);
}

// Asked to end first, so it can leave its work in a known state; true once reaped.
bool WaitedRun::terminateThenKill()
{
    step(TimeoutStep::Terminating);
    ::kill(-m_pid, SIGTERM);
    ::kill(m_pid, SIGTERM);
    Pumped pumped = pumpUntilExitOrDeadline(after(m_request.terminateGraceMs));
    bool reaped = pumped == Pumped::Exited;
    if (!reaped && pumped != Pumped::Lost) {
        step(TimeoutStep::Killing);
        killGroup(m_pid);
        pumped = pumpUntilExitOrDeadline(after(std::max(m_request.killWaitMs, 1)));
        reaped = pumped == Pumped::Exited;
        if (!reaped && pumped == Pumped::Deadline)
            step(TimeoutStep::NotExited);
        if (pumped == Pumped::Shutdown) {
            // Killed already: it goes at once, and shutting down waits for nothing else.
            waitChild(m_pid, m_status);
            reaped = true;
        }
    }
    if (reaped)
        ::kill(-m_pid, SIGKILL); // what it started and left behind
    return reaped;
}

// Ends a program the first wait did not see exit; true once it is reaped.
bool WaitedRun::endAfterDeadline(Pumped pumped)
{
    if (pumped == Pumped::Exited)
        return true;
    if (pumped == Pumped::Deadline && m_request.terminateGraceMs > 0)
        return terminateThenKill();
    if (pumped == Pumped::Deadline || pumped == Pumped::Shutdown) {
        killGroup(m_pid);
        waitChild(m_pid, m_status);
        return true;
    }
    return false;
}

// What the program wrote before it ended; children that keep the pipes open are not waited for.
void WaitedRun::collectOutput()
{
    if (m_out[0] >= 0)
        drain(m_out[0], m_result.standardOutput);
    if (m_err[0] >= 0)
        drain(m_err[0], m_result.standardError);
    closeFd(m_pidFd);
    closeAll();
}

ProcessResult WaitedRun::resultFromStatus(Pumped pumped, bool reaped, int timeoutMs)
{
    const bool shutdown = pumped == Pumped::Shutdown;
    const bool stopped = pumped == Pumped::Deadline || shutdown;
    if (stopped) {
        m_result.outcome = shutdown ? ProcessResult::Outcome::Stopped : ProcessResult::Outcome::TimedOut;
        if (reaped && WIFEXITED(m_status))
            m_result.exitCode = WEXITSTATUS(m_status);
        else if (reaped && WIFSIGNALED(m_status))
            m_result.signal = WTERMSIG(m_status);
        m_result.errorText = shutdown ? QStringLiteral("%1 was stopped: shutting down").arg(m_request.program)
                                      : QStringLiteral("%1 ran longer than %2 ms and was killed").arg(m_request.program).arg(timeoutMs);
    } else if (pumped != Pumped::Exited) {
        killGroup(m_pid);
        waitChild(m_pid, m_status);
        m_result.outcome = ProcessResult::Outcome::FailedToStart;
        m_result.errorText = QStringLiteral("cannot wait for %1: %2").arg(m_request.program, errnoText(errno));
    } else if (endedByTheStop(m_status)) {
        m_result.outcome = ProcessResult::Outcome::Stopped;
        if (WIFSIGNALED(m_status))
            m_result.signal = WTERMSIG(m_status);
        else
            m_result.exitCode = WEXITSTATUS(m_status);
        m_result.errorText = QStringLiteral("%1 ended as the daemon was stopping").arg(m_request.program);
    } else if (WIFSIGNALED(m_status)) {
        m_result.outcome = ProcessResult::Outcome::Signalled;
        m_result.signal = WTERMSIG(m_status);
    } else {
        m_result.outcome = ProcessResult::Outcome::Exited;
        m_result.exitCode = WEXITSTATUS(m_status);
    }
    return m_result;
}

ProcessResult RealProcessLauncher::runWaited(const ProcessRequest& request, ChildPlan& plan)
{
    WaitedRun run(request);
    if (!run.openPipes() || !run.forkChild(plan) || !run.childExeced())
        return run.result();
    run.prepareStreams();
    const int timeoutMs = request.timeoutMs > 0 ? request.timeoutMs : kDefaultTimeoutMs;
    const Pumped pumped = run.pumpUntilExitOrDeadline(after(timeoutMs));
    const bool reaped = run.endAfterDeadline(pumped);
    run.collectOutput();
    return run.resultFromStatus(pumped, reaped, timeoutMs);
}

ProcessResult RealProcessLauncher::runDetached(const ProcessRequest& request, ChildPlan& plan)
{
    int report[2] = {-1, -1}, pidPipe[2] = {-1, -1};
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0 || !makePipe(report) || !makePipe(pidPipe)) {
        const int error = errno;
        for (int fd : {null, report[0], report[1], pidPipe[0], pidPipe[1]})
            if (fd >= 0)
                ::close(fd);
        return failed(ProcessResult::Outcome::FailedToStart, QStringLiteral("cannot make pipes: %1").arg(errnoText(error)));
    }
    plan.stdinFd = plan.stdoutFd = plan.stderrFd = null;
    plan.failureFd = report[1];

    const pid_t middle = ::fork();
    if (middle == 0) {
        // The middle child leaves our session and exits at once, so the program is nobody's
        // child here and outlives this process.
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0)
            childFail(report[1], StageFork);
        if (grandchild == 0)
            execChild(plan);
        [[maybe_unused]] const ssize_t n = ::write(pidPipe[1], &grandchild, sizeof grandchild);
        ::_exit(0);
    }
    const int forkError = errno;
    ::close(null);
    ::close(report[1]);
    ::close(pidPipe[1]);
    if (middle < 0) {
        ::close(report[0]);
        ::close(pidPipe[0]);
        return failed(ProcessResult::Outcome::FailedToStart, QStringLiteral("cannot fork: %1").arg(errnoText(forkError)));
    }
    int status = 0;
    waitChild(middle, status);
    pid_t grandchild = 0;
    ssize_t n;
    do {
        n = ::read(pidPipe[0], &grandchild, sizeof grandchild);
    } while (n < 0 && errno == EINTR);
    ::close(pidPipe[0]);
    ChildFailure failure;
    const bool childFailed = readChildFailure(report[0], failure);
    ::close(report[0]);

    ProcessResult result;
    if (childFailed) {
        result.outcome = ProcessResult::Outcome::FailedToStart;
        result.errorText = QStringLiteral("%1 %2: %3").arg(request.program, stageText(failure.stage), errnoText(failure.error));
        return result;
    }
    result.outcome = ProcessResult::Outcome::Started;
    result.pid = n == ssize_t(sizeof grandchild) ? grandchild : 0;
    return result;
}

} // namespace

ProcessLauncher& ProcessLauncher::instance()
{
    return s_seam.get([]() -> ProcessLauncher& {
        static RealProcessLauncher real;
        return real;
    });
}

void ProcessLauncher::setInstance(ProcessLauncher* launcher)
{
    s_seam.install(launcher);
}

void ProcessLauncher::allowInTests(const QString& program)
{
    QMutexLocker lock(&s_allowedMutex);
    allowedPrograms().insert(program);
}

void ProcessLauncher::clearAllowedInTests()
{
    QMutexLocker lock(&s_allowedMutex);
    allowedPrograms().clear();
}

ProcessResult runProcess(const ProcessRequest& request)
{
    return ProcessLauncher::instance().run(request);
}

} // namespace HX
