// Time to score a long copy against its text, as "--score" and the Copy Score window score it (the symbols of
// both, their alignment and the tallies), for texts of 100 KB, 1 MB and 2 MB.
//
//   copy_alignment_speed [RUNS]   for each size, a practice text of five-character groups and a copy that
//                                 follows it as a learner's does (a character in sixty copied wrong, one missed,
//                                 one too many; a group in two hundred left out or typed twice), then RUNS
//                                 scorings (default 5): prints the median, min and max time, the median processor
//                                 time, the matrix cells filled per sent symbol, the traceback held, the accuracy
//                                 and the process's peak resident memory so far.

#include "BenchSupport.h"
#include "sessions/CopyAlignment.h"
#include "sessions/CopyScore.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace tavo::sessions;

namespace {

struct Pair {
    std::string text;  // Windows-1252 codes, '\n' at line ends, as a run records them
    QString copy;
};

Pair followingCopy(std::size_t bytes, unsigned seed)
{
    std::mt19937 random(seed);
    const std::string letters = "ETANIMSORKDGUWHQ0123456789.,?/=";
    Pair pair;
    for (std::size_t g = 0; pair.text.size() < bytes; ++g) {
        std::string group;
        for (int c = 0; c < 5; ++c)
            group += letters[random() % letters.size()];
        pair.text += group + (g % 10 == 9 ? '\n' : ' ');
        const auto fate = random() % 200;
        if (fate == 0)
            continue;
        if (fate == 1)
            pair.copy += QString::fromLatin1(group.data(), static_cast<qsizetype>(group.size())) + u' ';
        for (char c : group) {
            switch (random() % 60) {
            case 0: break;
            case 1: pair.copy += QChar(letters[random() % letters.size()]); break;
            case 2: pair.copy += QString(QChar(c)) + QChar(letters[random() % letters.size()]); break;
            default: pair.copy += QChar(c);
            }
        }
        pair.copy += u' ';
    }
    return pair;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("%-8s %10s %10s %10s %10s %12s %12s %9s %10s\n", "text", "median s", "min s", "max s", "cpu s",
                "cells/sym", "traceback", "accuracy", "peak MB");
    for (const std::size_t bytes : {std::size_t{100'000}, std::size_t{1'000'000}, std::size_t{2'000'000}}) {
        const Pair pair = followingCopy(bytes, 1);
        std::vector<double> wall, cpu;
        double accuracy = 0.0;
        AlignmentWork work;
        for (int r = 0; r < runs; ++r) {
            const double cpu0 = tavo::bench::cpuSeconds();
            const double start = tavo::bench::monotonicMs();
            const auto score = ScoreCopy(pair.text, pair.copy);
            wall.push_back((tavo::bench::monotonicMs() - start) / 1e3);
            cpu.push_back(tavo::bench::cpuSeconds() - cpu0);
            work = LatestAlignmentWork();
            accuracy = score ? score->totals.accuracy() : -1.0;
        }
        const double symbols = static_cast<double>(SentSymbols(pair.text).size());
        std::printf("%-8s %10.3f %10.3f %10.3f %10.3f %12.1f %12zu %8.1f%% %10.1f\n",
                    (std::to_string(bytes / 1000) + " KB").c_str(), median(wall),
                    *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()),
                    median(cpu), static_cast<double>(work.cellsFilled) / symbols, work.tracebackCells, accuracy,
                    static_cast<double>(tavo::bench::peakRssKb()) / 1024.0);
    }
    return 0;
}
