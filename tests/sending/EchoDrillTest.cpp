// The echo drill: prompts drawn from the learned characters and the word list, answers compared as a learner
// means them, the drill's round on virtual time with no window (a prompt sounded, keyed back, judged, kept, the
// next one following), and the window that shows it.
#include "engine/CodeEngine.h"
#include "platform/files/Cp1252.h"
#include "records/CharacterSelection.h"
#include "records/CodeAttributes.h"
#include "records/RunState.h"
#include "sending/EchoDrill.h"
#include "sending/EchoDrillForm.h"
#include "sending/KeyingInputs.h"
#include "sending/SendingRig.h"
#include "sending/SendingSession.h"
#include "support/LayoutChecks.h"
#include "support/LearnedCourse.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>

#include <functional>
#include <set>

#include <gtest/gtest.h>

namespace tavo::sending {
namespace {

TEST(EchoMatchTest, AnAnswerIsRightWhenItReadsAsThePrompt)
{
    struct Case {
        const char* prompt;
        const char* answer;
        bool right;
    };
    const Case cases[] = {
        {"PARIS", "PARIS", true},    {"PARIS", "paris ", true}, {"CQ DX", "CQ  DX", true}, {"PARIS", "PARI", false},
        {"PARIS", "PARIS E", false}, {"K", "", false},          {"", "", false},           {"?", "?", true},
        {"ABC", "[.-.-.-.]", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EchoMatches(c.prompt, c.answer), c.right) << c.prompt << " / " << c.answer;
}

TEST(EchoPromptsTest, PromptsComeFromTheSourcesAndNeverRepeatAtOnce)
{
    std::uint32_t seed = 1;
    auto draw = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    EchoPrompts prompts({[] { return std::string("kmr k"); },
                         [] { return std::vector<std::string>{"the", "QTH", "R2D2", "a b", "", "verylongword"}; }},
                        draw);
    std::string last;
    for (int i = 0; i < 50; ++i) {
        const EchoPrompt p = prompts.next(EchoKind::Character);
        ASSERT_EQ(p.text.size(), 1u);
        EXPECT_NE(std::string("KMR").find(p.text), std::string::npos) << p.text;
        EXPECT_NE(p.text, last);
        last = p.text;
    }
    for (int i = 0; i < 20; ++i) {
        const EchoPrompt p = prompts.next(EchoKind::Group);
        ASSERT_EQ(p.text.size(), static_cast<std::size_t>(EchoPrompts::kGroupLength));
        EXPECT_EQ(p.text.find_first_not_of("KMR"), std::string::npos) << p.text;
    }
    for (int i = 0; i < 20; ++i) {
        const EchoPrompt p = prompts.next(EchoKind::Word);
        EXPECT_TRUE(p.text == "THE" || p.text == "QTH" || p.text == "R2D2") << p.text;
    }
}

TEST(EchoPromptsTest, WithoutASourceThePromptSaysWhy)
{
    EchoPrompts none({}, [](std::uint32_t) { return 0u; });
    EXPECT_EQ(none.next(EchoKind::Word).whyNot,
              "No drill word list was given to the echo drill: choose characters or groups.");
    EXPECT_NE(none.next(EchoKind::Character).whyNot.find("No characters have been learned yet"), std::string::npos);
    EchoPrompts empty({[] { return std::string(); }, [] { return std::vector<std::string>{}; }},
                      [](std::uint32_t) { return 0u; });
    EXPECT_TRUE(empty.next(EchoKind::Group).text.empty());
    EXPECT_EQ(empty.next(EchoKind::Word).whyNot, "The drill word list holds no words to send.");
}

// The marks a text sounds.
std::size_t MarksOf(const std::string& text)
{
    std::size_t marks = 0;
    for (char c : text)
        marks += engine::StandardPattern(static_cast<std::uint8_t>(c)).value_or("").size();
    return marks;
}

// The drill with no window: the learner's straight key goes to it as contacts on the virtual clock, and the
// learned characters come from a course on disk with lesson 4 reached (K M U R E), read as the program reads them.
struct EchoRound : ::testing::Test {
    test::SendingWorld w;
    test::LearnedCourse course{w, 4};
    records::RunState run;
    records::CharacterSelection selection;
    engine::CodeEngine engine{w.clock, w.pump, w.tone, w.live};
    engine::CharacterSender sender{engine, run, selection};
    SendingSession session{w.clock, w.pump, w.tone, w.live};
    std::vector<std::string> shown;  // what the hooks told, in order
    std::vector<EchoJudgement> judged;
    EchoDrill drill{{w.clock, w.pump, engine, sender, run, w.live},
                    session,
                    w.records,
                    EchoSources{[this] { return course.learned(); },
                                [] {
                                    return std::vector<std::string>{"PARIS", "TEST"};
                                }},
                    7u,
                    EchoDrill::Hooks{[this] { shown.emplace_back("sounding"); },
                                     [this](bool heard) { shown.emplace_back(heard ? "heard" : "cut short"); },
                                     [this](const EchoJudgement& j, const std::string& problem) {
                                         judged.push_back(j);
                                         shown.push_back("judged " + problem);
                                     },
                                     [this](const std::string& whyNot) { shown.push_back(whyNot); }}};

    EchoRound()
    {
        session.setMode(KeyerMode::Straight);
        session.textAdded = [this](std::string_view added) { drill.decoded(added); };
        drill.setGoOn(false);
    }
    // Keys `text` with the straight key, `afterMs` from now, at `ditMs` a dit; runs until well after it, or
    // (`untilJudged`) only until the answer has been taken.
    void keyBack(const std::string& text, double ditMs = 60.0, bool untilJudged = false, double afterMs = 500.0)
    {
        std::vector<test::Press> presses;
        const double start = w.clock.now() * 1000.0 + afterMs;
        const double end = test::StraightKeying(text, ditMs, start, presses);
        for (const test::Press& p : presses)
            w.pump.atMs(p.ms, [this, p] { drill.contact({platform::KeyContact::Straight, p.closed, p.ms / 1000.0}); });
        const std::size_t before = judged.size();
        while (w.clock.now() * 1000.0 < end + 3000.0 && !(untilJudged && judged.size() > before))
            w.pump.waitUntil(w.clock.now() + 0.01);
    }
};

// The prompts are the characters of the lessons reached, read from the course's file the first time the drill
// asks, and groups of them.
TEST_F(EchoRound, PromptsAreTheCharactersOfTheLessonsReached)
{
    std::set<char> asked;
    for (int i = 0; i < 60; ++i) {
        drill.next();
        ASSERT_EQ(drill.prompt().size(), 1u);
        asked.insert(drill.prompt()[0]);
    }
    EXPECT_EQ(asked, (std::set<char>{'E', 'K', 'M', 'R', 'U'}));
    drill.setKind(EchoKind::Group);
    drill.next();
    EXPECT_EQ(drill.prompt().size(), 3u);
    EXPECT_EQ(drill.prompt().find_first_not_of("KMURE"), std::string::npos) << drill.prompt();
}

TEST_F(EchoRound, AnAnswerIsJudgedKeptAndTheNextPromptFollowsByItself)
{
    drill.setKind(EchoKind::Word);
    drill.setGoOn(true);
    drill.next();
    EXPECT_TRUE(drill.waiting());
    EXPECT_EQ(shown, (std::vector<std::string>{"sounding", "heard"}));
    const std::string first = drill.prompt();
    keyBack(first, 60.0, true);
    ASSERT_EQ(judged.size(), 1u);
    EXPECT_EQ(judged[0].prompt, first);
    EXPECT_EQ(judged[0].answer, first);
    EXPECT_TRUE(judged[0].correct);
    EXPECT_EQ(judged[0].kind, EchoKind::Word);
    EXPECT_FALSE(drill.waiting());
    // kNextAfter later the next prompt has sounded, never the same word twice running.
    w.pump.waitUntil(w.clock.now() + EchoDrill::kNextAfter - 0.01);
    EXPECT_EQ(shown.size(), 3u) << "nothing before the pause is over";
    w.pump.waitUntil(w.clock.now() + 0.02);
    EXPECT_NE(drill.prompt(), first);
    EXPECT_TRUE(drill.waiting());
    keyBack("EEEEE", 60.0, true);
    ASSERT_EQ(judged.size(), 2u);
    EXPECT_FALSE(judged[1].correct);
    EXPECT_EQ(judged[1].answer, "EEEEE");
    EXPECT_EQ(drill.answered(), 2);
    EXPECT_EQ(drill.right(), 1);
    const QJsonArray echo = w.records.root().value("echo").toArray();
    ASSERT_EQ(echo.size(), 2);
    EXPECT_EQ(echo[0].toObject().value("prompt").toString().toStdString(), first);
    EXPECT_TRUE(echo[0].toObject().value("correct").toBool());
    EXPECT_FALSE(echo[1].toObject().value("correct").toBool());
    // Stopped (the window closed) during the pause: nothing follows.
    drill.stop();
    const std::size_t told = shown.size();
    w.pump.waitUntil(w.clock.now() + 2 * EchoDrill::kNextAfter);
    EXPECT_EQ(shown.size(), told);
}

TEST_F(EchoRound, CheckTakesWhatWasKeyedEvenNothing)
{
    drill.next();
    drill.check();
    ASSERT_EQ(judged.size(), 1u);
    EXPECT_EQ(judged[0].answer, "");
    EXPECT_FALSE(judged[0].correct);
    drill.check();
    EXPECT_EQ(judged.size(), 1u) << "an answer is taken once";
}

TEST_F(EchoRound, KeyingWhileThePromptSoundsIsIgnored)
{
    const double soundStart = w.clock.now();
    // The key pressed while the prompt sounds: the engine alone keys the tone meanwhile.
    w.pump.at(soundStart + 0.02, [this, soundStart] {
        drill.contact({platform::KeyContact::Straight, true, soundStart + 0.02});
    });
    w.pump.at(soundStart + 0.04, [this, soundStart] {
        drill.contact({platform::KeyContact::Straight, false, soundStart + 0.04});
    });
    drill.next();
    w.pump.waitUntil(w.clock.now() + 1.0);
    std::size_t ons = 0;
    for (const auto& edge : w.tone.edges)
        ons += edge.on ? 1 : 0;
    EXPECT_EQ(ons, MarksOf(drill.prompt())) << "the prompt " << drill.prompt() << " and a mark keyed into it";
    EXPECT_EQ(session.decoder().text(), "");
}

// The main window's Cancel leaves the runs' cancel flag set while the program is idle (pressed after a text run,
// or with none): a prompt sounds all the same and is answered, and the flag is left as it was.
TEST_F(EchoRound, APromptSoundsAfterTheMainWindowsCancel)
{
    run.Cancelled = true;
    drill.setKind(EchoKind::Word);
    drill.next();
    EXPECT_EQ(w.tone.marks().size(), MarksOf(drill.prompt())) << drill.prompt();
    EXPECT_TRUE(drill.waiting());
    EXPECT_TRUE(run.Cancelled);
    drill.repeat();
    EXPECT_EQ(w.tone.marks().size(), 2 * MarksOf(drill.prompt())) << drill.prompt();
    keyBack(drill.prompt());
    ASSERT_EQ(judged.size(), 1u);
    EXPECT_TRUE(judged[0].correct);
}

// A prompt stopped while it sounds (the main window's Cancel, the window closed) was not heard: it waits for no
// answer, check() and keying judge nothing, and repeat() sounds it whole.
TEST_F(EchoRound, APromptCutShortWaitsForNoAnswerAndIsNotJudged)
{
    struct Case {
        const char* what;
        std::function<void()> cut;
    };
    const Case cases[] = {
        {"Cancel", [this] { run.Cancelled = true; }},
        {"stopped", [this] { drill.stop(); }},
    };
    drill.setKind(EchoKind::Group);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run.Cancelled = false;
        shown.clear();
        const std::size_t before = w.tone.marks().size();
        w.pump.at(w.clock.now() + 0.05, c.cut);
        drill.next();
        EXPECT_LT(w.tone.marks().size() - before, MarksOf(drill.prompt())) << drill.prompt();
        EXPECT_EQ(shown, (std::vector<std::string>{"sounding", "cut short"}));
        EXPECT_FALSE(drill.waiting());
        drill.check();
        keyBack(drill.prompt());
        EXPECT_TRUE(judged.empty());
        EXPECT_TRUE(w.records.root().value("echo").toArray().isEmpty());
    }
    run.Cancelled = false;
    const std::size_t before = w.tone.marks().size();
    drill.repeat();
    EXPECT_EQ(w.tone.marks().size() - before, MarksOf(drill.prompt())) << drill.prompt();
    keyBack(drill.prompt());
    ASSERT_EQ(judged.size(), 1u);
    EXPECT_TRUE(judged[0].correct);
}

// The first answer of a drill is read at the speed the drill asks for (Code Attributes), with or without
// Farnsworth spacing: a single character keyed as the prompt sounded, a group at the character speed.
TEST(EchoRoundFirstAnswer, AFirstAnswerAtTheSpeedAskedReadsRight)
{
    struct Timing {
        int code;
        int character;
    };
    const Timing timings[] = {{5, 5}, {13, 13}, {20, 20}, {30, 30}, {5, 13}, {13, 20}, {20, 25}, {30, 40}};
    struct Prompt {
        const char* learned;
        EchoKind kind;
    };
    const Prompt prompts[] = {{"K", EchoKind::Character}, {"U", EchoKind::Character}, {"E", EchoKind::Character},
                              {"T", EchoKind::Character}, {"M", EchoKind::Character}, {"S", EchoKind::Character},
                              {"5", EchoKind::Character}, {"KMUR", EchoKind::Group}};
    test::SendingWorld w;
    records::RunState run;
    records::CharacterSelection selection;
    engine::CodeEngine engine{w.clock, w.pump, w.tone, w.live};
    engine::CharacterSender sender{engine, run, selection};
    for (const Timing& t : timings) {
        bool edited = false;
        ASSERT_TRUE(records::Update_Code_Attributes(t.code, t.character, w.live, edited));
        for (const Prompt& p : prompts) {
            SCOPED_TRACE(std::to_string(t.code) + "/" + std::to_string(t.character) + " wpm, " + p.learned);
            const char* learned = p.learned;
            SendingSession session(w.clock, w.pump, w.tone, w.live);
            session.setMode(KeyerMode::Straight);
            std::vector<EchoJudgement> judged;
            EchoDrill drill(
                {w.clock, w.pump, engine, sender, run, w.live}, session, w.records,
                EchoSources{[learned] { return std::string(learned); }, {}}, 3u,
                {{}, {}, [&judged](const EchoJudgement& j, const std::string&) { judged.push_back(j); }, {}});
            session.textAdded = [&drill](std::string_view added) { drill.decoded(added); };
            drill.setGoOn(false);
            drill.setKind(p.kind);
            drill.next();
            std::vector<test::Press> presses;
            const double end =
                test::StraightKeying(drill.prompt(), w.live.DurationOfDots, w.clock.now() * 1000.0 + 500.0, presses);
            for (const test::Press& press : presses)
                w.pump.atMs(press.ms, [&drill, press] {
                    drill.contact({platform::KeyContact::Straight, press.closed, press.ms / 1000.0});
                });
            w.pump.waitUntil((end + 5000.0) / 1000.0);
            ASSERT_EQ(judged.size(), 1u);
            EXPECT_TRUE(judged[0].correct) << drill.prompt() << " read as " << judged[0].answer;
        }
    }
}

// The window over the drill, its learned characters from a course on disk as in EchoRound.
struct EchoDrillTest : ::testing::Test {
    test::SendingWorld w;
    test::LearnedCourse course{w, 4};
    records::RunState run;
    records::CharacterSelection selection;
    engine::CodeEngine engine{w.clock, w.pump, w.tone, w.live};
    engine::CharacterSender sender{engine, run, selection};
    std::unique_ptr<TEchoDrillForm> form =
        std::make_unique<TEchoDrillForm>(w.services, w.live, engine, sender, run, w.serial, w.openSettings, w.records,
                                         EchoSources{[this] { return course.learned(); },
                                                     [] {
                                                         return std::vector<std::string>{"PARIS", "TEST"};
                                                     }},
                                         7u);
    double ditMs = 60.0;

