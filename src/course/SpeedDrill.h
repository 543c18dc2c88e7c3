#pragma once

#include "course/CallsignGenerator.h"
#include "records/CodeAttributes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::course {

// What the Speed Drill sounds: callsigns, common words, operating abbreviations and Q codes, or all three mixed.
enum class DrillList { Callsigns, Words, Abbreviations, Mixed };

// The drill's settings, kept in the user's configuration (SpeedDrillSettings.h).
struct SpeedDrillSettings {
    int items = 25;   // items in a session
    int stepWpm = 1;  // [wpm] the speed rises by this after a right answer and falls by it after a wrong one
    DrillList list = DrillList::Mixed;

    friend bool operator==(const SpeedDrillSettings&, const SpeedDrillSettings&) = default;
};
inline constexpr records::AttributeRange kDrillItemsRange{1, 200, "A session has 1 to 200 items."};
inline constexpr records::AttributeRange kDrillStepRange{1, 10, "The step is 1 to 10 wpm."};

// [wpm] The drill's speeds: the floor keeps a beginner's code recognisable, the ceiling is the Code Attributes
// dialog's highest code speed.
inline constexpr int kMinDrillWpm = 5;
inline constexpr int kMaxDrillWpm = records::kCodeSpeedRange.max;

// The speed [wpm] of the next item: `wpm` raised by `stepWpm` after a right answer, lowered after a wrong one,
// held within kMinDrillWpm..kMaxDrillWpm.
int NextDrillSpeed(int wpm, bool right, int stepWpm);

// The speed a session starts at: the user's code speed, held within the drill's speeds.
int StartingDrillSpeed(const records::CodeAttributes& user);

// True when `typed` is `item`: letters in either case, spaces before, after and inside not counted.
bool DrillAnswerRight(std::string_view item, std::string_view typed);

// The timing an item is sounded with at `wpm`: the user's record (tone, delay factor) with the code speed set to
// `wpm` and the character speed to the user's own or `wpm`, whichever is higher (as the Code Attributes dialog
// requires), and the five durations derived from them as the dialog derives them.
records::CodeAttributes DrillTiming(const records::CodeAttributes& user, int wpm);

struct DrillItemResult {
    std::string item;   // Windows-1252
    std::string typed;  // Windows-1252, as typed
    int wpm = 0;        // the speed it was sounded at
    bool right = false;
};

// One session's answers and its speed. The score rewards speed and accuracy together: it is the sum of the
// speeds [wpm] of the items answered right, so a wrong answer earns nothing and slows the items after it.
class SpeedDrillSession {
public:
    SpeedDrillSession(int startWpm, const SpeedDrillSettings& settings);

    int speed() const { return speed_; }  // [wpm] of the next item
    int startWpm() const { return startWpm_; }
    const SpeedDrillSettings& settings() const { return settings_; }
    bool finished() const { return static_cast<int>(results_.size()) >= settings_.items; }
    // Scores the answer `typed` to `item`, sounded at speed(), and moves the speed on.
    const DrillItemResult& answer(std::string item, std::string typed);

    const std::vector<DrillItemResult>& results() const { return results_; }
    int score() const { return score_; }
    int rightCount() const { return right_; }
    int bestWpm() const { return bestWpm_; }  // the highest speed of a right answer; 0 before one

private:
    SpeedDrillSettings settings_;
    int startWpm_;
    int speed_;
    int score_ = 0;
    int right_ = 0;
    int bestWpm_ = 0;
    std::vector<DrillItemResult> results_;
};

// Draws the items of a session from the chosen list. Mixed draws a callsign, a word or an abbreviation in turn at
// random, from those lists that hold words; a list without words is never drawn from (an empty Words or
// Abbreviations choice falls back to callsigns). The same item never comes twice in a row.
class DrillItems {
public:
    DrillItems(DrillList list, std::uint32_t seed, std::vector<std::string> words,
               std::vector<std::string> abbreviations);

    std::string next();

private:
    std::string draw();
    std::string drawFrom(const std::vector<std::string>& list);

    DrillList list_;
    selection::RandomSource random_;
    CallsignGenerator callsigns_;
    std::vector<std::string> words_;
    std::vector<std::string> abbreviations_;
    std::string last_;
};

}  // namespace tavo::course
