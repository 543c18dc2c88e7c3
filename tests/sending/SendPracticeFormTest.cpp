// The Send Practice window on virtual time: keys, mouse buttons and a serial key decoded as they are keyed,
// the keyboard's repeats and bouncing contacts ignored, a key held for minutes, an adapter unplugged, and the
// window's commands.
#include "platform/files/Cp1252.h"
#include "records/CodeAttributes.h"
#include "sending/FistPlot.h"
#include "sending/KeyingInputs.h"
#include "sending/SendPracticeForm.h"
#include "sending/SendingRecords.h"
#include "sending/SendingRig.h"
#include "support/FontSets.h"
#include "support/LayoutChecks.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace tavo::sending {
namespace {

using test::Press;

struct SendPracticeTest : ::testing::Test {
    test::SendingWorld w;
    std::unique_ptr<TSendPracticeForm> form =
        std::make_unique<TSendPracticeForm>(w.services, w.live, w.serial, w.openSettings, w.records);
    double ditMs = 60.0;  // 20 wpm by the PARIS standard, 17 in the program's own measure

    SendPracticeTest() { form->open(); }

    QWidget& pad() { return *form->PadLabel; }
    std::string decoded() const { return platform::fromQString(form->DecodedMemo->toPlainText()); }
    // Keys `text` with the straight key (Left Shift) from `startMs`; returns where it ends.
    double keyStraight(const std::string& text, double startMs)
    {
        std::vector<Press> presses;
        const double end = test::StraightKeying(text, ditMs, startMs, presses);
        for (const Press& p : presses)
            w.pump.atMs(p.ms, [this, p] {
                test::SendKey(pad(), p.closed ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift, test::kShiftL);
            });
        return end;
    }
    void runTo(double ms) { w.pump.waitUntil(ms / 1000.0); }
};

TEST_F(SendPracticeTest, AStraightKeyOnTheKeyboardIsDecodedAsItIsKeyedAndTheToneFollowsIt)
{
    form->Settings->ModeBox->setCurrentIndex(0);  // straight key
    const double end = keyStraight("PARIS PARIS", 1000.0);
    runTo(end + 3000.0);
    EXPECT_EQ(decoded(), "PARIS PARIS ");
    // The sidetone: one tone-on and one off for every mark, each stamped where the key went down or up.
    std::vector<Press> presses;
    test::StraightKeying("PARIS PARIS", ditMs, 1000.0, presses);
    const auto marks = w.tone.marks();
    ASSERT_EQ(marks.size() * 2, presses.size());
    for (std::size_t i = 0; i < marks.size(); ++i)
        EXPECT_NEAR(marks[i].lengthMs, presses[2 * i + 1].ms - presses[2 * i].ms, 0.5) << "mark " << i;
    EXPECT_EQ(form->SpeedLabel->text(), "17 wpm");
}

TEST_F(SendPracticeTest, ThePaddlesKeyTheIambicKeyerAtTheCodeAttributesSpeed)
{
    form->Settings->ModeBox->setCurrentIndex(2);  // iambic B
    const KeyerTiming timing = KeyerTimingFor(w.live, kRecordWeight);
    // Each element is asked for by a tap of its paddle as the keyer ends the space before it.
    double t = 1000.0;
    for (const std::string word : {"PARIS", "PARIS"}) {
        for (char c : word) {
            const std::string_view pattern = engine::StandardPattern(static_cast<std::uint8_t>(c)).value();
            for (char e : pattern) {
                const std::uint32_t side = e == '.' ? test::kControlL : test::kControlR;
                w.pump.atMs(t, [this, side] { test::SendKey(pad(), QEvent::KeyPress, Qt::Key_Control, side); });
                w.pump.atMs(t + 10, [this, side] { test::SendKey(pad(), QEvent::KeyRelease, Qt::Key_Control, side); });
                t += (e == '.' ? timing.ditMs : timing.dahMs) + timing.spaceMs;
            }
            t += 2 * timing.ditMs;
        }
        t += 4 * timing.ditMs;
    }
    runTo(t + 3000.0);
    EXPECT_EQ(decoded(), "PARIS PARIS ");
}

TEST_F(SendPracticeTest, TheMouseOverThePadKeysThePaddles)
{
    form->Settings->ModeBox->setCurrentIndex(0);
    std::vector<Press> presses;
    const double end = test::StraightKeying("TEST TEST", ditMs, 1000.0, presses);
    for (const Press& p : presses)
        w.pump.atMs(p.ms, [this, p] {
            test::SendMouse(pad(), p.closed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, Qt::LeftButton);
        });
    runTo(end + 3000.0);
    EXPECT_EQ(decoded(), "TEST TEST ");
}

// The interface thread stalls (the machine froze, a redraw ran long) while a 30 ms tap is made: the press and
// the release are handled together 100 ms late. Dated by their events' own times they keep the tap's length,
// so the straight key's mark is 30 ms long and the paddle's dit is sent (as the keyer keys them: where the
// sidetone places a late edge is its own affair).
TEST_F(SendPracticeTest, AStalledInterfaceThreadNeitherLosesNorShortensA30MsTap)
{
    struct Case {
        const char* what;
        int mode;  // index in the mode box
        bool mouse;
        double markMs;  // the stalled tap's mark in the sidetone
    };
    const KeyerTiming timing = KeyerTimingFor(w.live, kRecordWeight);
    const std::vector<Case> cases = {
        {"straight key on the keyboard", 0, false, 30.0},
        {"straight key on the mouse", 0, true, 30.0},
        {"dit paddle on the keyboard", 2, false, timing.ditMs},
    };
    std::vector<double> marks;  // [ms] as keyed
    double onMs = 0.0;
    form->session().keyed = [&](const KeyingEdge& e) {
        if (e.on)
            onMs = e.timeMs;
        else
            marks.push_back(e.timeMs - onMs);
    };
    double t = 1000.0;             // [program ms]
    constexpr double xBase = 5e6;  // [ms] the window system's clock, far from the program's
    for (const Case& c : cases) {
        form->Settings->ModeBox->setCurrentIndex(c.mode);
        marks.clear();
        // A 30 ms tap made at `at` whose press and release are handled at the times given [program ms].
        const auto tap = [this, &c](double at, double pressHandled, double releaseHandled) {
            for (const bool down : {true, false}) {
                const auto x = static_cast<std::uint64_t>(xBase + at + (down ? 0.0 : 30.0));
                w.pump.atMs(down ? pressHandled : releaseHandled, [this, &c, down, x] {
                    if (c.mouse)
                        test::SendMouse(pad(), down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease,
                                        Qt::LeftButton, x);
                    else
                        test::SendKey(pad(), down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Control,
                                      test::kControlL, false, x);
                });
            }
        };
        tap(t, t, t + 30.0);                      // handled as it happens
        tap(t + 2000.0, t + 2130.0, t + 2130.0);  // handled 100 ms after the release, both at once
        runTo(t + 4000.0);
        ASSERT_EQ(marks.size(), 2u) << c.what;
        EXPECT_NEAR(marks[0], c.markMs, 0.5) << c.what << ": the tap handled at once";
        EXPECT_NEAR(marks[1], c.markMs, 0.5) << c.what << ": the tap handled late";
        t += 5000.0;
    }
}

TEST_F(SendPracticeTest, TheKeyboardsRepeatsOfAHeldKeyAreOneMark)
{
    form->Settings->ModeBox->setCurrentIndex(0);
    const double end = keyStraight("PARIS PARIS", 1000.0);
    // X repeats a held key as release and press pairs marked as repeats, every 30 ms after the first 500 ms:
    // each of the dahs here is held long enough for a few.
    std::vector<Press> presses;
    test::StraightKeying("PARIS PARIS", ditMs, 1000.0, presses);
    for (std::size_t i = 0; i + 1 < presses.size(); i += 2)
        for (double r = presses[i].ms + 25; r < presses[i + 1].ms - 5; r += 30)
            w.pump.atMs(r, [this] {
                test::SendKey(pad(), QEvent::KeyRelease, Qt::Key_Shift, test::kShiftL, true);
                test::SendKey(pad(), QEvent::KeyPress, Qt::Key_Shift, test::kShiftL, true);
            });
    runTo(end + 3000.0);
    EXPECT_EQ(decoded(), "PARIS PARIS ");
}

TEST_F(SendPracticeTest, ABouncingSerialKeyIsDecodedAndAnUnplugIsToldOnce)
{
    form->Settings->ModeBox->setCurrentIndex(0);
    form->Settings->PortEdit->setText("/dev/ttyUSB0");
    form->Settings->SerialButton->click();
    ASSERT_TRUE(w.serial.isOpen());
    EXPECT_EQ(w.serial.opened.back().port, "/dev/ttyUSB0");
    std::vector<Press> presses;
    const double end = test::StraightKeying("PARIS PARIS", ditMs, 1000.0, presses);
    for (const Press& p : presses)
        w.pump.atMs(p.ms, [this, p] {
            // Each closing and opening chatters for 3 ms before it holds.
            const double s = p.ms / 1000.0;
            w.serial.edge(platform::KeyContact::Straight, p.closed, s);
            w.serial.edge(platform::KeyContact::Straight, !p.closed, s + 0.001);
            w.serial.edge(platform::KeyContact::Straight, p.closed, s + 0.003);
        });
    // Unplugged while the key is held down.
    w.pump.atMs(end + 1000, [this] { w.serial.edge(platform::KeyContact::Straight, true, w.clock.now()); });
    w.pump.atMs(end + 1100, [this] { w.serial.unplug(w.clock.now()); });
    runTo(end + 4000.0);
    EXPECT_EQ(decoded().substr(0, 12), "PARIS PARIS ");
    std::vector<std::string> errors;
    for (const auto& box : w.boxes.shown)
        if (box.kind == "error")
            errors.push_back(box.text);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "The key on /dev/ttyUSB0 stopped: the adapter was unplugged or failed.");
    EXPECT_FALSE(w.tone.sounding()) << "the key held as the adapter went keys on";
    EXPECT_EQ(form->Settings->SerialButton->text(), "&Open Port");
}

