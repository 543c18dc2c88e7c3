/*
 * Runs a character-recognition drill. It sounds a character chosen by weight, waits for a key or a
 * time limit, records the answer, sounds the right character after a wrong or missing answer, and
 * then asks again after a pause. State_ tracks the phase: Sounding, Waiting, Correcting, Gap or
 * Stopped. Every phase change increments generation_. Each callback scheduled on the pump carries
 * the generation it was made in and does nothing once that generation has passed. Each recorded
 * answer feeds the weights of later choices.
 */
#include "course/CharacterDrill.h"

#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "platform/time/Clock.h"
#include "platform/time/EventPump.h"
#include "records/Median.h"
#include "records/AnswerText.h"

#include <algorithm>
#include <stdexcept>

namespace tavo::course {

namespace {

// Codes below the space are the prosigns and the paragraph sign of the sets; 182 is the paragraph sign too, and
// the accented letters need more than one key on most keyboards.
bool hasKey(std::uint8_t c) { return c > ' ' && c < 127; }

}  // namespace

std::uint8_t DrillKey(std::uint8_t typed) { return records::UpperCaseLetter(typed); }

// Keeps the first occurrence of each character that has a key and a standard pattern, in their
// original order. For example, "EEA" gives "EA".
std::string DrillableCharacters(std::string_view set)
{
    std::string out;
    for (const char ch : set) {
        const std::uint8_t c = DrillKey(static_cast<std::uint8_t>(ch));
        if (hasKey(c) && engine::StandardPattern(c) && out.find(static_cast<char>(c)) == std::string::npos)
            out.push_back(static_cast<char>(c));
    }
    return out;
}

// The weight uses only the last kWeightAnswers answers. It starts at 1, adds 2 for each wrong
// answer, and adds 1 for each right answer that was not faster than the target. For example, a
// fast right answer, a wrong one and a slow right one give a weight of 4.
double DrillWeight(const std::vector<DrillAnswer>& answers, double targetSeconds)
{
    if (answers.empty())
        return kUnseenWeight;
    double weight = 1.0;
    const auto from = answers.size() > kWeightAnswers ? answers.end() - kWeightAnswers : answers.begin();
    for (auto it = from; it != answers.end(); ++it) {
        if (!it->right())
            weight += 2.0;
        else if (it->responseSeconds.value_or(0.0) >= targetSeconds)
            weight += 1.0;
    }
    return weight;
}

// Counts the last kResultAnswers answers. Accuracy is the percentage right, and the median is
// taken over the timed right answers. A character is known when it has enough answers, enough
// accuracy, and a median under the target.
CharacterResult SummariseCharacter(std::uint8_t character, const std::vector<DrillAnswer>& answers,
                                   double targetSeconds)
{
    CharacterResult result;
    result.character = character;
    const auto from = answers.size() > kResultAnswers ? answers.end() - kResultAnswers : answers.begin();
    std::vector<double> times;
    for (auto it = from; it != answers.end(); ++it) {
        ++result.answers;
        if (it->right()) {
            ++result.right;
            if (it->responseSeconds)
                times.push_back(*it->responseSeconds);
        }
    }
    if (result.answers > 0)
        result.accuracy = 100.0 * result.right / result.answers;
    result.medianSeconds = records::Median(std::move(times));
    result.known = result.answers >= kKnownMinimumAnswers && result.accuracy >= kKnownAccuracy &&
                   result.medianSeconds && *result.medianSeconds < targetSeconds;
    return result;
}

std::vector<CharacterResult> SummariseDrill(const DrillHistory& history, double targetSeconds)
{
    std::vector<CharacterResult> out;
    for (const auto& [character, answers] : history) {
        if (!answers.empty())
            out.push_back(SummariseCharacter(character, answers, targetSeconds));
    }
    return out;
}

CharacterDrill::CharacterDrill(platform::Clock& clock, platform::EventPump& pump, engine::CodeEngine& engine,
                               Hooks hooks, std::uint64_t seed)
    : clock_(clock), pump_(pump), engine_(engine), hooks_(std::move(hooks)), random_(seed, 0)
{
}

void CharacterDrill::start(std::string_view characters, DrillHistory history, double limitSeconds, double targetSeconds)
{
    characters_ = DrillableCharacters(characters);
    if (characters_.size() < 2)
        throw std::invalid_argument("a drill needs at least two characters");
    history_ = std::move(history);
    limitSeconds_ = limitSeconds;
    targetSeconds_ = targetSeconds;
    // 0 fails hasKey, so it matches no drillable character and no character is excluded on the
    // first ask.
    previous_ = 0;
    ++generation_;
    ask();
}

void CharacterDrill::stop()
{
    state_ = State::Stopped;
    early_.reset();
    // Pending timeout and gap callbacks see a newer generation and do nothing.
    ++generation_;
}

std::uint8_t CharacterDrill::choose()
{
    std::vector<double> weights;
    weights.reserve(characters_.size());
    for (const char ch : characters_) {
        const auto c = static_cast<std::uint8_t>(ch);
        const auto it = history_.find(c);
        const double w = it == history_.end() ? kUnseenWeight : DrillWeight(it->second, targetSeconds_);
        // The same character twice running tells the learner nothing about recognising it.
        weights.push_back(c == previous_ && characters_.size() > 1 ? 0.0 : w);
    }
    double total = 0.0;
    for (const double w : weights)
        total += w;
    // A point in [0, total) and the character whose share of the line holds it.
    double point = random_.uniform() * total;
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] <= 0.0)
            continue;
        chosen = i;  // the last with a share, should rounding carry the point past the end
        if (point < weights[i])
            break;
        point -= weights[i];
    }
    return static_cast<std::uint8_t>(characters_[chosen]);
}

