#pragma once

#include "course/CourseOrder.h"
#include "documents/HeadlessArguments.h"
#include "records/CharacterSelection.h"
#include "records/CodeAttributes.h"
#include "selection/RandomSource.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tavo::sessions {
struct CharacterCounts;
}

namespace tavo::course {

// How often a lesson's characters come. The practice text deals its characters from a shuffled bag that holds
// every lesson character kPlainWeight times, each of the learner's weakest characters kWeakWeight times and
// the lesson's new character kNewWeight times (the larger weight when one is both); when the bag is empty it
// is filled and shuffled again. So every character comes in every bagful, and the new one three times as often
// as a plain one.
inline constexpr int kPlainWeight = 1;
inline constexpr int kWeakWeight = 2;
inline constexpr int kNewWeight = 3;
// How many of the lesson's characters count as the weakest (those most often missed or copied wrong in the
// latest scored copies, as "Practise Weak Characters" picks them).
inline constexpr int kWeakestInLesson = 3;
inline constexpr int kGroupLength = 5;             // [characters]
inline constexpr int kGroupsPerLine = 10;          // as File > New writes its groups
inline constexpr std::size_t kMaxLineBytes = 100;  // a run sounds at most this much of each memo line

inline constexpr int kDefaultMinutes = 5;
inline constexpr int kMinMinutes = documents::kMinLessonMinutes;
inline constexpr int kMaxMinutes = documents::kMaxLessonMinutes;

// The lesson's weakest characters from per-character counts of the copy history: at most kWeakestInLesson of
// `lessonCharacters` that were missed or copied wrong at least once, weakest first.
std::vector<Symbol> WeakestInLesson(const std::map<Symbol, sessions::CharacterCounts>& counts,
                                    std::string_view lessonCharacters);

// The bag: each lesson character with its weight, in the lesson's order.
std::vector<std::pair<Symbol, int>> LessonWeights(std::string_view lessonCharacters, Symbol newCharacter,
                                                  const std::vector<Symbol>& weakest);

// Deals the characters of a lesson from the bag, with the program's random generator (the one File > New
// uses) started at a seed, so the same seed gives the same text in the window and on the command line.
class LessonDealer {
public:
    LessonDealer(const std::vector<std::pair<Symbol, int>>& weights, std::uint32_t seed);
    Symbol next();
    std::size_t bagSize() const { return full_.size(); }

private:
    std::vector<Symbol> full_;
    std::vector<Symbol> bag_;
    std::size_t dealt_ = 0;
    selection::RandomSource random_;
};

// What a lesson's practice text is made from.
struct LessonRequest {
    std::string order;
    int lesson = 1;
    std::vector<Symbol> weakest;  // from the copy history; empty: only the new character is favoured
    std::uint32_t seed = 0;
    int minutes = kDefaultMinutes;          // [min] of sound
    records::CodeAttributes timing;         // the speeds and durations it is sounded at
    records::CharacterSelection selection;  // the run's character mode and rules, as it will be sounded
};

struct LessonText {
    std::vector<std::string> lines;  // Windows-1252, five-character groups separated by spaces
    double seconds = 0.0;            // [s] of sound, as the run will sound it
    std::size_t bagSize = 0;
    std::string error;  // why there is no text (Windows-1252), empty when there is
};

// The practice text of a lesson: groups of five characters dealt from the bag, as many as sound within the set
// minutes at the given timing, measured by sounding them through the program's own text run and code engine
// on a virtual clock (so no second timing model); but never less than a bagful, so every lesson character
// comes. Refused when the minutes at these speeds would need more than the 300 lines a run sounds.
LessonText MakeLessonText(const LessonRequest& request);

// [s] the lines last when a text run sounds them with `timing` and `selection`, and the time from the start at
// which each echoed character (and each line end) is heard.
struct SoundedTimes {
    double total = 0.0;
    std::vector<double> echoes;
};
SoundedTimes SoundLines(const std::vector<std::string>& lines, const records::CodeAttributes& timing,
                        const records::CharacterSelection& selection);

}  // namespace tavo::course