TEST_F(SendPracticeTest, AMissingPortIsNamedAndTheWindowGoesOn)
{
    w.serial.refusal = "The key on /dev/ttyUSB9 cannot be used: there is no such port.";
    form->Settings->PortEdit->setText("/dev/ttyUSB9");
    form->Settings->SerialButton->click();
    ASSERT_EQ(w.boxes.shown.size(), 1u);
    EXPECT_EQ(w.boxes.shown[0].text, w.serial.refusal);
    form->Settings->ModeBox->setCurrentIndex(0);
    runTo(keyStraight("PARIS PARIS", 1000.0) + 3000.0);
    EXPECT_EQ(decoded(), "PARIS PARIS ");
}

TEST_F(SendPracticeTest, AKeyHeldForMinutesHangsNothingAndTheDecoderComesBack)
{
    form->Settings->ModeBox->setCurrentIndex(0);
    w.pump.atMs(1000, [this] { test::SendKey(pad(), QEvent::KeyPress, Qt::Key_Shift, test::kShiftL); });
    w.pump.atMs(181000, [this] { test::SendKey(pad(), QEvent::KeyRelease, Qt::Key_Shift, test::kShiftL); });
    const double end = keyStraight("PARIS PARIS PARIS", 183000.0);
    runTo(end + 3000.0);
    const std::string text = decoded();
    ASSERT_GE(text.size(), 12u);
    EXPECT_EQ(text.substr(text.size() - 12), "PARIS PARIS ") << text;
    EXPECT_LT(w.pump.passes(), 100000) << "a held key costs timers";
}

