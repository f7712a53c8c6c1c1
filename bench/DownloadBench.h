#pragma once
// Shared by the download benchmarks: every download, ours and the reference tool's, runs as its
// own child process, so that each is measured the same way: the transfer time the process
// reports itself (start-up excluded), and its peak resident memory as /usr/bin/time reports it.
// (wait4's ru_maxrss of a child spawned straight from here would carry this process's own peak:
// Linux hands the peak of the address space an exec replaces on to the new program.) Cases are run in interleaved rounds so that the load of a
// shared machine hits all of them alike; the table gives min/median/max over the rounds.

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace bench {

struct ChildRun {
    bool ok = false;
    double seconds = 0; // as the child reported it, or wall time when it reports nothing
    long peakKib = 0;   // the child's peak resident memory
    QByteArray out;
};

inline double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the program with standard output captured and standard input from `input` (empty: none).
// A child that prints a line "seconds=<s>" reports its own transfer time.
inline ChildRun runChild(const QStringList& args, const QByteArray& input = QByteArray())
{
    ChildRun result;
    char peakFile[] = "/tmp/hx-bench-peak-XXXXXX";
    const int peakFd = mkstemp(peakFile);
    if (peakFd < 0)
        return result;
    close(peakFd);
    std::vector<std::string> storage{"/usr/bin/time", "-f", "%M", "-o", peakFile};
    for (const QString& arg : args)
        storage.push_back(arg.toStdString());
    std::vector<char*> argv;
    for (std::string& arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int outPipe[2];
    int inPipe[2];
    if (pipe(outPipe) != 0 || pipe(inPipe) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, inPipe[1]);
    const double started = monotonicSeconds();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(inPipe[0]);
    if (spawned != 0) {
        close(outPipe[0]);
        close(inPipe[1]);
        return result;
    }
    if (!input.isEmpty() && write(inPipe[1], input.constData(), size_t(input.size())) != input.size())
        std::fprintf(stderr, "short write to %s\n", argv[0]);
    close(inPipe[1]);
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(outPipe[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        // Output beyond the first lines is the downloaded data of a tool without a sink option.
        if (result.out.size() < 65536)
            result.out.append(buffer, int(std::min<ssize_t>(n, 65536 - result.out.size())));
    }
    close(outPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const double wall = monotonicSeconds() - started;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    QFile peak(QString::fromLocal8Bit(peakFile));
    if (peak.open(QIODevice::ReadOnly))
        result.peakKib = peak.readAll().trimmed().split('\n').last().toLong();
    peak.remove();
    result.seconds = wall;
    for (const QByteArray& line : result.out.split('\n'))
        if (line.startsWith("seconds="))
            result.seconds = line.mid(8).toDouble();
    return result;
}

// A file of random bytes, written in 1 MiB blocks.
inline bool writeRandomFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < size; written += block.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        if (file.write(block.constData(), std::min<qint64>(block.size(), size - written)) <= 0)
            return false;
    }
    return true;
}

struct Sample {
    double mibPerSecond;
    double peakMib;
};

struct Summary {
    double min = 0, median = 0, max = 0;
};

inline Summary summarise(std::vector<double> values)
{
    Summary s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.min = values.front();
    s.max = values.back();
    const size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return s;
}

// Rows keyed by (group, client); a group is one server, size and sink, and its reference row
// is the client named `reference`.
class Table {
public:
    void add(const std::string& group, const std::string& client, const Sample& sample)
    {
        if (std::find(groups_.begin(), groups_.end(), group) == groups_.end())
            groups_.push_back(group);
        auto& rows = order_[group];
        if (std::find(rows.begin(), rows.end(), client) == rows.end())
            rows.push_back(client);
        samples_[group][client].push_back(sample);
    }

    void failed(const std::string& group, const std::string& client) { ++failures_[group + " / " + client]; }

    void print(const std::string& reference) const
    {
        std::printf("\n%-34s %-15s %5s  %-23s %-19s %-19s\n", "case", "client", "runs", "MiB/s min/med/max",
                    "ratio to " , "peak RSS MiB");
        std::printf("%-34s %-15s %5s  %-23s %-19s %-19s\n", "", "", "", "", (reference + " min/med/max").c_str(),
                    "min/med/max");
        for (const std::string& group : groups_) {
            const auto& byClient = samples_.at(group);
            const auto ref = byClient.find(reference);
            for (const std::string& client : order_.at(group)) {
                const auto& runs = byClient.at(client);
                std::vector<double> rate, peak, ratio;
                for (size_t i = 0; i < runs.size(); ++i) {
                    rate.push_back(runs[i].mibPerSecond);
                    peak.push_back(runs[i].peakMib);
                    // Each run against the reference of the same round.
                    if (ref != byClient.end() && i < ref->second.size())
                        ratio.push_back(runs[i].mibPerSecond / ref->second[i].mibPerSecond);
                }
                const Summary r = summarise(rate), p = summarise(peak), q = summarise(ratio);
                std::printf("%-34s %-15s %5zu  %6.0f %6.0f %6.0f    %5.2f %5.2f %5.2f   %5.1f %5.1f %5.1f\n",
                            group.c_str(), client.c_str(), runs.size(), r.min, r.median, r.max, q.min, q.median,
                            q.max, p.min, p.median, p.max);
            }
        }
        for (const auto& [name, count] : failures_)
            std::printf("FAILED %d run(s): %s\n", count, name.c_str());
        std::fflush(stdout);
    }

private:
    std::vector<std::string> groups_;
    std::map<std::string, std::vector<std::string>> order_;
    std::map<std::string, std::map<std::string, std::vector<Sample>>> samples_;
    std::map<std::string, int> failures_;
};

// Rounds from HX_BENCH_ROUNDS (default 3).
inline int rounds()
{
    const char* value = std::getenv("HX_BENCH_ROUNDS");
    const int n = value ? std::atoi(value) : 0;
    return n > 0 ? n : 3;
}

} // namespace bench
