#include "tests/support/TestProcessGuard.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <vector>

namespace hxtest {
namespace {

// Names the guarded folder in the environment; a process that finds it set is already guarded.
constexpr const char* kGuardedVariable = "HX_TEST_GUARDED";
constexpr const char* kPeerRecords = "/.running-peers";
// How long what is left gets to end on SIGTERM before SIGKILL, and how long a peer's own
// stop script may take.
constexpr long long kGraceMs = 3000;
constexpr long long kStopScriptMs = 30000;
// An exit code of the waiter when the guard gave no result (sysexits' EX_SOFTWARE).
constexpr int kNoResult = 70;

long long nowMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "test guard: %s\n", line);
}

void clearFlags(int fd, bool folder, const struct stat& st)
{
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0) {
        flags &= ~(FS_IMMUTABLE_FL | FS_APPEND_FL);
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    // Entries can only be listed and removed in a folder we may read, write and enter.
    if (folder && (st.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
}

bool removeAt(int parent, const std::string& name, const std::string& path, dev_t device)
{
    struct stat st{};
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) {
        if (S_ISREG(st.st_mode)) {
            const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd >= 0) {
                clearFlags(fd, false, st);
                ::close(fd);
            }
        }
        return ::unlinkat(parent, name.c_str(), 0) == 0 || errno == ENOENT;
    }
    // Something mounted inside is detached, never emptied: it may be a folder of the machine.
    if (st.st_dev != device) {
        ::umount2(path.c_str(), MNT_DETACH | UMOUNT_NOFOLLOW);
        return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
    }
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        clearFlags(fd, true, st);
        // Reopened after the mode change, which a listing opened before it would not see.
        const int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        if (DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr) {
            std::vector<std::string> names;
            while (const dirent* entry = ::readdir(dir)) {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.emplace_back(entry->d_name);
            }
            for (const std::string& child : names)
                removeAt(::dirfd(dir), child, path + '/' + child, device);
            ::closedir(dir);
        } else if (listing >= 0) {
            ::close(listing);
        }
    }
    return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

// The children of this process, from the process table (a zombie among them is reaped next).
std::vector<pid_t> childrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return children;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char text[512];
        const ssize_t got = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        if (got <= 0)
            continue;
        text[got] = '\0';
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const char* close = std::strrchr(text, ')');
        char state = 0;
        long ppid = 0;
        if (close && std::sscanf(close + 1, " %c %ld", &state, &ppid) == 2 && ppid == parent)
            children.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    return children;
}

std::string readFile(const std::string& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "re")) {
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

class Guard {
public:
    Guard(int life, std::string folder, int statusFd) : life_(life), folder_(std::move(folder)), statusFd_(statusFd) {}

    // Returns in the child that runs the tests; the guard itself ends in _exit.
    void run();

private:
    bool reap();
    void drainSignals(int timeoutMs);
    void runStopScripts();
    void endEverything();
    [[noreturn]] void finish();

    int life_; // reads end-of-file once the waiter is gone
    std::string folder_;
    int statusFd_;
    int signals_ = -1;
    sigset_t originalMask_{};
    struct sigaction originalActions_[4]{};
    pid_t tests_ = -1;
    bool haveStatus_ = false;
    int testsStatus_ = 0;
    bool waiterGone_ = false;
};

constexpr int kIgnored[4] = {SIGINT, SIGQUIT, SIGHUP, SIGPIPE};

void Guard::run()
{
    sigset_t handled;
    sigemptyset(&handled);
    sigaddset(&handled, SIGCHLD);
    sigaddset(&handled, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &handled, &originalMask_);
    signals_ = ::signalfd(-1, &handled, SFD_CLOEXEC | SFD_NONBLOCK);
    // Ctrl-C reaches the whole process group: the guard outlives it to clean up.
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    for (int i = 0; i < 4; ++i)
        ::sigaction(kIgnored[i], &ignore, &originalActions_[i]);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // A deep tree left by a test is removed with one descriptor per level.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        rlimit raised = files;
        raised.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &raised);
    }
    if (signals_ < 0)
        finish();

    const pid_t guard = ::getpid();
    tests_ = ::fork();
    if (tests_ == 0) {
        ::setrlimit(RLIMIT_NOFILE, &files);
        for (int i = 0; i < 4; ++i)
            ::sigaction(kIgnored[i], &originalActions_[i], nullptr);
        ::sigprocmask(SIG_SETMASK, &originalMask_, nullptr);
        ::close(signals_);
        ::close(statusFd_);
        ::close(life_);
        // Nothing runs on once the guard is gone.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != guard)
            ::raise(SIGKILL);
        return;
    }
    if (tests_ < 0) {
        say("cannot start the tests: %s", std::strerror(errno));
        haveStatus_ = true;
        testsStatus_ = kNoResult << 8;
        finish();
    }
    while (!haveStatus_ && !waiterGone_) {
        pollfd wait[2] = {{signals_, POLLIN, 0}, {life_, POLLIN, 0}};
        ::poll(wait, 2, -1);
        if (wait[1].revents != 0)
            waiterGone_ = true;
        drainSignals(0);
    }
    finish();
}

