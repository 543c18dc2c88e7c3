/*
 * Drives the code-attributes dialog through a fixture that owns the fake world, the timing record
 * with its live and dialog copies, a run state, a code engine and the command whose click handler
 * creates the form. Each test reaches controls by object name, types through key clicks and
 * presses the arrows and buttons the way a user would. It then checks the fields, the working and
 * live timing, the two mode flags, the grey colour, the message boxes and the tone edges. Pump
 * callbacks scheduled at given milliseconds act while a Test sequence is sounding.
 */
#include "engine/CodeAttrForm.h"

#include "engine/CodeEngine.h"
#include "records/RunState.h"
#include "support/FakeServices.h"
#include "support/FontSets.h"
#include "support/LayoutChecks.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace tavo::engine {

using records::CodeAttributes;
using records::TimingState;

namespace {

struct CodeAttrFixture : ::testing::Test {
    // Every call goes through the command's click handler: the first call creates the form, and
    // later calls reuse it and reload its fields from the committed timing.
    TCodeAttrForm& open()
    {
        command.Codeattributes1Click();
        return *command.form();
    }
    // A row's field and its arrows, found as the user finds them: by the row (the objects' names).
    static QLineEdit* edit(const TCodeAttrForm& f, const char* row)
    {
        // Edits are named by the row plus "Edit", so "CodeSpeed" finds "CodeSpeedEdit"; the row is
        // printed when none is found.
        auto* e = f.findChild<QLineEdit*>(QString::fromLatin1(row) + "Edit");
        EXPECT_NE(e, nullptr) << row;
        return e;
    }
    static QToolButton* arrow(const TCodeAttrForm& f, const char* row, bool up)
    {
        // The arrows are the tool buttons UpButton and DownButton inside the row's SpinButton
        // widget; null comes back when that widget is absent.
        const auto* spin = f.findChild<QWidget*>(QString::fromLatin1(row) + "SpinButton");
        EXPECT_NE(spin, nullptr) << row;
        return spin == nullptr ? nullptr : spin->findChild<QToolButton*>(up ? "UpButton" : "DownButton");
    }
    // The character speed is drawn grey while the timing is custom.
    static bool charSpeedGreyed(const TCodeAttrForm& f)
    {
        // Only the Text role of the field's palette is compared, so this reports the colour and
        // not whether the field can be edited.
        return edit(f, "CharSpeed")->palette().color(QPalette::Text) == QColor(0xC0, 0xC0, 0xC0);
    }
    // Replaces the field's text as the user would: select everything and type over it.
    static void type(QLineEdit* edit, const char* text)
    {
        // Select-all followed by Backspace empties the field through key events, so type with ""
        // leaves it blank.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    std::vector<std::string> fields(TCodeAttrForm& f) const
    {
        std::vector<std::string> texts;
        // The nine rows in dialog order, which is the order of every expected Fields vector below.
        for (const char* row :
             {"CodeSpeed", "CharSpeed", "DelayForFastCPU", "FreqOfTone", "DurationOfDots", "DurationOfDashes",
              "PauseAfterDotsDashes", "PauseBetweenCharacters", "PauseBetweenWords"})
            texts.push_back(edit(f, row)->text().toStdString());
        return texts;
    }
    std::vector<std::string> lastBoxes() const
    {
        std::vector<std::string> texts;
        // Each box becomes its kind, a colon and its text, as in "error: The Code Speed must be
        // between 3 and 50.".
        for (const auto& b : world.boxes.shown)
            texts.push_back(b.kind + ": " + b.text);
        return texts;
    }

    test::FakeWorld world;
    TimingState timing;
    records::RunState run;
    // Members are built in declaration order: the engine holds the fake clock, pump and tone and
    // timing.Live, and the command holds the engine, so each must be declared after what it uses.
    CodeEngine engine{world.clock, world.pump, world.tone, timing.Live};
    CodeAttributesCommand command{timing, run, engine, world.services, nullptr};
};

using Fields = std::vector<std::string>;

TEST_F(CodeAttrFixture, OpensWithTheStartUpTiming)
{
    EXPECT_EQ(command.form(), nullptr);
    // Spoils the working copy before the first opening; the DialogAttributes == Live check below
    // proves that opening overwrote it from Live.
    timing.DialogAttributes.CodeSpeed = 0;
    TCodeAttrForm& f = open();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), "Code Attributes");
    // The size it was drawn at; a large system font makes it larger (EveryControlFitsTheClientArea).
    if (qEnvironmentVariableIsSet("TAVO_TEST_FONT_SCALE")) {
        EXPECT_GE(f.width(), 408);
        EXPECT_GE(f.height(), 429);
    } else {
        EXPECT_EQ(f.size(), QSize(408, 429));
    }
    // The start-up timing as shown: speeds 3 and 13, delay 1.0, 600 Hz, then the dots, dashes and
    // pauses in milliseconds.
    EXPECT_EQ(fields(f), (Fields{"3", "13", "1.0", "600", "79", "237", "79", "2735", "4103"}));
    EXPECT_FALSE(charSpeedGreyed(f));
    EXPECT_EQ(timing.DialogAttributes, timing.Live);
    EXPECT_EQ(edit(f, "CodeSpeed")->maxLength(), 3);
    EXPECT_EQ(edit(f, "FreqOfTone")->maxLength(), 5);