TEST_F(SendPracticeTest, SaveCopyAndClearTheDecodedTextAndClearKeepsTheFist)
{
    form->SaveClick();
    form->CopyClick();
    ASSERT_EQ(w.boxes.shown.size(), 2u);  // nothing to save or copy yet: said so, no dialog
    EXPECT_EQ(w.boxes.shown[0].text, "Nothing has been decoded yet: there is no text to save.");
    EXPECT_TRUE(w.files.requests.empty());

    form->Settings->ModeBox->setCurrentIndex(0);
    runTo(keyStraight("PARIS PARIS", 1000.0) + 3000.0);
    const QString path = w.dir.filePath("sent.txt");
    w.files.saveAnswers.push_back(path.toStdString());
    form->SaveClick();
    ASSERT_EQ(w.files.requests.size(), 1u);
    EXPECT_EQ(w.files.requests[0].title, "Save Decoded Text");
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("PARIS PARIS \r\n"));
    form->CopyClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "PARIS PARIS ");

    form->ClearClick();
    EXPECT_EQ(form->DecodedMemo->toPlainText(), "");
    const QJsonArray fists = w.records.root().value("fist").toArray();
    ASSERT_EQ(fists.size(), 1);
    EXPECT_EQ(fists[0].toObject().value("characters").toInt(), 10);
    EXPECT_NEAR(fists[0].toObject().value("wpm").toDouble(), 20.0, 0.5);
    // The figures start afresh.
    EXPECT_EQ(form->Plot->report().characters, 0);
    EXPECT_EQ(w.boxes.shown.size(), 2u);
}

