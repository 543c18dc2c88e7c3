#pragma once

#include "sending/Decoder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::engine {
class CharacterSender;
class CodeEngine;
}  // namespace tavo::engine
namespace tavo::platform {
class Clock;
class EventPump;
struct ContactEdge;
}  // namespace tavo::platform
namespace tavo::records {
struct CodeAttributes;
struct RunState;
}  // namespace tavo::records

namespace tavo::sending {

class SendingRecords;
class SendingSession;

// What the echo drill sounds: one character, a group of characters, or a word.
enum class EchoKind : std::uint8_t { Character, Group, Word };
const char* EchoKindName(EchoKind kind);  // "character", "group", "word"

// Where the prompts come from; the program wires the course's learned characters and the drill word list
// (data/words.txt).
struct EchoSources {
    std::function<std::string()> learnedCharacters;   // Windows-1252 characters of the lessons reached
    std::function<std::vector<std::string>()> words;  // Windows-1252 words of the drill list
};

// A prompt drawn, or why none can be (Windows-1252, for the user).
struct EchoPrompt {
    std::string text;
    std::string whyNot;
};

// Draws the prompts: a character or a group (kGroupLength characters) from the learned set, a word from the
// word list (words of letters, digits and punctuation only, up to kMaxWordLength, in upper case). A prompt is
// never the same as the one before it when another can be drawn.
class EchoPrompts {
public:
    EchoPrompts(EchoSources sources, std::function<std::uint32_t(std::uint32_t n)> draw);
    EchoPrompt next(EchoKind kind);

    static constexpr int kGroupLength = 3;
    static constexpr std::size_t kMaxWordLength = 10;

private:
    EchoSources sources_;
    std::function<std::uint32_t(std::uint32_t)> draw_;
    std::string last_;
};

// The answer keyed back is right when it reads as the prompt, by the drills' one rule (records::AnswerText):
// letters in either case, spaces not counted.
bool EchoMatches(std::string_view prompt, std::string_view answer);

// One answer judged.
struct EchoJudgement {
    EchoKind kind = EchoKind::Character;
    std::string prompt;  // Windows-1252
    std::string answer;  // as compared (records::AnswerText of what was decoded); empty when nothing was keyed
    bool correct = false;
};

// The echo drill's round, with no window: a prompt is drawn and sounded through the engine, the learner keys
// it back through the sending session, and the answer is taken at the first word space after something was
// keyed (or at check()), judged, kept in the sending results, and, when going on by itself, followed by the
// next prompt kNextAfter later.
//
// Keying is ignored while a prompt sounds. A prompt sounds whatever Cancel was pressed before it (the runs'
// Cancelled flag stays set while the program is idle, and is put back afterwards); a Cancel while it sounds or
// stop() cuts it short, and a prompt not heard whole waits for no answer and is not scored. The decoder is told
// to expect the character speed the prompts sound at (Code Attributes), so that the first answer reads right.
class EchoDrill {
public:
    struct Hooks {
        std::function<void()> sounding;           // a prompt begins to sound
        std::function<void(bool heard)> sounded;  // it has sounded: whole (waits for its answer) or cut short
        std::function<void(const EchoJudgement&, const std::string& keepProblem)> judged;  // problem may be empty
        std::function<void(const std::string& whyNot)> noPrompt;  // none could be drawn (Windows-1252)
    };
    struct Engine {
        platform::Clock& clock;
        platform::EventPump& pump;
        engine::CodeEngine& engine;
        engine::CharacterSender& sender;
        records::RunState& run;
        const records::CodeAttributes& live;
    };

    EchoDrill(Engine engine, SendingSession& session, SendingRecords& records, EchoSources sources, std::uint32_t seed,
              Hooks hooks);
    EchoDrill(const EchoDrill&) = delete;
    EchoDrill& operator=(const EchoDrill&) = delete;
    ~EchoDrill();

    // The kind the next prompt is drawn of.
    void setKind(EchoKind kind) { kind_ = kind; }
    EchoKind kind() const { return kind_; }
    // Whether the next prompt follows a judged answer by itself.
    void setGoOn(bool goOn) { goOn_ = goOn; }

    // Draws the next prompt and sounds it (nothing while one sounds).
    void next();
    // Sounds the prompt again.
    void repeat();
    // Takes what was keyed as the answer now.
    void check();
    // The session decoded `added`: a word space after something keyed ends the answer.
    void decoded(std::string_view added);
    // A contact of the learner's key: to the session, unless a prompt sounds.
    void contact(const platform::ContactEdge& edge);
    // The window closes: a prompt sounding stops, none waits for its answer, none follows.
    void stop();

    bool sounding() const { return sounding_; }
    bool waiting() const { return waiting_; }
    const std::string& prompt() const { return prompt_; }
    int answered() const { return answered_; }
    int right() const { return right_; }

    // [program s] The pause after a judged answer before the next prompt sounds by itself.
    static constexpr double kNextAfter = 1.5;

private:
    void sound();
    void judge();

    Engine engine_;
    SendingSession& session_;
    SendingRecords& records_;
    EchoPrompts prompts_;
    Hooks hooks_;
    EchoKind kind_ = EchoKind::Character;
    EchoKind promptKind_ = EchoKind::Character;  // the kind of the prompt drawn last
    bool goOn_ = true;
    std::string prompt_;
    bool sounding_ = false;
    bool stopping_ = false;                   // stop() came while a prompt sounds
    bool waiting_ = false;                    // a prompt has sounded and waits for its answer
    std::optional<ExpectedTiming> expected_;  // what the decoder was last told to expect
    int answered_ = 0;
    int right_ = 0;
    std::uint64_t generation_ = 0;  // a scheduled next prompt is void once another began or the drill stopped
    // The pump's timers outlive a drill destroyed before they fire: they hold this only weakly.
    std::shared_ptr<EchoDrill*> self_ = std::make_shared<EchoDrill*>(this);
};

}  // namespace tavo::sending