    open();
    EXPECT_EQ(command.form(), &f) << "created once and kept";
}

// The same under every font set the tests know that the machine has.
TEST(FontSets, EveryControlFitsUnderEverySet)
{
    // The helper reruns the named test under the known font sets; a result below 2 fails this
    // test.
    EXPECT_GE(test::RunUnderEveryFontSet(QStringLiteral("CodeAttrFixture.EveryControlFitsTheClientArea")), 2);
}

// Every control must fit the fixed client area whole; with TAVO_SCREENSHOT_DIR set the dialog is also saved
// as code-attributes.png there.
TEST_F(CodeAttrFixture, EveryControlFitsTheClientArea)
{
    TCodeAttrForm& f = open();
    const QRect client = f.rect();
    for (QWidget* w : f.findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        // mapTo gives a nested control's origin in form coordinates, so a control inside a group
        // box is checked against the whole client rect.
        const QRect r(w->mapTo(&f, QPoint(0, 0)), w->size());
        EXPECT_TRUE(client.contains(r)) << w->metaObject()->className();
        // A label or button narrower than its minimum size hint would cut its own caption.
        if (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w)) {  // its text shows whole
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->metaObject()->className();
        }
    }
    EXPECT_EQ(test::ClippedText(f), std::vector<std::string>{});
    if (const char* dir = std::getenv("TAVO_SCREENSHOT_DIR")) {
        EXPECT_TRUE(f.grab().save(QString::fromLocal8Bit(dir) + "/code-attributes.png"));
    }
}