// Keying at a speed set in Code Attributes reads as that speed: the program counts a dit of 1025 / speed ms, as
// Code Attributes times it (the PARIS figure, 1200 / dit, beside it in the figures). Clear starts afresh.
TEST(SendPracticeSpeed, KeyingAtTheProgramsOwnSpeedShowsThatSpeed)
{
    struct Case {
        int wpm;
        const char* shown;
        const char* figures;
    };
    const Case cases[] = {
        {5, "5 wpm", "Speed 5 wpm (PARIS 6 wpm, dit 205 ms)"},
        {13, "13 wpm", "Speed 13 wpm (PARIS 15 wpm, dit 79 ms)"},
        {20, "20 wpm", "Speed 20 wpm (PARIS 24 wpm, dit 51 ms)"},
        {30, "30 wpm", "Speed 30 wpm (PARIS 35 wpm, dit 34 ms)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wpm);
        test::SendingWorld w;
        bool edited = false;
        ASSERT_TRUE(records::Update_Code_Attributes(c.wpm, c.wpm, w.live, edited));
        TSendPracticeForm form(w.services, w.live, w.serial, w.openSettings, w.records);
        form.open();
        form.Settings->ModeBox->setCurrentIndex(0);
        std::vector<Press> presses;
        const double end = test::StraightKeying("PARIS PARIS", w.live.DurationOfDots, 1000.0, presses);
        for (const Press& p : presses)
            w.pump.atMs(p.ms, [&form, p] {
                test::SendKey(*form.PadLabel, p.closed ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift,
                              test::kShiftL);
            });
        w.pump.waitUntil((end + 3000.0) / 1000.0);
        ASSERT_EQ(platform::fromQString(form.DecodedMemo->toPlainText()), "PARIS PARIS ");
        EXPECT_EQ(platform::fromQString(form.SpeedLabel->text()), c.shown);
        const std::string figures = platform::fromQString(form.FiguresLabel->text());
        EXPECT_EQ(figures.rfind(c.figures, 0), 0u) << figures;
        form.ClearClick();
        EXPECT_EQ(platform::fromQString(form.SpeedLabel->text()), "-- wpm");
    }
}

// The big figure is the figures' own: a fist that changed speed on the way shows one speed in both places.
TEST_F(SendPracticeTest, TheBigSpeedFigureIsTheFiguresOwn)
{
    form->Settings->ModeBox->setCurrentIndex(0);
    ditMs = 79.0;
    double end = keyStraight("PARIS PARIS PARIS", 1000.0);
    ditMs = 51.0;
    end = keyStraight(" PARIS", end);
    runTo(end + 3000.0);
    ASSERT_EQ(decoded(), "PARIS PARIS PARIS PARIS ");
    const std::string figures = platform::fromQString(form->FiguresLabel->text());
    EXPECT_EQ(figures.rfind("Speed " + platform::fromQString(form->SpeedLabel->text()) + " ", 0), 0u)
        << platform::fromQString(form->SpeedLabel->text()) << " / " << figures;
}

TEST_F(SendPracticeTest, TheFistFiguresAreShownAsTextBesideThePlots)
{
    form->Settings->ModeBox->setCurrentIndex(0);
    runTo(keyStraight("PARIS PARIS PARIS", 1000.0) + 3000.0);
    const std::string figures = platform::fromQString(form->FiguresLabel->text());
    EXPECT_NE(figures.find("Speed 17 wpm (PARIS 20 wpm, dit 60 ms)"), std::string::npos) << figures;
    EXPECT_NE(figures.find("Dah/dit ratio 3.00"), std::string::npos) << figures;
    EXPECT_EQ(form->Plot->accessibleDescription(), form->FiguresLabel->text() + "\n");
    EXPECT_EQ(form->Plot->report().elements[0].count, 3 * 10);  // the ten dits of PARIS, three times
}

TEST_F(SendPracticeTest, AFistWithShortCharacterSpacesIsToldSoAndPlotted)
{
    form->Settings->ModeBox->setCurrentIndex(0);
    // Marks and element spaces spread by up to 15 %, character spaces of 2 dit lengths instead of 3.
    std::uint32_t seed = 5;
    auto jitter = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return 1.0 + 0.3 * (static_cast<double>((seed >> 16) % 1000) / 1000.0 - 0.5);
    };
    double t = 1000.0;
    for (const char* word : {"CQ", "CQ", "DE", "PARIS", "TEST", "PARIS", "K"}) {
        for (const char* c = word; *c != '\0'; ++c) {
            const std::string_view pattern = engine::StandardPattern(static_cast<std::uint8_t>(*c)).value();
            for (char e : pattern) {
                const double length = (e == '.' ? ditMs : 3 * ditMs) * jitter();
                w.pump.atMs(t, [this] { test::SendKey(pad(), QEvent::KeyPress, Qt::Key_Shift, test::kShiftL); });
                w.pump.atMs(t + length,
                            [this] { test::SendKey(pad(), QEvent::KeyRelease, Qt::Key_Shift, test::kShiftL); });
                t += length + ditMs * jitter();
            }
            t += ditMs;  // a character space of 2
        }
        t += 5 * ditMs;  // a word space of 7
    }
    runTo(t + 3000.0);
    EXPECT_EQ(decoded(), "CQ CQ DE PARIS TEST PARIS K ");
    const FistReport& report = form->Plot->report();
    EXPECT_NEAR(report.characterSpaceRatio, 2.0, 0.3);
    const std::string figures = platform::fromQString(form->FiguresLabel->text());
    EXPECT_NE(figures.find("character spaces are short"), std::string::npos) << figures;
    // With TAVO_SCREENSHOT_DIR set (under Xvfb), the window is saved there as send-practice.png.
    if (const char* dir = std::getenv("TAVO_SCREENSHOT_DIR")) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->grab().save(QString::fromLocal8Bit(dir) + "/send-practice.png"));
    }
}

