#include "sending/EchoDrill.h"

#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "platform/time/Clock.h"
#include "platform/time/EventPump.h"
#include "platform/input/KeyContacts.h"
#include "records/AnswerText.h"
#include "records/RunState.h"
#include "selection/RandomSource.h"
#include "sending/SendingRecords.h"
#include "sending/SendingSession.h"

#include <QDateTime>

#include <algorithm>

namespace tavo::sending {

namespace {

// Characters that sound: the learned set as given may hold spaces, duplicates or lower-case letters.
std::string Soundable(std::string_view characters)
{
    std::string out;
    for (char ch : characters) {
        const auto c = records::UpperCaseLetter(static_cast<std::uint8_t>(ch));
        if (c == ' ' || !engine::StandardPattern(c) || out.find(static_cast<char>(c)) != std::string::npos)
            continue;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// A word of the list without the white space at its ends; one with a space inside is two words, not one prompt.
std::optional<std::string> OneWord(std::string_view word)
{
    constexpr std::string_view kWhite = " \t\r\n";
    const std::size_t first = word.find_first_not_of(kWhite);
    if (first == std::string_view::npos)
        return std::nullopt;
    word = word.substr(first, word.find_last_not_of(kWhite) - first + 1);
    if (word.find_first_of(kWhite) != std::string_view::npos)
        return std::nullopt;
    return records::AnswerText(word);
}

}  // namespace

const char* EchoKindName(EchoKind kind)
{
    switch (kind) {
    case EchoKind::Character: return "character";
    case EchoKind::Group: return "group";
    case EchoKind::Word: return "word";
    }
    return "";
}

EchoPrompts::EchoPrompts(EchoSources sources, std::function<std::uint32_t(std::uint32_t n)> draw)
    : sources_(std::move(sources)), draw_(std::move(draw))
{
}

EchoPrompt EchoPrompts::next(EchoKind kind)
{
    std::vector<std::string> choices;
    if (kind == EchoKind::Word) {
        if (!sources_.words)
            return {{}, "No drill word list was given to the echo drill: choose characters or groups."};
        for (const std::string& word : sources_.words()) {
            const std::optional<std::string> normal = OneWord(word);
            if (!normal || normal->size() > kMaxWordLength)
                continue;
            bool sounds = true;
            for (char c : *normal)
                sounds = sounds && engine::StandardPattern(static_cast<std::uint8_t>(c)).has_value();
            if (sounds)
                choices.push_back(*normal);
        }
        if (choices.empty())
            return {{}, "The drill word list holds no words to send."};
    } else {
        const std::string set = sources_.learnedCharacters ? Soundable(sources_.learnedCharacters()) : std::string();
        if (set.empty())
            return {{},
                    "No characters have been learned yet: the echo drill sends the characters of the course's "
                    "lessons you have reached (Train > Course)."};
        if (kind == EchoKind::Character) {
            for (char c : set)
                choices.emplace_back(1, c);
        } else {
            std::string group;
            for (int tries = 0; tries < 4; ++tries) {
                group.clear();
                for (int i = 0; i < kGroupLength; ++i)
                    group.push_back(set[draw_(static_cast<std::uint32_t>(set.size()))]);
                if (group != last_)
                    break;
            }
            last_ = group;
            return {group, {}};
        }
    }
    if (choices.size() > 1)
        choices.erase(std::remove(choices.begin(), choices.end(), last_), choices.end());
    last_ = choices[draw_(static_cast<std::uint32_t>(choices.size()))];
    return {last_, {}};
}

bool EchoMatches(std::string_view prompt, std::string_view answer)
{
    const std::string p = records::AnswerText(prompt);
    return !p.empty() && p == records::AnswerText(answer);
}

EchoDrill::EchoDrill(Engine engine, SendingSession& session, SendingRecords& records, EchoSources sources,
                     std::uint32_t seed, Hooks hooks)
    : engine_(engine),
      session_(session),
      records_(records),
      prompts_(std::move(sources),
               [random = std::make_shared<selection::RandomSource>(seed)](std::uint32_t n) { return random->Draw(n); }),
      hooks_(std::move(hooks))
{
}

EchoDrill::~EchoDrill() { stop(); }

void EchoDrill::next()
{
    if (sounding_)
        return;
    EchoPrompt drawn = prompts_.next(kind_);
    if (drawn.text.empty()) {
        if (hooks_.noPrompt)
            hooks_.noPrompt(drawn.whyNot);
        return;
    }
    prompt_ = std::move(drawn.text);
    promptKind_ = kind_;
    sound();
}

void EchoDrill::repeat()
{
    if (!sounding_ && !prompt_.empty())
        sound();
}

void EchoDrill::sound()
{
    ++generation_;
    // The tone output keys one thing at a time: the sidetone falls silent before the engine sounds.
    session_.stop();
    sounding_ = true;
    waiting_ = false;
    stopping_ = false;
    if (hooks_.sounding)
        hooks_.sounding();
    // A cancel request left from before (Cancel and the Edit menu leave the flag set while the program is
    // idle) asks nothing of this prompt, which the senders would otherwise pass over in silence. One made
    // while it sounds stops it, and stays for whatever else it was meant for; the old one is put back.
    records::RunState& run = engine_.run;
    const bool leftOver = run.Cancelled;
    run.Cancelled = false;
    for (std::size_t i = 0; i < prompt_.size() && !run.Cancelled && !stopping_; ++i) {
        if (i > 0)
            engine_.engine.CharacterGap();
        engine_.sender.SendStandardCharacter(static_cast<std::uint8_t>(prompt_[i]));
    }
    const bool heard = !run.Cancelled && !stopping_;
    if (heard)
        run.Cancelled = leftOver;
    sounding_ = false;
    session_.clear();
    if (heard) {
        // The answer is keyed at the speed the prompt asks for: the decoder knows it from the first character
        // on, and follows the learner from there until the timing asked for changes.
        const ExpectedTiming asked = AskedTiming(engine_.live);
        if (!expected_ || *expected_ != asked) {
            session_.expect(asked);
            expected_ = asked;
        }
        // Nothing to answer otherwise: a prompt not heard whole is not scored.
        waiting_ = true;
    }
    if (hooks_.sounded)
        hooks_.sounded(heard);
}

void EchoDrill::check()
{
    if (waiting_)
        judge();
}

void EchoDrill::decoded(std::string_view added)
{
    if (waiting_ && added.find(' ') != std::string_view::npos &&
        !records::AnswerText(session_.decoder().text()).empty())
        judge();
}

void EchoDrill::contact(const platform::ContactEdge& edge)
{
    if (!sounding_)
        session_.contact(edge);
}

void EchoDrill::stop()
{
    ++generation_;
    stopping_ = sounding_;
    waiting_ = false;
    session_.stop();
}

void EchoDrill::judge()
{
    waiting_ = false;
    EchoJudgement judgement{promptKind_, prompt_, records::AnswerText(session_.decoder().text()), false};
    judgement.correct = EchoMatches(prompt_, judgement.answer);
    ++answered_;
    if (judgement.correct)
        ++right_;
    const std::string problem =
        records_.addEcho({QDateTime::currentDateTime(), EchoKindName(judgement.kind), judgement.prompt,
                          judgement.answer, judgement.correct, session_.decoder().unitMs()});
    if (hooks_.judged)
        hooks_.judged(judgement, problem);
    if (!goOn_)
        return;
    const std::uint64_t generation = generation_;
    engine_.pump.callAt(engine_.clock.now() + kNextAfter, [alive = std::weak_ptr(self_), generation] {
        const auto drill = alive.lock();
        if (drill && (*drill)->generation_ == generation)
            (*drill)->next();
    });
}

}  // namespace tavo::sending