void CharacterDrill::sound(std::uint8_t character)
{
    const auto pattern = engine::StandardPattern(character);
    if (!pattern)
        return;
    for (const char element : *pattern) {
        if (element == '.')
            engine_.SendDot();
        else
            engine_.SendDash();
    }
}

void CharacterDrill::ask()
{
    current_ = choose();
    previous_ = current_;
    early_.reset();
    state_ = State::Sounding;
    // The asking hook or the sound may stop or restart the drill. Comparing against this
    // generation detects that.
    const long generation = ++generation_;
    if (hooks_.asking)
        hooks_.asking();
    sound(current_);
    if (generation != generation_ || state_ != State::Sounding)
        return;  // stopped while it sounded
    heardEnd_ = engine_.lastToneOffHeard();
    state_ = State::Waiting;
    // A key typed while the character sounded is judged now, once heardEnd_ is known.
    if (early_) {
        judge(*early_, earlyAt_);
        return;
    }
    // The weak pointer lets a timeout that fires after the drill is gone do nothing.
    pump_.callAt(heardEnd_ + limitSeconds_, [alive = std::weak_ptr(self_), generation] {
        if (const auto drill = alive.lock())
            (*drill)->timeout(generation);
    });
}

void CharacterDrill::keyPressed(std::uint8_t typed)
{
    const double at = clock_.now();
    if (state_ == State::Sounding) {
        // Judged once the character has sounded and the end of its sound is known; the first key counts.
        if (!early_) {
            early_ = typed;
            earlyAt_ = at;
        }
        return;
    }
    // Keys typed during Gap, Correcting or Stopped are ignored.
    if (state_ == State::Waiting)
        judge(typed, at);
}

void CharacterDrill::judge(std::uint8_t typed, double at)
{
    // This voids the pending timeout, so a late timeout does not record a second answer.
    ++generation_;
    DrillAnswer answer{current_, DrillKey(typed), at - heardEnd_};
    record(answer);
    // The answered hook may have stopped the drill.
    if (state_ == State::Stopped)
        return;
    if (answer.right())
        nextAfter(kNextGapSeconds);
    else
        correct(current_);
}

void CharacterDrill::timeout(long generation)
{
    if (generation != generation_ || state_ != State::Waiting)
        return;
    ++generation_;
    // A missed answer is recorded with key 0 and no response time.
    record(DrillAnswer{current_, 0, std::nullopt});
    if (state_ != State::Stopped)
        correct(current_);
}

void CharacterDrill::correct(std::uint8_t character)
{
    state_ = State::Correcting;
    const long generation = ++generation_;
    if (hooks_.correcting)
        hooks_.correcting(character);
    sound(character);
    // The next question follows only if nothing stopped or restarted the drill while the
    // correction sounded.
    if (generation == generation_ && state_ == State::Correcting)
        nextAfter(kAfterCorrectionSeconds);
}

void CharacterDrill::nextAfter(double seconds)
{
    state_ = State::Gap;
    const long generation = ++generation_;
    pump_.callAt(clock_.now() + seconds, [alive = std::weak_ptr(self_), generation] {
        const auto drill = alive.lock();
        if (drill && generation == (*drill)->generation_ && (*drill)->state_ == State::Gap)
            (*drill)->ask();
    });
}

void CharacterDrill::record(const DrillAnswer& answer)
{
    // The answer is added to history_, which choose() reads to set the weights of later questions.
    history_[answer.character].push_back(answer);
    if (hooks_.answered)
        hooks_.answered(answer);
}

}  // namespace tavo::course