// A screen reader (Orca) reads a field by the label related to it, so the label must read as the row's caption
// and range without the dotted leader that the eye follows across.
TEST_F(CodeAttrFixture, EachFieldIsReadByItsLabelWithItsRangeAndNoLeader)
{
    const TCodeAttrForm& f = open();
    const struct {
        const char* row;
        const char* read;
    } cases[] = {
        {"CodeSpeed", "Code speed (3-50)"},
        {"DelayForFastCPU", "Delay for fast CPU (1.0-10.0)"},
        {"PauseBetweenWords", "Pause between words (60-6000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(edit(f, c.row));
        ASSERT_NE(field, nullptr);
        // The accessible name must equal the caption with its range exactly, so a dotted leader in
        // the label's text would fail here.
        EXPECT_EQ(field->text(QAccessible::Name).toStdString(), c.read);
        // Its labels: the row's caption, and the group around the rows.
        std::vector<std::string> labels;
        // Only the names of the related labels are compared, in the order the relations come back.
        for (const auto& [label, relation] : field->relations(QAccessible::Label))
            labels.push_back(label->text(QAccessible::Name).toStdString());
        EXPECT_EQ(labels, (std::vector<std::string>{c.read, "Code Attributes"}));
    }
}

TEST_F(CodeAttrFixture, OpeningShowsCustomTimingGreyAndDropsWhatWasTyped)
{
    // Only Live is marked custom; opening copies the flag into the working copy and sets
    // DurationsEdited from it.
    timing.Live.CustomTiming = true;
    TCodeAttrForm& f = open();
    EXPECT_TRUE(charSpeedGreyed(f));
    EXPECT_TRUE(timing.DurationsEdited);
    EXPECT_TRUE(timing.DialogAttributes.CustomTiming);

    type(edit(f, "DurationOfDots"), "123");
    type(edit(f, "CodeSpeed"), "7");
    open();
    // The 123 typed over the dots is replaced by the committed 79 on reopening.
    EXPECT_EQ(edit(f, "DurationOfDots")->text(), "79");
    EXPECT_EQ(timing.DialogAttributes, timing.Live);
    EXPECT_TRUE(charSpeedGreyed(f)) << "typing does not change the colour, opening sets it";
}

TEST_F(CodeAttrFixture, TestSoundsTheTypedSpeedsAndCancelKeepsTheCommittedTiming)
{
    const CodeAttributes before = timing.Live;
    TCodeAttrForm& f = open();
    type(edit(f, "CodeSpeed"), "10");
    type(edit(f, "CharSpeed"), "20");
    CodeAttributes duringTest;
    // Runs 10 ms into the sequence, while the typed speeds are live.
    world.pump.atMs(10, [&] { duringTest = timing.Live; });
    // InProsign is set beforehand so that the check after Test shows the sequence clears it.
    run.InProsign = true;
    run.Cancelled = true;  // the test sequence takes no notice of Cancel
    f.TestBitBtn->click();

    // Test writes the durations it derived from speeds 10 and 20 back into the fields, and the
    // speeds stay as typed.
    EXPECT_EQ(fields(f), (Fields{"10", "20", "1.0", "600", "51", "153", "51", "638", "1046"}));
    EXPECT_EQ(duringTest.PauseBetweenWords, 1046);
    EXPECT_EQ(timing.Live, before) << "the committed timing is back after the test";
    EXPECT_FALSE(run.InProsign);

    // "ABC DEF": dots 51 ms, dashes 153 ms; 51 ms within a character, 51 + 638 between characters and
    // 51 + 1046 at the word space.
    EXPECT_EQ(world.tone.pattern(100, 300), ".- -... -.-. -.. . ..-.");
    const auto marks = world.tone.marks();
    ASSERT_EQ(marks.size(), 18u);
    std::vector<double> gaps;
    // Every mark but the last is checked: a length over 100 ms marks a dash. A silence over 60 ms
    // separates characters or words, and the 51 ms silences within a character are dropped.
    for (std::size_t i = 0; i + 1 < marks.size(); ++i) {
        EXPECT_NEAR(marks[i].lengthMs, marks[i].lengthMs > 100 ? 153 : 51, 1e-6);
        const double gap = marks[i + 1].startMs - marks[i].startMs - marks[i].lengthMs;
        if (gap > 60)
            gaps.push_back(gap);
    }
    // Six characters give five gaps; index 2 lies between C and D, which is the word space.
    EXPECT_EQ(gaps.size(), 5u);
    for (std::size_t i = 0; i < gaps.size(); ++i)
        EXPECT_NEAR(gaps[i], i == 2 ? 51 + 1046 : 51 + 638, 1e-6) << i;

    // Cancel commits nothing; Live already holds its earlier values again after Test.
    f.CancelBitBtn->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(timing.Live, before);
}

TEST_F(CodeAttrFixture, EditedDurationsGiveTheCodeSpeedAndGreyTheCharacterSpeed)
{
    TCodeAttrForm& f = open();
    type(edit(f, "CodeSpeed"), "20");
    type(edit(f, "CharSpeed"), "20");
    // With DurationsEdited clear, Test derives every duration from the two speeds of 20.
    f.TestBitBtn->click();
    EXPECT_EQ(fields(f), (Fields{"20", "20", "1.0", "600", "51", "153", "51", "153", "357"}));

    type(edit(f, "DurationOfDots"), "100");
    EXPECT_TRUE(timing.DurationsEdited);
    // Typing a duration sets DurationsEdited at once, but the grey only changes on a Test or an
    // opening.
    EXPECT_FALSE(charSpeedGreyed(f));
    // With DurationsEdited set, Test derives the code speed from the typed durations instead,
    // keeps the character speed and greys it.
    f.TestBitBtn->click();
    // One model word: 10 x 100 + 4 x 153 + 9 x 51 + 4 x 153 + 357 = 3040 ms, x 1.18 = 3.587 s: 17 wpm.
    EXPECT_EQ(fields(f), (Fields{"17", "20", "1.0", "600", "100", "153", "51", "153", "357"}));
    EXPECT_TRUE(charSpeedGreyed(f));

    f.OKBitBtn->click();
    EXPECT_EQ(timing.Live.CodeSpeed, 17);
    EXPECT_EQ(timing.Live.DurationOfDots, 100);
    EXPECT_TRUE(timing.Live.CustomTiming);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(CodeAttrFixture, TypingSwitchesTheTimingModeByRow)
{
    // Keep leaves the flag as it started, Off clears it and On sets it; each row is typed from
    // both starting states so Keep can be told apart from On and Off.
    enum F { Keep, Off, On };
    struct Case {
        const char* row;
        const char* text;
        F durationsEdited, customTiming;
    };
    // Speeds clear both flags, the delay and frequency touch neither, the element durations set
    // both, and the two longer pauses set only DurationsEdited.
    const Case cases[] = {
        {"CodeSpeed", "5", Off, Off},           {"CharSpeed", "15", Off, Off},
        {"DelayForFastCPU", "2.5", Keep, Keep}, {"FreqOfTone", "700", Keep, Keep},
        {"DurationOfDots", "50", On, On},       {"DurationOfDashes", "150", On, On},
        {"PauseAfterDotsDashes", "50", On, On}, {"PauseBetweenCharacters", "150", On, Keep},
        {"PauseBetweenWords", "350", On, Keep},
    };
    TCodeAttrForm& f = open();
    for (const Case& c : cases) {
        for (bool start : {false, true}) {
            SCOPED_TRACE(std::string(c.text) + (start ? " from set flags" : " from clear flags"));
            timing.DurationsEdited = start;
            timing.DialogAttributes.CustomTiming = start;
            type(edit(f, c.row), c.text);
            const auto expect = [start](F flag) { return flag == Keep ? start : flag == On; };
            EXPECT_EQ(timing.DurationsEdited, expect(c.durationsEdited));
            EXPECT_EQ(timing.DialogAttributes.CustomTiming, expect(c.customTiming));
        }
    }
    // Typing writes the working copy at once: these are the last values typed into the two rows.
    EXPECT_EQ(timing.DialogAttributes.DelayForFastCPU.value(), 2.5L);
    EXPECT_EQ(timing.DialogAttributes.PauseBetweenWords, 350);

    timing.DurationsEdited = true;
    open();
    // The fields the reopening loads through the program do not clear the flag that speed rows
    // clear when typed.
    EXPECT_TRUE(timing.DurationsEdited) << "text set by the program is not typing";
}

TEST_F(CodeAttrFixture, SpinButtonsStepAndWrapAround)
{
    struct Case {
        const char* row;
        const char* start;
        bool up;
        const char* shown;
    };
    // Arrows step by one, or by 0.5 for the delay, and wrap past either end. An empty or
    // unparsable field steps to the row's minimum ("" and "6x"), a value above the range steps
    // down to the maximum (99999), and a leading space still parses.
    const Case cases[] = {
        {"CodeSpeed", "3", false, "50"},
        {"CodeSpeed", "3", true, "4"},
        {"CodeSpeed", "", true, "3"},
        {"CharSpeed", "50", true, "10"},
        {"DelayForFastCPU", "10.0", true, "1.0"},
        {"DelayForFastCPU", "1.0", false, "10.0"},
        {"DelayForFastCPU", "2.5", true, "3.0"},
        {"DelayForFastCPU", "3.5", false, "3.0"},
        {"FreqOfTone", "100", false, "1000"},
        {"DurationOfDots", "500", true, "10"},
        {"DurationOfDots", "99999", false, "500"},
        {"DurationOfDashes", "30", false, "1500"},
        {"PauseAfterDotsDashes", " 77", true, "78"},
        {"PauseBetweenCharacters", "4000", true, "20"},
        {"PauseBetweenWords", "60", false, "6000"},
        {"PauseBetweenWords", "6x", true, "60"},
    };
    TCodeAttrForm& f = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + (c.up ? " up" : " down"));
        // setText is program text, so only the arrow's own effect on the working copy is under
        // test.
        edit(f, c.row)->setText(QString::fromLatin1(c.start));
        arrow(f, c.row, c.up)->click();
        EXPECT_EQ(edit(f, c.row)->text().toStdString(), c.shown);
    }
    // The arrows also write the working copy; the last case of each of these rows left 3.0, 500
    // and 60.
    EXPECT_EQ(timing.DialogAttributes.DelayForFastCPU.value(), 3.0L);
    EXPECT_EQ(timing.DialogAttributes.DurationOfDots, 500);
    EXPECT_EQ(timing.DialogAttributes.PauseBetweenWords, 60);
}

