#pragma once

#include "conditions/Random.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::engine {
class CodeEngine;
}  // namespace tavo::engine

namespace tavo::platform {
class Clock;
class EventPump;
}  // namespace tavo::platform

namespace tavo::course {

// One answer of the Character Drill. The response time runs from the moment the end of the character's sound
// is heard (the stamp of its last tone-off plus the output's latency) to the key press, both on the program
// clock; it is negative for a key pressed before the end was heard (the learner knew the character early).
struct DrillAnswer {
    std::uint8_t character = 0;             // the character sounded (Windows-1252, letters in upper case)
    std::uint8_t typed = 0;                 // the key pressed, as the drill compares it; 0 when none came in time
    std::optional<double> responseSeconds;  // [program s]; none when no key came within the limit
    bool right() const { return typed == character; }
};

// Each character's answers, oldest first.
using DrillHistory = std::map<std::uint8_t, std::vector<DrillAnswer>>;

// How the drill picks the next character and judges one as known.
inline constexpr int kWeightAnswers = 5;      // the latest answers that weigh a character
inline constexpr double kUnseenWeight = 3.0;  // a character never answered yet
inline constexpr int kResultAnswers = 20;     // the latest answers that the results count
inline constexpr int kKnownMinimumAnswers = 5;
inline constexpr double kKnownAccuracy = 90.0;  // [%]
inline constexpr double kNextGapSeconds = 0.5;  // from a right answer to the next character's first tone
inline constexpr double kAfterCorrectionSeconds = 1.0;

// The characters of `set` that the drill can ask: each has a standard pattern and a key of its own (letters,
// digits, punctuation; prosigns and the paragraph sign have no key). Letters come in upper case; each
// character once, in the order of the set.
std::string DrillableCharacters(std::string_view set);

// The key code a typed character is compared as: letters in upper case.
std::uint8_t DrillKey(std::uint8_t typed);

// The weight of a character in the draw: 1, plus 2 for every wrong or missing answer and 1 for every right
// answer at or above `targetSeconds` among its latest kWeightAnswers answers; kUnseenWeight without answers.
double DrillWeight(const std::vector<DrillAnswer>& answers, double targetSeconds);

// Per character: accuracy and median response time over its latest kResultAnswers answers (the median of the
// right answers only), and "known" when at least kKnownMinimumAnswers answers are counted, at least
// kKnownAccuracy per cent of them right, and the median lies under the target.
struct CharacterResult {
    std::uint8_t character = 0;
    int answers = 0;
    int right = 0;
    double accuracy = 0.0;                // [%]
    std::optional<double> medianSeconds;  // none without a right answer
    bool known = false;
};
CharacterResult SummariseCharacter(std::uint8_t character, const std::vector<DrillAnswer>& answers,
                                   double targetSeconds);
// Every character of `history` with answers, in code order.
std::vector<CharacterResult> SummariseDrill(const DrillHistory& history, double targetSeconds);

// The drill itself: asks one character at a time, sounded through the engine, and times the answer.
//
// A character is sounded inside the engine's waits, which dispatch events, so a key may arrive while it still
// sounds; it is judged once the character has been sounded, with its own time. After a right answer the next
// character sounds kNextGapSeconds after the key; after a wrong answer, or none within the limit (counted from
// the heard end of the character), the right character is shown, sounded again, and the next one follows
// kAfterCorrectionSeconds after that. Keys are ignored while the correction sounds.
class CharacterDrill {
public:
    struct Hooks {
        std::function<void()> asking;                            // a character is about to sound
        std::function<void(const DrillAnswer&)> answered;        // an answer, right, wrong or missing
        std::function<void(std::uint8_t character)> correcting;  // shows the right character before it sounds
    };

    CharacterDrill(platform::Clock& clock, platform::EventPump& pump, engine::CodeEngine& engine, Hooks hooks,
                   std::uint64_t seed);
    CharacterDrill(const CharacterDrill&) = delete;
    CharacterDrill& operator=(const CharacterDrill&) = delete;

    // Starts asking characters of `characters` (drillable ones, at least two), weighted by `history` (the
    // answers kept from earlier sessions), with `limitSeconds` for an answer and `targetSeconds` for a fast one.
    void start(std::string_view characters, DrillHistory history, double limitSeconds, double targetSeconds);
    void stop();
    bool running() const { return state_ != State::Stopped; }
    // True while the drill waits for the key of a character that has sounded.
    bool waiting() const { return state_ == State::Waiting; }
    // The character asked last.
    std::uint8_t current() const { return current_; }
    // A key pressed now (program clock); the code is the Windows-1252 character it types.
    void keyPressed(std::uint8_t typed);

    // The next character by the weights (never the one just asked when there is another); public for tests. Drawn
    // with the program's own generator, so that a seed asks the same characters with every standard library.
    std::uint8_t choose();
    const DrillHistory& history() const { return history_; }

private:
    enum class State { Stopped, Sounding, Waiting, Correcting, Gap };
    void ask();
    void judge(std::uint8_t typed, double at);
    void timeout(long generation);
    void correct(std::uint8_t character);
    void nextAfter(double seconds);
    void record(const DrillAnswer& answer);
    void sound(std::uint8_t character);

    platform::Clock& clock_;
    platform::EventPump& pump_;
    engine::CodeEngine& engine_;
    Hooks hooks_;
    conditions::Random random_;
    std::string characters_;
    DrillHistory history_;
    double limitSeconds_ = 3.0;
    double targetSeconds_ = 1.0;
    State state_ = State::Stopped;
    std::uint8_t current_ = 0;
    std::uint8_t previous_ = 0;
    double heardEnd_ = 0.0;              // [program s] when the current character's sound ends for the listener
    std::optional<std::uint8_t> early_;  // a key pressed while the character sounded, and its time
    double earlyAt_ = 0.0;
    long generation_ = 0;  // bumped by every answer and stop, so that a timer set before does nothing
    // The pump's timers outlive a drill destroyed before they fire: they hold this only weakly.
    std::shared_ptr<CharacterDrill*> self_ = std::make_shared<CharacterDrill*>(this);
};

}  // namespace tavo::course
