/*
 * Makes a lesson's practice text and measures how long it sounds. LessonWeights weights the
 * lesson's characters, using WeakestInLesson on copy counts; LessonDealer deals them from a bag
 * reshuffled each time it empties; they are grouped in fives and packed into lines. SoundLines
 * plays those lines through the program's text run and code engine on a manual clock with a silent
 * tone output, giving the total time and the time of each echo. MakeLessonText grows the text in
 * doubling batches until it sounds past the set minutes, then cuts it after the last group that
 * starts in time.
 */
#include "course/LessonText.h"

#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "platform/files/Cp1252.h"
#include "platform/time/InstantEventPump.h"
#include "platform/time/ManualClock.h"
#include "platform/audio/ToneOutput.h"
#include "records/RunState.h"
#include "records/TextBuffer.h"
#include "sessions/CopyScore.h"
#include "sessions/RenderView.h"
#include "sessions/TextRun.h"
#include "sessions/WeakCharacters.h"

#include <algorithm>

namespace tavo::course {

namespace {

// Measuring needs the schedule of the edges, not their sound.
class UnheardToneOutput : public platform::ToneOutput {
public:
    void toneOn(double, double) override {}
    void toneOff(double) override {}
    double latency() const override { return 0.0; }
    double maxStampLag() const override { return 1.0; }  // [program s] never reached: the clock only jumps
};

std::vector<std::string> linesOf(const std::vector<std::string>& groups)
{
    std::vector<std::string> lines;
    int inLine = 0;
    for (const std::string& group : groups) {
        // A new line starts when there is none yet, after kGroupsPerLine groups, or when a space
        // and the group would pass kMaxLineBytes; with five-character groups ten take 59 bytes, so
        // the group count decides first.
        if (lines.empty() || inLine == kGroupsPerLine || lines.back().size() + 1 + group.size() > kMaxLineBytes) {
            lines.push_back(group);
            inLine = 1;
        } else {
            lines.back() += " " + group;
            ++inLine;
        }
    }
    return lines;
}

}  // namespace

std::vector<Symbol> WeakestInLesson(const std::map<Symbol, sessions::CharacterCounts>& counts,
                                    std::string_view lessonCharacters)
{
    std::map<Symbol, sessions::CharacterCounts> inLesson;
    for (const auto& [symbol, c] : counts)
        if (lessonCharacters.find(static_cast<char>(symbol)) != std::string_view::npos)
            inLesson.emplace(symbol, c);
    return sessions::WeakestCharacters(inLesson, kWeakestInLesson);
}

std::vector<std::pair<Symbol, int>> LessonWeights(std::string_view lessonCharacters, Symbol newCharacter,
                                                  const std::vector<Symbol>& weakest)
{
    std::vector<std::pair<Symbol, int>> weights;
    for (const char c : lessonCharacters) {
        const auto symbol = static_cast<Symbol>(c);
        int weight = kPlainWeight;
        // The new-character test comes last, so a new character that is also weak gets kNewWeight,
        // the larger weight.
        if (std::find(weakest.begin(), weakest.end(), symbol) != weakest.end())
            weight = kWeakWeight;
        if (symbol == newCharacter)
            weight = kNewWeight;
        weights.emplace_back(symbol, weight);
    }
    return weights;
}

LessonDealer::LessonDealer(const std::vector<std::pair<Symbol, int>>& weights, std::uint32_t seed) : random_(seed)
{
    for (const auto& [symbol, weight] : weights)
        full_.insert(full_.end(), static_cast<std::size_t>(weight), symbol);
    dealt_ = 0;  // the bag is empty: the first deal fills it
}

Symbol LessonDealer::next()
{
    if (dealt_ == bag_.size()) {
        // Refilled and shuffled (Fisher-Yates, each place drawn from the generator).
        bag_ = full_;
        for (std::size_t i = bag_.size(); i > 1; --i)
            std::swap(bag_[i - 1], bag_[random_.Draw(static_cast<std::uint32_t>(i))]);
        dealt_ = 0;
    }
    return bag_[dealt_++];
}

SoundedTimes SoundLines(const std::vector<std::string>& lines, const records::CodeAttributes& timing,
                        const records::CharacterSelection& selection)
{
    // Every measurement builds its own clock, engine and run, so each one starts at time zero and
    // leaves no state behind for the next.
    platform::ManualClock clock;
    platform::InstantEventPump pump(clock);
    UnheardToneOutput tone;
    records::CodeAttributes live = timing;
    records::RunState run;
    records::CharacterSelection mode = selection;
    records::TextBuffer buffer;
    engine::CodeEngine engine(clock, pump, tone, live);
    engine::CharacterSender sender(engine, run, mode);
    sessions::RenderView view;
    for (const std::string& line : lines)
        view.addMemoText(platform::toQString(line));
    SoundedTimes times;
    // The hook stores the raw clock reading at each echo; these are turned into real seconds
    // below, as the total is.
    view.setEchoHook([&] { times.echoes.push_back(clock.now()); });
    sessions::TextRun textRun(view, engine, sender, run, mode, buffer, pump);
    textRun.Text1Click();
    // The clock's reading once Text1Click has returned is taken as the length of the whole run.
    times.total = platform::programToRealSeconds(clock.now());
    for (double& t : times.echoes)
        t = platform::programToRealSeconds(t);
    return times;
}

LessonText MakeLessonText(const LessonRequest& request)
{
    LessonText result;
    const int lessons = LessonCount(request.order);
    if (request.lesson < 1 || request.lesson > lessons) {
        result.error = "There is no lesson " + std::to_string(request.lesson) + ": the course has lessons 1 to " +
                       std::to_string(lessons) + ".";
        return result;
    }
    const std::string characters = LessonCharacters(request.order, request.lesson);
    LessonDealer dealer(LessonWeights(characters, NewCharacter(request.order, request.lesson), request.weakest),
                        request.seed);
    result.bagSize = dealer.bagSize();
    // Rounds up, so a bag of 8 characters needs at least 2 groups.
    const auto minGroups = (dealer.bagSize() + kGroupLength - 1) / kGroupLength;
    const double limit = 60.0 * request.minutes;  // [s]

    // Groups are dealt in batches, doubling, and the whole text sounded again each time, until it lasts past
    // the limit; the dealer goes on from where it stopped, so each batch only lengthens the same text.
    std::vector<std::string> groups;
    // The first batch is 160 groups, 16 full lines; later batches double it to 320, 640 and so on.
    std::size_t wanted = 160;
    while (true) {
        while (groups.size() < wanted) {
            std::string group;
            for (int i = 0; i < kGroupLength; ++i)
                group += SymbolText(dealer.next());
            groups.push_back(std::move(group));
        }
        std::vector<std::string> lines = linesOf(groups);
        // Lines beyond kMaxBufferLines are cut before sounding, because a run sounds no more than
        // that.
        const bool full = lines.size() > static_cast<std::size_t>(records::kMaxBufferLines);
        if (full)
            lines.resize(static_cast<std::size_t>(records::kMaxBufferLines));
        const SoundedTimes times = SoundLines(lines, request.timing, request.selection);
        if (times.total > limit) {
            // A group is kept when the next one starts within the limit (the last, when the text ends within
            // it). Echoes come one for each character of a line and one for its end.
            std::vector<double> starts;
            std::size_t echo = 0;
            for (const std::string& line : lines) {
                // The column steps through the group starts 0, 6, 12 …, and echo plus column is
                // the echo of each group's first character.
                for (std::size_t column = 0; column < line.size();) {
                    starts.push_back(times.echoes.at(echo + column));
                    const std::size_t space = line.find(' ', column);
                    column = space == std::string::npos ? line.size() : space + 1;
                }
                // The extra 1 skips the echo for the line end.
                echo += line.size() + 1;
            }
            // The total serves as the "start" after the last group, so that group is kept when the
            // text ends within the limit.
            starts.push_back(times.total);
            std::size_t kept = 0;
            // For example, with starts 0, 2, 4, 6 and a limit of 5, kept reaches 2, since 4 ≤ 5
            // but 6 > 5: two groups, ending by 4 s. minGroups keeps counting past the limit so
            // that a bagful always fits.
            while (kept + 1 < starts.size() && (starts[kept + 1] <= limit || kept < minGroups))
                ++kept;
            // kept counts only sounded groups, which can be fewer than groups after the lines were
            // cut to kMaxBufferLines.
            groups.resize(std::min(kept, groups.size()));
            result.lines = linesOf(groups);
            // The cut text is sounded once more so that seconds is its own length, not the longer
            // text's.
            result.seconds = SoundLines(result.lines, request.timing, request.selection).total;
            return result;
        }
        // The text was cut to the line limit and still did not last past the minutes, so no text
        // of this length can be made.
        if (full) {
            result.error = "A lesson of " + std::to_string(request.minutes) +
                           " minutes at these speeds needs more than the " + std::to_string(records::kMaxBufferLines) +
                           " lines a run sounds: set fewer minutes or a higher code speed.";
            return result;
        }
        wanted *= 2;
    }
}

}  // namespace tavo::course