TEST_F(CodeAttrFixture, SpinningSwitchesTheTimingModeOnlyWhenTheValueChanges)
{
    enum F { Keep, Off, On };
    struct Case {
        const char* row;
        F durationsEdited, customTiming;
    };
    // This matches the typing table except that the frequency arrow clears DurationsEdited, which
    // SpinningTheFrequencyAfterEditingDotsDerivesTheDurationsAgain relies on.
    const Case cases[] = {
        {"CodeSpeed", Off, Off},          {"CharSpeed", Off, Off},
        {"DelayForFastCPU", Keep, Keep},  {"FreqOfTone", Off, Keep},
        {"DurationOfDots", On, On},       {"DurationOfDashes", On, On},
        {"PauseAfterDotsDashes", On, On}, {"PauseBetweenCharacters", On, Keep},
        {"PauseBetweenWords", On, Keep},
    };
    TCodeAttrForm& f = open();
    for (const Case& c : cases) {
        for (bool start : {false, true}) {
            timing.DurationsEdited = start;
            timing.DialogAttributes.CustomTiming = start;
            arrow(f, c.row, true)->click();
            const auto expect = [start](F flag) { return flag == Keep ? start : flag == On; };
            // The case's index in the table is printed on failure.
            EXPECT_EQ(timing.DurationsEdited, expect(c.durationsEdited)) << &c - cases;
            EXPECT_EQ(timing.DialogAttributes.CustomTiming, expect(c.customTiming)) << &c - cases;
        }
    }

    // A step that lands on the value already held is no change: "4" typed over a held 5, then up.
    edit(f, "CodeSpeed")->setText("4");
    // Change is judged against the working copy, not the field: the shown 4 steps to 5, which is
    // the held 5, so the speed row does not clear DurationsEdited.
    timing.DialogAttributes.CodeSpeed = 5;
    timing.DurationsEdited = true;
    arrow(f, "CodeSpeed", true)->click();
    EXPECT_TRUE(timing.DurationsEdited);
}