// With a fist keyed and analysed (its histograms and figures shown, the decoded text long), every text shows
// whole.
TEST_F(SendPracticeTest, NoTextIsClipped)
{
    form->Settings->ModeBox->setCurrentIndex(0);
    runTo(keyStraight("CQ CQ DE PARIS PARIS TEST 73", 1000.0) + 3000.0);
    ASSERT_GT(form->Plot->report().characters, 10);
    QApplication::processEvents();
    EXPECT_EQ(test::ClippedText(*form), std::vector<std::string>{});
}

// Send Practice's and Echo Drill's layout under every font set the tests know that the machine has.
TEST(FontSets, NoTextIsClippedInTheSendingWindowsUnderEverySet)
{
    EXPECT_GE(
        test::RunUnderEveryFontSet(QStringLiteral("SendPracticeTest.NoTextIsClipped:EchoDrillTest.NoTextIsClipped")),
        2);
}

// The window never opens beyond the screen (800 x 600 here, less than the window asks for): it is made to fit
// and what it cannot show scrolls, and a field that Tab reaches is scrolled into sight.
TEST_F(SendPracticeTest, TheWindowFitsTheScreenAndTabScrollsToEachControl)
{
    const QRect free = form->screen()->availableGeometry();
    EXPECT_TRUE(free.contains(form->frameGeometry()))
        << form->frameGeometry().width() << " x " << form->frameGeometry().height() << " on " << free.width() << " x "
        << free.height();
    auto* scroller = form->findChild<QScrollArea*>(QStringLiteral("ContentScroller"));
    ASSERT_NE(scroller, nullptr);
    QApplication::setActiveWindow(form.get());
    pad().setFocus();
    QLineEdit* port = form->Settings->PortEdit;
    for (int i = 0; i < 40 && QApplication::focusWidget() != port; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), port);
    // Where the user types is in sight (a scroll area brings a text field's cursor into view).
    const QRect cursor = port->inputMethodQuery(Qt::ImCursorRectangle)
                             .toRect()
                             .translated(port->mapTo(scroller->viewport(), QPoint(0, 0)));
    EXPECT_TRUE(scroller->viewport()->rect().contains(cursor));
}