// Reaps every child that ended; false once no child is left at all.
bool Guard::reap()
{
    for (;;) {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid > 0) {
            if (pid == tests_ && !haveStatus_) {
                haveStatus_ = true;
                testsStatus_ = status;
            }
            continue;
        }
        if (pid == 0)
            return true;
        if (errno == EINTR)
            continue;
        return false;
    }
}

void Guard::drainSignals(int timeoutMs)
{
    if (timeoutMs > 0) {
        pollfd wait{signals_, POLLIN, 0};
        ::poll(&wait, 1, timeoutMs);
    }
    signalfd_siginfo info{};
    while (::read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGTERM && !haveStatus_) {
            haveStatus_ = true;
            testsStatus_ = SIGTERM;
        }
    }
    reap();
}

// Peers whose test ended before stopping them may hold more than processes (a network
// namespace, a link): their own script undoes what it made.
void Guard::runStopScripts()
{
    const std::string records = folder_ + kPeerRecords;
    DIR* dir = ::opendir(records.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        const std::string record = readFile(records + '/' + name);
        const size_t newline = record.find('\n');
        if (newline == std::string::npos)
            continue;
        const std::string script = record.substr(0, newline);
        const std::string stateDir = record.substr(newline + 1);
        const pid_t stopper = ::fork();
        if (stopper == 0) {
            for (int i = 0; i < 4; ++i)
                ::sigaction(kIgnored[i], &originalActions_[i], nullptr);
            ::sigprocmask(SIG_SETMASK, &originalMask_, nullptr);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::execl(script.c_str(), script.c_str(), "stop", stateDir.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (stopper < 0)
            continue;
        const long long end = nowMs() + kStopScriptMs;
        int status = 0;
        while (::waitpid(stopper, &status, WNOHANG) == 0) {
            if (nowMs() > end) {
                say("%s stop %s did not end; killed", script.c_str(), stateDir.c_str());
                ::kill(stopper, SIGKILL);
                ::waitpid(stopper, &status, 0);
                break;
            }
            ::usleep(20000);
        }
        ::unlink((records + '/' + name).c_str());
    }
}

void Guard::endEverything()
{
    const pid_t self = ::getpid();
    const long long graceEnd = nowMs() + kGraceMs;
    std::set<pid_t> asked;
    bool named = false;
    while (reap()) {
        const bool grace = nowMs() < graceEnd;
        for (const pid_t child : childrenOf(self)) {
            if (child == tests_ && !haveStatus_) {
                ::kill(child, SIGKILL);
            } else if (grace) {
                if (asked.insert(child).second) {
                    ::kill(child, SIGTERM);
                    ::kill(child, SIGCONT);
                }
            } else {
                if (!named) {
                    say("processes left by the tests did not end on SIGTERM; killing them");
                    named = true;
                }
                ::kill(child, SIGKILL);
            }
        }
        drainSignals(20);
    }
}

void Guard::finish()
{
    if (tests_ > 0 && !haveStatus_) {
        ::kill(tests_, SIGKILL);
        while (!haveStatus_ && reap())
            drainSignals(20);
    }
    runStopScripts();
    endEverything();
    const bool failed = !WIFEXITED(testsStatus_) || WEXITSTATUS(testsStatus_) != 0;
    if (failed && std::getenv("HX_KEEP_FAILED"))
        say("kept %s", folder_.c_str());
    else if (!removeTreeClearingFlags(folder_))
        say("could not remove %s", folder_.c_str());
    if (haveStatus_ && !waiterGone_) {
        const ssize_t written = ::write(statusFd_, &testsStatus_, sizeof testsStatus_);
        (void)written;
    }
    ::_exit(0);
}

// The process ctest started: hands the tests' status up once the guard has cleaned up.
[[noreturn]] void waitForGuard(int statusFd)
{
    int status = 0;
    size_t got = 0;
    while (got < sizeof status) {
        const ssize_t n = ::read(statusFd, reinterpret_cast<char*>(&status) + got, sizeof status - got);
        if (n > 0)
            got += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    if (got != sizeof status) {
        say("the guard ended without the tests' result");
        ::_exit(kNoResult);
    }
    if (WIFEXITED(status))
        ::_exit(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        // Ends the same way, so ctest reports the crash as such; the tests' own core is enough.
        const int signal = WTERMSIG(status);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        struct sigaction original{};
        original.sa_handler = SIG_DFL;
        ::sigaction(signal, &original, nullptr);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(signal);
        ::_exit(128 + signal);
    }
    ::_exit(kNoResult);
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

void guardTestProcess(int argc, char** argv)
{
    const char* setting = std::getenv("HX_TEST_GUARD");
    if ((setting && std::strcmp(setting, "off") == 0) || std::getenv(kGuardedVariable))
        return;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = withoutTrailingSlashes(tmp && *tmp ? tmp : "/tmp") + "/hxtest-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        say("cannot make a folder in %s (%s): the tests run unguarded", tmp ? tmp : "/tmp", std::strerror(errno));
        return;
    }
    // Shared like /tmp with a child a test runs as another user.
    ::chmod(folder.c_str(), 01777);
    const std::string home = folder + "/home";
    const std::string runtime = folder + "/runtime";
    ::mkdir(home.c_str(), 0755);
    ::mkdir(runtime.c_str(), 0700);
    ::setenv("TMPDIR", folder.c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv(kGuardedVariable, folder.c_str(), 1);
    // The machine's desktop session, buses and per-user folders are not the tests' to use.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                             "DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
        ::unsetenv(name);

    // The status goes up one pipe; the other is held by the waiter alone, so that the guard
    // reads its end-of-file when the waiter dies.
    int status[2];
    int life[2];
    if (::pipe2(status, O_CLOEXEC) != 0 || ::pipe2(life, O_CLOEXEC) != 0) {
        say("no pipe (%s): the tests run unguarded", std::strerror(errno));
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t launcher = ::fork();
    if (launcher < 0) {
        say("cannot start the guard (%s): the tests run unguarded", std::strerror(errno));
        for (const int fd : {status[0], status[1], life[0], life[1]})
            ::close(fd);
        return;
    }
    if (launcher > 0) {
        ::close(status[1]);
        ::close(life[0]);
        int ignored = 0;
        while (::waitpid(launcher, &ignored, 0) < 0 && errno == EINTR) {
        }
        waitForGuard(status[0]);
    }
    // ctest ends a test at its time-out by killing the test's whole process tree: the guard
    // leaves that tree (its parent exits at once) so that it lives on to clean up.
    if (::fork() != 0)
        ::_exit(0);
    ::close(status[0]);
    ::close(life[1]);
    Guard(life[0], folder, status[1]).run();
}

std::string guardedFolder()
{
    const char* folder = std::getenv(kGuardedVariable);
    return folder ? folder : std::string();
}

std::string recordRunningPeer(const std::string& script, const std::string& stateDir)
{
    const std::string folder = guardedFolder();
    if (folder.empty())
        return {};
    static std::atomic<int> counter{0};
    const std::string records = folder + kPeerRecords;
    ::mkdir(records.c_str(), 0755);
    const std::string record =
        records + "/peer-" + std::to_string(::getpid()) + '-' + std::to_string(counter.fetch_add(1));
    FILE* file = std::fopen(record.c_str(), "we");
    if (!file)
        return {};
    const std::string text = script + '\n' + stateDir;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) {
        ::unlink(record.c_str());
        return {};
    }
    return record;
}

void forgetRunningPeer(const std::string& record)
{
    if (!record.empty())
        ::unlink(record.c_str());
}

bool removeTreeClearingFlags(const std::string& path)
{
    const std::string clean = withoutTrailingSlashes(path);
    if (clean.empty() || clean == "/")
        return false;
    const size_t slash = clean.rfind('/');
    const std::string parentPath = slash == std::string::npos ? "." : (slash == 0 ? "/" : clean.substr(0, slash));
    const std::string name = slash == std::string::npos ? clean : clean.substr(slash + 1);
    const int parent = ::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return errno == ENOENT;
    struct stat st{};
    bool gone = true;
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        gone = removeAt(parent, name, clean, st.st_dev);
    else
        gone = errno == ENOENT;
    ::close(parent);
    return gone;
}

} // namespace hxtest