TEST_F(CodeAttrFixture, SpinningTheFrequencyAfterEditingDotsDerivesTheDurationsAgain)
{
    TCodeAttrForm& f = open();
    type(edit(f, "DurationOfDots"), "100");
    // Typed dots set DurationsEdited, and the frequency arrow clears it again while CustomTiming
    // stays set.
    arrow(f, "FreqOfTone", true)->click();
    f.OKBitBtn->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(timing.Live.FreqOfTone, 601);
    // With DurationsEdited clear, OK derives every duration from speeds 3 and 13, which discards
    // the typed 100.
    EXPECT_EQ(timing.Live.DurationOfDots, 79) << "derived from the speeds again";
    EXPECT_EQ(timing.Live.PauseBetweenWords, 4103);
    EXPECT_TRUE(timing.Live.CustomTiming) << "custom timing stays marked";
    EXPECT_TRUE(charSpeedGreyed(f));
}

TEST_F(CodeAttrFixture, OutOfRangeValuesStopOkAndTest)
{
    struct Case {
        const char* row;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"CodeSpeed", "", "The Code Speed must be between 3 and 50."},
        {"CharSpeed", "9", "The Character Speed must be between 10 and 50."},
        {"DelayForFastCPU", "fast", "The Delay for Fast CPU must be between 1.0 and 10.0."},
        {"DelayForFastCPU", "10.05", "The Delay for Fast CPU must be between 1.0 and 10.0."},
        {"FreqOfTone", "99999", "The Frequency of Tone must be between 100 and 1000."},
        {"PauseBetweenWords", "40000", "The Pause between Words must be between 60 and 6000."},
        {"PauseBetweenWords", "-70000", "The Pause between Words must be between 60 and 6000."},
    };
    const CodeAttributes before = timing.Live;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Reopening for each case resets the fields from Live before the bad value is typed.
        TCodeAttrForm& f = open();
        type(edit(f, c.row), c.text);
        // Cleared after typing, so only the boxes from OK and Test count: one identical error from
        // each.
        world.boxes.shown.clear();
        f.OKBitBtn->click();
        f.TestBitBtn->click();
        EXPECT_EQ(lastBoxes(),
                  (std::vector<std::string>{std::string("error: ") + c.message, std::string("error: ") + c.message}));
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(edit(f, c.row)->text().toStdString(), c.text) << "the fields stay as typed";
        EXPECT_EQ(timing.Live, before);
        // No edges at all: Test refuses before it sounds anything.
        EXPECT_TRUE(world.tone.edges.empty());
    }
}

