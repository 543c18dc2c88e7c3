#pragma once

// Helpers shared by the benchmarks: a mixed practice text keyed through the real engine, and the process's
// processor time and wake-ups.

#include "engine/CharacterSender.h"
#include "records/CodeAttributes.h"
#include "engine/CodeEngine.h"
#include "platform/time/Clock.h"
#include "records/CharacterSelection.h"
#include "records/RunState.h"

#include <sys/resource.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace tavo::bench {

// [ms] on the monotonic clock, for spans measured from outside a process.
inline double monotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The process's peak resident set [kB], from its own status (ru_maxrss would keep the parent's through exec);
// 0 when it cannot be read.
inline long peakRssKb()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
            break;
    std::fclose(status);
    return kb;
}

// Letters, figures, punctuation and word spaces, as a lesson mixes them.
inline constexpr std::string_view kMixedText =
    "CQ CQ DE TAVO 5NN 73, QTH BERLIN? 0123456789 THE QUICK BROWN FOX JUMPS OVER THE LAZY "
    "DOG. (A/B) = 'OK' + \"FB\" ; 1:2 - ";

// Keys kMixedText over and over at 20 wpm with the engine's own senders until `seconds` of program time have
// passed, a character gap after every character but a space.
inline void keyText(platform::Clock& clock, platform::EventPump& pump, platform::ToneOutput& tone, double seconds,
                    std::uint16_t frequency = 600)
{
    records::CodeAttributes live;
    bool edited = false;
    records::Update_Code_Attributes(20, 20, live, edited);
    live.FreqOfTone = static_cast<std::int16_t>(frequency);
    records::RunState run;
    records::CharacterSelection selection;
    engine::CodeEngine codeEngine(clock, pump, tone, live);
    engine::CharacterSender sender(codeEngine, run, selection);
    const double start = clock.now();
    for (std::size_t i = 0; clock.now() - start < seconds; i = (i + 1) % kMixedText.size()) {
        const auto c = static_cast<std::uint8_t>(kMixedText[i]);
        sender.SendStandardCharacter(c);
        if (c != ' ')
            codeEngine.CharacterGap();
    }
}

// User and system processor time of this process [s].
inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// How often the threads of this process, all together, have gone to sleep and been woken so far (voluntary
// context switches): each one costs the processor a wake-up, dear on a virtual machine.
inline long wakeUps()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

}  // namespace tavo::bench