    EchoDrillTest()
    {
        form->open();
        form->Settings->ModeBox->setCurrentIndex(0);  // straight key
        form->GoOnBox->setChecked(false);
    }
    // Keys `text` with the straight key from now on and runs until well after it, or (`untilScored`) only until
    // the answer has been taken.
    void keyBack(const std::string& text, bool untilScored = false)
    {
        std::vector<test::Press> presses;
        const double start = w.clock.now() * 1000.0 + 500.0;
        const double end = test::StraightKeying(text, ditMs, start, presses);
        for (const test::Press& p : presses)
            w.pump.atMs(p.ms, [this, p] {
                test::SendKey(*form->PadLabel, p.closed ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift,
                              test::kShiftL);
            });
        const int answered = form->answered();
        while (w.clock.now() * 1000.0 < end + 3000.0 && !(untilScored && form->answered() > answered))
            w.pump.waitUntil(w.clock.now() + 0.01);
    }
};

TEST_F(EchoDrillTest, AWordSoundedAndKeyedBackIsScoredAndKept)
{
    form->KindBox->setCurrentIndex(2);  // words
    // Warm the decoder up on the learner's speed first, as a learner's first answers do.
    form->NextClick();
    keyBack(form->prompt() + " " + form->prompt());
    const std::string first = form->prompt();
    EXPECT_EQ(form->answered(), 1);

    form->NextClick();
    const std::size_t edgesOfPrompt = w.tone.edges.size();
    EXPECT_NE(form->prompt(), first) << "the same prompt twice in a row";
    EXPECT_EQ(platform::fromQString(form->PromptLabel->text()), "Key it back.");
    keyBack(form->prompt());
    EXPECT_GT(w.tone.edges.size(), edgesOfPrompt) << "the sidetone sounds what the learner keys";
    EXPECT_EQ(form->answered(), 2);
    EXPECT_EQ(form->right(), 2);
    EXPECT_EQ(platform::fromQString(form->ResultLabel->text()), "Right!");
    EXPECT_EQ(platform::fromQString(form->ScoreLabel->text()), "2 of 2 right (100 %)");
    const QJsonArray echo = w.records.root().value("echo").toArray();
    ASSERT_EQ(echo.size(), 2);
    const QJsonObject last = echo[1].toObject();
    EXPECT_EQ(last.value("kind").toString(), "word");
    EXPECT_EQ(last.value("prompt").toString().toStdString(), form->prompt());
    EXPECT_EQ(last.value("answer").toString().toStdString(), form->prompt());
    EXPECT_TRUE(last.value("correct").toBool());
    EXPECT_NEAR(last.value("wpm").toDouble(), 20.0, 0.5);
}

TEST_F(EchoDrillTest, AWrongAnswerIsShownAndCountedAndTheNextPromptFollowsByItself)
{
    form->GoOnBox->setChecked(true);
    form->KindBox->setCurrentIndex(2);
    form->NextClick();
    const std::string prompt = form->prompt();
    keyBack("EEEEE", true);
    EXPECT_EQ(form->answered(), 1);
    EXPECT_EQ(form->right(), 0);
    EXPECT_EQ(w.records.root().value("echo").toArray().size(), 1);
    EXPECT_FALSE(w.records.root().value("echo").toArray()[0].toObject().value("correct").toBool());
    // 1.5 s after the answer the next prompt has sounded.
    EXPECT_EQ(platform::fromQString(form->PromptLabel->text()), "It was: " + prompt);
    w.pump.waitUntil(w.clock.now() + TEchoDrillForm::kNextAfter);
    EXPECT_NE(form->prompt(), prompt);
    EXPECT_EQ(platform::fromQString(form->PromptLabel->text()), "Key it back.");
}

// After a wrong answer, its result and the score shown, every text shows whole.
TEST_F(EchoDrillTest, NoTextIsClipped)
{
    form->KindBox->setCurrentIndex(2);  // words
    form->NextClick();
    keyBack(form->prompt() + " " + form->prompt());
    form->NextClick();
    keyBack("TEST PARIS");
    ASSERT_FALSE(form->ResultLabel->text().isEmpty());
    QApplication::processEvents();
    EXPECT_EQ(test::ClippedText(*form), std::vector<std::string>{});
}

// A prompt stopped while it sounds (the main window's Cancel, the window closed) was not heard: it waits for no
// answer, Check and keying score nothing, and Repeat sounds it whole.
TEST_F(EchoDrillTest, APromptCutShortWaitsForNoAnswerAndIsNotScored)
{
    struct Case {
        const char* what;
        std::function<void()> cut;
    };
    const Case cases[] = {
        {"Cancel", [this] { run.Cancelled = true; }},
        {"the window closed", [this] { form->close(); }},
    };
    form->KindBox->setCurrentIndex(1);  // groups of three characters
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run.Cancelled = false;
        const std::size_t before = w.tone.marks().size();
        w.pump.at(w.clock.now() + 0.05, c.cut);
        form->NextClick();
        EXPECT_LT(w.tone.marks().size() - before, MarksOf(form->prompt())) << form->prompt();
        EXPECT_EQ(platform::fromQString(form->PromptLabel->text()),
                  "The prompt was cut short: Repeat sounds it again.");
        form->open();
        form->CheckClick();
        keyBack(form->prompt());
        EXPECT_EQ(form->answered(), 0);
        EXPECT_TRUE(w.records.root().value("echo").toArray().isEmpty());
    }
    run.Cancelled = false;
    const std::size_t before = w.tone.marks().size();
    form->RepeatClick();
    EXPECT_EQ(w.tone.marks().size() - before, MarksOf(form->prompt())) << form->prompt();
    keyBack(form->prompt());
    EXPECT_EQ(form->answered(), 1);
    EXPECT_EQ(form->right(), 1);
}

TEST_F(EchoDrillTest, WithoutPromptsNextSaysWhy)
{
    TEchoDrillForm bare(w.services, w.live, engine, sender, run, w.serial, w.openSettings, w.records, EchoSources{},
                        1u);
    bare.KindBox->setCurrentIndex(2);
    bare.NextClick();
    ASSERT_EQ(w.boxes.shown.size(), 1u);
    EXPECT_EQ(w.boxes.shown[0].kind, "information");
    EXPECT_EQ(w.boxes.shown[0].text, "No drill word list was given to the echo drill: choose characters or groups.");
    EXPECT_TRUE(w.tone.edges.empty());
}

}  // namespace
}  // namespace tavo::sending