TEST_F(CodeAttrFixture, OkWhileATestSoundsIsNotUndoneByItsEnd)
{
    TCodeAttrForm& f = open();
    type(edit(f, "CodeSpeed"), "10");
    type(edit(f, "CharSpeed"), "20");
    // OK fires 500 ms into the sequence; what it commits must survive the sequence putting Live
    // back when it ends.
    world.pump.atMs(500, [&] { f.OKBitBtn->click(); });
    f.TestBitBtn->click();
    EXPECT_FALSE(f.isVisible());
    ASSERT_FALSE(world.tone.edges.empty());
    EXPECT_FALSE(world.tone.sounding()) << "the Test has ended";
    EXPECT_EQ(timing.Live.CodeSpeed, 10);
    EXPECT_EQ(timing.Live.CharSpeed, 20);
    // 638 ms is the character pause derived from speeds 10 and 20, which shows the derived
    // durations were committed too.
    EXPECT_EQ(timing.Live.PauseBetweenCharacters, 638);
}

TEST_F(CodeAttrFixture, NestedTestsAndOpeningDuringATestKeepTheCommittedTiming)
{
    const CodeAttributes before = timing.Live;
    TCodeAttrForm& f = open();
    type(edit(f, "CodeSpeed"), "10");
    type(edit(f, "CharSpeed"), "20");
    std::string shownWhileSounding;
    // At 300 ms a second Test starts inside the first; at 400 ms a third starts after the
    // reopening has loaded the committed values.
    world.pump.atMs(300, [&] { f.TestBitBtn->click(); });
    world.pump.atMs(400, [&] {
        open();  // reopened while the tests sound: shows what is committed
        shownWhileSounding = edit(f, "CodeSpeed")->text().toStdString();
        f.TestBitBtn->click();
    });
    f.TestBitBtn->click();
    EXPECT_EQ(shownWhileSounding, "3");
    const auto& edges = world.tone.edges;
    const auto tonesOn = std::count_if(edges.begin(), edges.end(), [](const auto& e) { return e.on; });
    // Three whole sequences of 18 tones each: no nested sequence cuts another short.
    EXPECT_EQ(tonesOn, 3 * 18) << "each test sounds its whole sequence";
    // Each sequence puts back what was live when it began, so the outermost one restores the
    // committed timing last.
    EXPECT_EQ(timing.Live, before);
}

TEST_F(CodeAttrFixture, TestPutsBackWhatWasCommittedElsewhereMeanwhile)
{
    TCodeAttrForm& f = open();
    f.TestBitBtn->click();
    // The second Test restores what Live held when it started, not a copy kept from the opening.
    timing.Live.FreqOfTone = 750;  // Load Options while the dialog stays open
    f.TestBitBtn->click();
    EXPECT_EQ(timing.Live.FreqOfTone, 750);
}

TEST_F(CodeAttrFixture, HelpEscapeAndTheCloseBox)
{
    const CodeAttributes before = timing.Live;
    TCodeAttrForm& f = open();
    f.HelpBitBtn->click();
    // Help asks the help service for topic 8 and leaves the form open.
    EXPECT_EQ(world.help.topics, std::vector<int>{8});

    type(edit(f, "CodeSpeed"), "12");
    // Escape hides the form without committing, as the close box below does.
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    open();
    type(edit(f, "CodeSpeed"), "12");
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(timing.Live, before);
    // Closing leaves the typed 12 in the working copy; only the next opening replaces it from
    // Live.
    EXPECT_EQ(timing.DialogAttributes.CodeSpeed, 12) << "the working copy keeps its values until reopened";
}

}  // namespace
}  // namespace tavo::engine