TEST_F(SendPracticeTest, SettingsChangedInTheWindowAreKeptForTheNextOpening)
{
    form->Settings->ModeBox->setCurrentIndex(1);  // iambic A
    form->Settings->WeightBox->setValue(3.5);
    form->Settings->DitKeyButton->click();
    test::SendKey(pad(), QEvent::KeyPress, Qt::Key_Period, 0x2e);  // the next key pressed is the dit key
    EXPECT_EQ(form->Settings->DitKeyButton->text(), ".");
    form->Settings->DahButtonBox->setCurrentIndex(form->Settings->DahButtonBox->findText("Middle"));
    form.reset();
    form = std::make_unique<TSendPracticeForm>(w.services, w.live, w.serial, w.openSettings, w.records);
    form->open();
    EXPECT_EQ(form->session().mode(), KeyerMode::IambicA);
    EXPECT_EQ(form->session().weight(), 3.5);
    EXPECT_EQ(form->inputs().map().ditKey, (platform::KeyBinding{Qt::Key_Period, 0}));
    EXPECT_EQ(form->inputs().map().dahButton, Qt::MiddleButton);
    EXPECT_NE(form->PadLabel->text().indexOf(". dit"), -1) << form->PadLabel->text().toStdString();
    EXPECT_TRUE(w.boxes.shown.empty());
}

TEST_F(SendPracticeTest, F1OpensTheWindowsTopic)
{
    QApplication::setActiveWindow(form.get());
    QTest::keyClick(&pad(), Qt::Key_F1);  // through the window's shortcuts, as the desktop delivers it
    form->HelpButton->click();
    EXPECT_EQ(w.help.topics, (std::vector<int>{141, 141}));
}

}  // namespace
}  // namespace tavo::sending
