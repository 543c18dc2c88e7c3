// Time and memory to read the copy history, for the largest file the program writes and for a usual one.
//
//   copy_history_read [RUNS]   writes each history into a temporary folder, then starts itself RUNS times
//                              (default 7) as a child that reads it as the program does (CopyHistory::load);
//                              prints the file's size, the median, min and max time of a read (and the median
//                              processor time, which a busy machine does not inflate) and the child's peak
//                              resident memory.

#include "BenchSupport.h"
#include "sessions/CopyHistory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

using namespace tavo::sessions;

namespace {

using tavo::bench::monotonicMs;
using tavo::bench::peakRssKb;

// User and system processor time of this process [ms]: what the read costs on a machine that is not busy.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// `entries` copies of the characters `symbols` (each sent `count` times), one an hour, and a summary a month for
// every span the program keeps, each of the same characters.
HistoryData historyOf(const std::vector<Symbol>& symbols, int count, int entries)
{
    HistoryData data;
    HistoryEntry e;
    for (Symbol s : symbols)
        e.characters[s] = CharacterCounts{count, count - 2 * (count / 3), count / 3, count / 3};
    // The totals of a long copy; they are not checked against the characters'.
    e.totals = CopyTotals{1000, 800, 600, 200, 0, 200};
    for (int m = 0; m < kKeptSummaries; ++m) {
        HistorySummary s;
        s.fromMonth = s.toMonth = 2000 * 12 + m;
        s.copies = 30;
        s.totals = {e.totals.sent * 30LL, e.totals.copied * 30LL, e.totals.correct * 30LL, e.totals.missed * 30LL, 0,
                    e.totals.wrong * 30LL};
        for (const auto& [symbol, c] : e.characters)
            s.characters[symbol] = {c.sent * 30LL, c.correct * 30LL, c.missed * 30LL, c.wrong * 30LL};
        data.summaries.push_back(s);
    }
    const QDateTime start = QDateTime::fromString(QStringLiteral("2025-01-01T00:00:00.000+01:00"), Qt::ISODateWithMs);
    for (int i = 0; i < entries; ++i) {
        e.time = start.addSecs(3600LL * i);
        data.entries.push_back(e);
    }
    return data;
}

// As many one-character copies as the reader allows, as a version without summaries wrote them (or a hand):
// the most entries a file read can hold.
QByteArray mostCopies()
{
    QByteArray bytes = R"({"format":"zarelo copy history","version":1,"sessions":[)";
    const QDateTime start = QDateTime::fromString(QStringLiteral("2020-01-01T00:00:00.000+01:00"), Qt::ISODateWithMs);
    for (int i = 0;; ++i) {
        const QString copy = QStringLiteral(R"({"time":"%1","sent":1,"copied":1,"correct":1,"missed":0,"extra":0,)"
                                            R"("wrong":0,"characters":{"E":[1,1,0,0]}})")
                                 .arg(start.addSecs(60LL * i).toString(Qt::ISODateWithMs));
        const QByteArray one = (i > 0 ? "," : "") + copy.toUtf8();
        if (static_cast<std::size_t>(bytes.size() + one.size()) + 2 > kMaxHistoryBytes)
            break;
        bytes += one;
    }
    return bytes + "]}";
}

int readOnce(const char* path)
{
    const long before = peakRssKb();
    const double start = monotonicMs();
    const double startCpu = cpuMs();
    CopyHistory history(QString::fromLocal8Bit(path), [] { return QDateTime(); });
    const std::string notice = history.load();
    const double ms = monotonicMs() - start;
    std::printf("%.3f %.3f %ld %ld %zu\n", ms, cpuMs() - startCpu, before, peakRssKb(), history.entries().size());
    return notice.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--read")
        return readOnce(argv[2]);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    QTemporaryDir dir;
    std::vector<Symbol> every;
    for (int s = 0; s < 256; ++s)
        if (SymbolFromText(SymbolText(static_cast<Symbol>(s))) == static_cast<Symbol>(s))
            every.push_back(static_cast<Symbol>(s));
    const std::vector<Symbol> usual = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N',
                                       'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '0', '1',
                                       '2', '3', '4', '5', '6', '7', '8', '9', '.', ',', '?', '/', '='};
    struct Case {
        const char* name;
        HistoryData data;
        QByteArray bytes;  // else those the program writes for `data`
    } cases[] = {
        {"largest: every character, counts in billions", historyOf(every, 999'999'999, kKeptEntries), {}},
        {"large: every character, counts of a long copy", historyOf(every, 300, kKeptEntries), {}},
        {"usual: 41 characters, counts of a 5-minute copy", historyOf(usual, 20, kKeptEntries), {}},
        {"most copies: one-character copies up to the bound, as an older version wrote them", {}, mostCopies()},
    };
    for (Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("copy-history.json"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        const QByteArray bytes = c.bytes.isEmpty() ? CopyHistoryBytes(c.data) : c.bytes;
        file.write(bytes);
        file.close();
        std::vector<double> times;
        std::vector<double> cpuTimes;
        long peak = 0;
        std::size_t readEntries = 0;
        long base = 0;
        for (int r = 0; r < runs; ++r) {
            const std::string self = "/proc/self/exe";
            const QByteArray native = QFile::encodeName(path);
            std::vector<char*> args = {const_cast<char*>(self.c_str()), const_cast<char*>("--read"),
                                       const_cast<char*>(native.constData()), nullptr};
            int pipeFds[2];
            if (::pipe(pipeFds) != 0)
                return 1;
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
            pid_t pid = 0;
            if (posix_spawn(&pid, self.c_str(), &actions, nullptr, args.data(), environ) != 0)
                return 1;
            posix_spawn_file_actions_destroy(&actions);
            ::close(pipeFds[1]);
            char line[256] = {};
            const ssize_t got = ::read(pipeFds[0], line, sizeof line - 1);
            ::close(pipeFds[0]);
            int status = 0;
            ::waitpid(pid, &status, 0);
            double ms = 0;
            double cpu = 0;
            long before = 0;
            long after = 0;
            std::size_t entries = 0;
            if (got <= 0 || std::sscanf(line, "%lf %lf %ld %ld %zu", &ms, &cpu, &before, &after, &entries) != 5 ||
                status != 0) {
                std::fprintf(stderr, "the read failed\n");
                return 1;
            }
            times.push_back(ms);
            readEntries = entries;
            cpuTimes.push_back(cpu);
            peak = std::max(peak, after);
            base = before;
        }
        std::sort(times.begin(), times.end());
        std::sort(cpuTimes.begin(), cpuTimes.end());
        std::printf("%s\n  file %.2f MiB, %zu copies in full, %zu summaries\n  read: median %.1f ms (processor "
                    "%.1f ms), min %.1f, max %.1f over %d runs; peak memory %.1f MiB (%.1f MiB before reading)\n",
                    c.name, static_cast<double>(bytes.size()) / (1 << 20), readEntries, c.data.summaries.size(),
                    times[times.size() / 2], cpuTimes[cpuTimes.size() / 2], times.front(), times.back(), runs,
                    static_cast<double>(peak) / 1024, static_cast<double>(base) / 1024);
    }
    return 0;
}
