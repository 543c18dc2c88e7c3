/*
 * Test doubles for the platform services, each of which records what the code asked of it and
 * answers from fields the test sets. FakeWorld builds one of each, along with the virtual clock,
 * pump and tone, and binds them into a single Services record for the code under test.
 */
#pragma once

#include "platform/desktop/FileDialogs.h"
#include "platform/desktop/HelpEngine.h"
#include "platform/desktop/Printer.h"
#include "platform/desktop/Services.h"
#include "platform/desktop/Shell.h"
#include "support/FakeBoxes.h"
#include "support/VirtualTime.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {

// File dialogs answered from queues (nothing chosen when a queue runs dry); every request is recorded.
class FakeFileDialogs : public platform::FileDialogs {
public:
    std::optional<std::string> openFileName(const platform::FileDialogRequest& r) override
    {
        // The request is recorded before the queue is read, so a request that gets no answer still
        // shows up.
        requests.push_back(r);
        return take(openAnswers);
    }
    std::optional<std::string> saveFileName(const platform::FileDialogRequest& r) override
    {
        requests.push_back(r);
        return take(saveAnswers);
    }

    std::deque<std::optional<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    std::vector<platform::FileDialogRequest> requests;

private:
    // An empty queue yields nullopt, as if the user cancelled, and a queued nullopt gives the same
    // result on purpose.
    static std::optional<std::string> take(std::deque<std::optional<std::string>>& q)
    {
        if (q.empty())
            return std::nullopt;
        auto a = q.front();
        q.pop_front();
        return a;
    }
};

class FakeHelp : public platform::HelpEngine {
public:
    void showTopic(int topic) override { topics.push_back(topic); }
    void showContents() override { topics.push_back(0); }
    std::vector<int> topics;  // 0 stands for the contents
};

class FakeShell : public platform::Shell {
public:
    bool startCommandInterpreter() override
    {
        ++started;
        return succeeds;
    }
    int started = 0;
    bool succeeds = true;
};

class FakePrinter : public platform::Printer {
public:
    // The copies the caller preset are logged, then replaced by `copies`. When `chosen` is false,
    // the caller still sees the changed count.
    bool choose(int& copiesInOut) override
    {
        presets.push_back(copiesInOut);
        copiesInOut = copies;
        return chosen;
    }
    void setup() override { ++setups; }
    // Every job is kept whether or not it fails, and the returned `failure` text is what the
    // caller gets as the error.
    std::string print(const QStringList& lines, const QFont& font, int n) override
    {
        jobs.push_back({lines, font, n});
        return failure;
    }
    struct Job {
        QStringList lines;
        QFont font;
        int copies;
    };
    bool chosen = true;
    int copies = 1;
    std::string failure;  // empty: every job prints
    int setups = 0;
    std::vector<int> presets;  // the copies each print dialog was preset with
    std::vector<Job> jobs;
};

// Every double in one place, bound into a Services record.
struct FakeWorld {
    // Members are built in the order they are declared, so the clock must come before the pump and
    // tone that take it. `services` must come last, since it binds to every double above it.
    VirtualClock clock;
    VirtualPump pump{clock};
    RecordingTone tone{clock};
    FakeBoxes boxes;
    FakeFileDialogs files;
    FakeHelp help;
    FakeShell shell;
    FakePrinter printer;
    platform::Services services{clock, pump, tone, boxes, files, help, shell, printer};
};

}  // namespace tavo::test
