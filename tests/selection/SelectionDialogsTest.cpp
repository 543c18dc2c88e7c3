/*
 * Exercises the custom-selection and barred-characters dialogs through Rig, which holds both
 * dialogs, the shared CharacterSelection, the Code Generation menu items, a sound engine and a
 * fake world with clock, event pump, tone recorder and message boxes. The tests commit choices
 * with OK, press character panels to preview patterns, and read back flags, menu checks, message
 * boxes and tone marks. Pump callbacks fire at set virtual milliseconds while a press blocks until
 * its sound ends, so a test can act in the middle of a sound. The last tests generate text from
 * the committed selection and check each dialog's layout.
 */
#include "SelectionTestDoubles.h"

#include "records/SelectionBoxRules.h"
#include "records/TextBuffer.h"
#include "selection/RandomText.h"
#include "support/LayoutChecks.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tavo::selection {

using records::BarredBox;
using records::BoxA;
using records::BoxH;
using records::BoxQ;
using records::BoxR2;
using records::BoxS1;
using records::BoxS2;
using records::BoxZ;
using records::CharacterSelection;
using records::CodeGenerationChecks;
using records::CodeGenerationItem;
using records::CustomBoxIndex;
using records::ProsignAR;
using records::ProsignKN;
using records::ProsignSK;
using records::SelectionBoxes;

namespace {

using Marks = std::vector<std::pair<long, long>>;  // (start, length) [ms]

struct Rig : SelectionDialogRig {
    QCheckBox* customBox(std::uint8_t code)
    {
        // CustomBoxIndex is dereferenced unchecked, so callers pass only codes that have a box.
        return custom.CustomChkBox[static_cast<std::size_t>(*CustomBoxIndex(code))];
    }
    CharacterPanel* customPanel(std::uint8_t code)
    {
        return custom.Panel[static_cast<std::size_t>(*CustomBoxIndex(code))];
    }
    QCheckBox* barredBox(BarredBox b) { return barred.BCCheckBox[static_cast<std::size_t>(b)]; }
    CharacterPanel* barredPanel(BarredBox b) { return barred.Panel[static_cast<std::size_t>(b)]; }
    Marks marks() const
    {
        Marks out;
        // Start and length are rounded to whole milliseconds so the marks compare exactly with the
        // tables below.
        for (const auto& m : world.tone.marks())
            out.emplace_back(std::lround(m.startMs), std::lround(m.lengthMs));
        return out;
    }
};

// The fixture's own Rig serves most tests; cases that need a fresh state build a local Rig.
struct SelectionDialogsFixture : ::testing::Test, Rig {};

// OK with the dialog's "only" item ticked and nothing selected is refused; the other dialog's "only" tick and
// flag are cleared all the same.
TEST_F(SelectionDialogsFixture, TheOnlyItemWithNothingSelectedIsRefused)
{
    struct Case {
        const char* name;
        SelectionDialog& dialog;
        QAction* only;
        QAction* otherOnly;
        // A pointer to member lets one case table set and check either the BarredOnly or the
        // CustomOnly flag.
        std::uint8_t CharacterSelection::*otherFlag;
        const char* message;
    };
    const Case cases[] = {
        {"custom", custom, custom.GenerateCustomCharactersOnly, barred.GenerateBarredCharactersOnly,
         &CharacterSelection::BarredOnly,
         "You selected 'Generate Custom Characters Only'\r\n without selecting a character!\r\n\nPlease select a "
         "character before continuing."},
        {"barred", barred, barred.GenerateBarredCharactersOnly, custom.GenerateCustomCharactersOnly,
         &CharacterSelection::CustomOnly,
         "You selected 'Generate Barred Characters Only'\r\n without selecting a barred character!\r\n\nPlease "
         "select a character before continuing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.boxes.shown.clear();
        // The other dialog's "only" tick and flag are set first, to show that OK clears them even
        // while it refuses.
        c.otherOnly->setChecked(true);
        selection.*c.otherFlag = 1;
        c.dialog.Open();
        c.only->trigger();
        c.dialog.OKBitBtn->click();
        ASSERT_EQ(world.boxes.shown.size(), 2u);
        EXPECT_EQ(world.boxes.shown[0].kind, "beep");
        EXPECT_EQ(world.boxes.shown[1].kind, "information");
        EXPECT_EQ(world.boxes.shown[1].text, c.message);
        // Topic 0 here, whereas New's refusal uses topic 9.
        EXPECT_EQ(world.boxes.shown[1].helpTopic, 0);
        EXPECT_TRUE(c.dialog.isVisible()) << "the dialog stays open";
        EXPECT_FALSE(c.otherOnly->isChecked());
        EXPECT_EQ(selection.*c.otherFlag, 0);
        // Unticking the "only" item again lets the same OK close the dialog.
        c.only->trigger();
        c.dialog.OKBitBtn->click();
        EXPECT_FALSE(c.dialog.isVisible());
    }
}

TEST_F(SelectionDialogsFixture, TheTwoOnlyFlagsClearEachOther)
{
    custom.Open();
    customBox('k')->click();
    custom.GenerateCustomCharactersOnly->trigger();
    custom.OKBitBtn->click();
    // After the commit only the custom-selection menu item carries a check.
    EXPECT_EQ(items.marks(), (CodeGenerationChecks{false, true, false}));

    barred.Open();
    barredBox(BoxQ)->click();
    barred.GenerateBarredCharactersOnly->trigger();
    // Triggering the item sets its flag at once, so both flags are 1 until barred's OK commits and
    // clears CustomOnly.
    EXPECT_EQ(selection.CustomOnly + selection.BarredOnly, 2) << "until a commit";
    barred.OKBitBtn->click();
    EXPECT_EQ(selection.CustomOnly, 0);
    EXPECT_FALSE(custom.GenerateCustomCharactersOnly->isChecked());
    EXPECT_EQ(items.marks(), (CodeGenerationChecks{false, false, true}));

    custom.Open();
    custom.GenerateCustomCharactersOnly->trigger();
    custom.OKBitBtn->click();
    EXPECT_EQ(selection.BarredOnly, 0);
    EXPECT_FALSE(barred.GenerateBarredCharactersOnly->isChecked());
    EXPECT_EQ(items.marks(), (CodeGenerationChecks{false, true, false}));
    EXPECT_TRUE(world.boxes.shown.empty());
}

// How the options file sets the boxes: as clicks, through both dialogs as one SelectionBoxes.
TEST_F(SelectionDialogsFixture, SettingABoxIsClickingIt)
{
    SelectionBoxes& boxes = both;
    boxes.setCustomBox(*CustomBoxIndex('x'), true);
    EXPECT_TRUE(customBox('x')->isChecked());
    EXPECT_TRUE(selection.CustomSet.test('x'));
    EXPECT_EQ(selection.CustomSelected, 1);
    EXPECT_TRUE(items.itemChecked(CodeGenerationItem::CustomSelection));

    selection.CustomSelected = 0;
    boxes.setCustomBox(*CustomBoxIndex('x'), true);
    // setCustomBox clicks only when the box differs from the requested state, so the reset flag
    // stays 0.
    EXPECT_EQ(selection.CustomSelected, 0) << "a box already in that state is not clicked";

    boxes.setBarredBox(BoxS1, true);
    boxes.setBarredBox(BoxS2, true);
    // Ticking S2 after S1 leaves S1 unticked: the two boxes exclude each other, and either one
    // puts 'S' in the barred set.
    EXPECT_FALSE(boxes.barredBox(BoxS1));
    EXPECT_TRUE(barredBox(BoxS2)->isChecked());
    EXPECT_TRUE(selection.BarredSet.test('S'));
    EXPECT_EQ(selection.BarredBoxes[BoxS2], 1);

    boxes.setGenerateCustomOnlyTicked(true);
    boxes.setGenerateBarredOnlyTicked(true);
    EXPECT_TRUE(custom.GenerateCustomCharactersOnly->isChecked());
    EXPECT_TRUE(barred.GenerateBarredCharactersOnly->isChecked());
    EXPECT_EQ(selection.CustomOnly + selection.BarredOnly, 0) << "the ticks are the menu items alone";
}

// A press on a panel at 1000 ms, released at 1300 ms. The sound starts 200 ms after the press at the start-up
// timing (dot 79, dash 237, 79 after each element) and runs to its end after the release.
TEST_F(SelectionDialogsFixture, APreviewShowsThePatternAndSoundsIt200MsLater)
{
    struct Case {
        const char* name;
        bool barred;
        std::function<CharacterPanel*(Rig&)> panel;
        bool soundOff;
        QString shown;
        Marks marks;
    };
    // The middle dot stands for a dit in the shown pattern and "-" for a dah.
    const QString dot(QChar(0x00B7));
    const Case cases[] = {
        {"K",
         false,
         [](auto& f) { return f.customPanel('k'); },
         false,
         "-" + dot + "-",
         {{1200, 237}, {1516, 79}, {1674, 237}}},
        {"K, Sound Off", false, [](auto& f) { return f.customPanel('k'); }, true, "-" + dot + "-", {}},
        {"<AR>",
         false,
         [](auto& f) { return f.customPanel(ProsignAR); },
         false,
         dot + "-" + dot + "-" + dot,
         {{1200, 79}, {1358, 237}, {1674, 79}, {1832, 237}, {2148, 79}}},
        {"barred S2",
         true,
         [](auto& f) { return f.barredPanel(BoxS2); },
         false,
         dot + dot + dot + "---",
         {{1200, 79}, {1358, 79}, {1516, 79}, {1674, 237}, {1990, 237}, {2306, 237}}},
        {"barred S2, Sound Off", true, [](auto& f) { return f.barredPanel(BoxS2); }, true, dot + dot + dot + "---", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // The cast gives both branches of the conditional the common type SelectionDialog&.
        SelectionDialog& dialog = c.barred ? static_cast<SelectionDialog&>(rig.barred) : rig.custom;
        QAction* soundOff = c.barred ? rig.barred.SoundOff : rig.custom.SoundOff2;
        dialog.Open();
        if (c.soundOff)
            soundOff->trigger();
        CharacterPanel* panel = c.panel(rig);
        bool shownBeforeSound = false;
        bool hiddenAfterRelease = false;
        // 1100 falls between the press and the sound's start; 1300 releases the button during K's
        // first dash.
        rig.world.pump.atMs(1100, [&] { shownBeforeSound = dialog.DotDashPanel->isVisible(); });
        rig.world.pump.atMs(1300, [&] {
            QTest::mouseRelease(panel, Qt::LeftButton);
            hiddenAfterRelease = !dialog.DotDashPanel->isVisible();
        });
        // The clock is in seconds, so the press lands at 1000 ms.
        rig.world.clock.advanceTo(1.0);
        // The press returns only after the sound has ended, so the marks are complete on the next
        // line.
        QTest::mousePress(panel, Qt::LeftButton);
        EXPECT_EQ(dialog.DotDashPanel->text(), c.shown);
        EXPECT_EQ(rig.marks(), c.marks);
        // With sound off nothing plays, the press returns at once and the pattern stays up until
        // the release.
        if (c.soundOff) {
            EXPECT_TRUE(dialog.DotDashPanel->isVisible()) << "shown until the button goes up";
            QTest::mouseRelease(panel, Qt::LeftButton);
            EXPECT_FALSE(dialog.DotDashPanel->isVisible());
            continue;
        }
        EXPECT_TRUE(shownBeforeSound);
        EXPECT_TRUE(hiddenAfterRelease) << "released while it sounds";
        // The first tone edge must carry the pitch for 600 Hz.
        EXPECT_EQ(rig.world.tone.edges.front().frequency, engine::CodeEngine::PitchForFrequency(600));
    }
}

// Screen readers name each box and panel by its character and pattern; the panel is a button that Space (or
// Enter, or the press action of assistive technology) presses as the mouse does: the pattern is shown,
// announced and, 200 ms later, sounded.
TEST_F(SelectionDialogsFixture, PanelsAreNamedAndPressedFromTheKeyboard)
{
    EXPECT_EQ(customBox('k')->accessibleName(), "K, dah dit dah");
    EXPECT_EQ(customPanel('k')->accessibleName(), "K, dah dit dah");
    EXPECT_EQ(customPanel(ProsignSK)->accessibleName(), "<SK>, dit dit dit dah dit dah");
    EXPECT_EQ(barredBox(BoxS2)->accessibleName(), "S2, dit dit dit dah dah dah");
    std::vector<const CharacterPanel*> panels(custom.Panel.begin(), custom.Panel.end());
    panels.insert(panels.end(), barred.Panel.begin(), barred.Panel.end());
    for (const CharacterPanel* panel : panels) {
        EXPECT_EQ(panel->focusPolicy(), Qt::StrongFocus) << panel->objectName().toStdString();
        EXPECT_FALSE(panel->accessibleName().isEmpty()) << panel->objectName().toStdString();
    }
    // Tab goes from a box to its panel, then to the next box.
    const auto nextFocus = [](QWidget* w) {
        // Skips widgets that take no focus, such as labels, to find the next stop that Tab would
        // reach.
        do
            w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus);
        return w;
    };
    EXPECT_EQ(nextFocus(customBox('k')), customPanel('k'));
    EXPECT_EQ(nextFocus(customPanel('k')), customBox('l'));
    EXPECT_EQ(nextFocus(barredBox(BoxS1)), barredPanel(BoxS1));
    QAccessibleInterface* asButton = QAccessible::queryAccessibleInterface(customPanel('k'));
    ASSERT_NE(asButton, nullptr);
    EXPECT_EQ(asButton->role(), QAccessible::Button);

    const QString dot(QChar(0x00B7));
    struct Case {
        const char* name;
        std::function<void(CharacterPanel*)> press;  // up to the end of the sound
        std::function<void(CharacterPanel*)> release;
    };
    const Case cases[] = {
        {"Space", [](CharacterPanel* p) { QTest::keyPress(p, Qt::Key_Space); },
         [](CharacterPanel* p) { QTest::keyRelease(p, Qt::Key_Space); }},
        {"Enter", [](CharacterPanel* p) { QTest::keyPress(p, Qt::Key_Return); },
         [](CharacterPanel* p) { QTest::keyRelease(p, Qt::Key_Return); }},
        {"press action",
         [](CharacterPanel* p) {
             QAccessible::queryAccessibleInterface(p)->actionInterface()->doAction(
                 QAccessibleActionInterface::pressAction());
         },
         [](CharacterPanel*) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.custom.Open();
        CharacterPanel* k = rig.customPanel('k');
        k->setFocus();
        rig.world.clock.advanceTo(1.0);
        c.press(k);
        EXPECT_EQ(rig.custom.DotDashPanel->text(), "-" + dot + "-");
        // A key or accessibility press sounds the same marks as a mouse press.
        EXPECT_EQ(rig.marks(), (Marks{{1200, 237}, {1516, 79}, {1674, 237}}));
        // What the announcement says: the pattern panel's name, as a screen reader reads it.
        EXPECT_EQ(rig.custom.DotDashPanel->accessibleName(), "dah dit dah");
        c.release(k);
        EXPECT_FALSE(rig.custom.DotDashPanel->isVisible());
    }
}

// A second press while something sounds shows its pattern but sounds nothing, whoever sounds: a preview of
// either dialog or any code in the engine's waits (a run, a Test, a key).
TEST_F(SelectionDialogsFixture, PressesWhileSomethingSoundsOnlyShowThePattern)
{
    const QString dot(QChar(0x00B7));
    custom.Open();
    barred.Open();
    QString shownInside;
    // At 1250, inside K's first dash, presses on E and on barred H show their patterns but sound
    // nothing.
    world.pump.atMs(1250, [&] {
        QTest::mousePress(customPanel('e'), Qt::LeftButton);
        QTest::mousePress(barredPanel(BoxH), Qt::LeftButton);
        shownInside = custom.DotDashPanel->text() + "|" + barred.DotDashPanel->text();
        QTest::mouseRelease(customPanel('e'), Qt::LeftButton);
    });
    world.clock.advanceTo(1.0);
    QTest::mousePress(customPanel('k'), Qt::LeftButton);
    // Each dialog shows the pattern of its own second press: E's single dot and the barred H's
    // pattern.
    EXPECT_EQ(shownInside, dot + "|----");
    EXPECT_EQ(marks(), (Marks{{1200, 237}, {1516, 79}, {1674, 237}})) << "K alone";

    // Code sounding in the engine: a dash, a character gap and a dot, with a press inside the gap.
    const auto sound = [&](bool press) {
        Rig rig;
        rig.custom.Open();
        if (press)
            rig.world.pump.atMs(1000, [&] { QTest::mousePress(rig.customPanel('k'), Qt::LeftButton); });
        // A dash, a character gap and a dot sounded by the engine; the press at 1000 falls inside
        // the gap.
        rig.engine.SendDash();
        rig.engine.CharacterGap();
        rig.engine.SendDot();
        EXPECT_EQ(rig.custom.DotDashPanel->isVisible(), press);
        return rig.marks();
    };
    // The press shows the pattern but leaves the sounded marks unchanged.
    EXPECT_EQ(sound(true), sound(false));
    EXPECT_EQ(sound(false), (Marks{{0, 237}, {3051, 79}}));
}

// The panels of ';' and the double quote hide the pattern on a click, the others whenever the button goes up.
TEST_F(SelectionDialogsFixture, WhereAReleaseHidesThePattern)
{
    custom.Open();
    // Sound off, so presses only show and hide the pattern.
    custom.SoundOff2->trigger();
    const std::pair<std::uint8_t, bool> cases[] = {{';', false}, {'"', false}, {'k', true}, {ProsignKN, true}};
    for (const auto& [code, hiddenByReleaseOutside] : cases) {
        SCOPED_TRACE(code);
        QTest::mousePress(customPanel(code), Qt::LeftButton);
        // Released at (-4, -4), outside the panel: for ';' and the double quote the pattern stays
        // up, while the other panels hide it on any release.
        QTest::mouseRelease(customPanel(code), Qt::LeftButton, {}, QPoint(-4, -4));
        EXPECT_EQ(custom.DotDashPanel->isHidden(), hiddenByReleaseOutside);
        QTest::mouseClick(customPanel(code), Qt::LeftButton);
        EXPECT_TRUE(custom.DotDashPanel->isHidden());
    }
    // Nothing sounded, because sound was off throughout.
    EXPECT_TRUE(world.tone.edges.empty());
}

std::set<std::string> generatedTokens(const CharacterSelection& s, std::vector<std::string>* lines = nullptr)
{
    records::TextBuffer buffer;
    // A fixed time of day, so the same selection always yields the same tokens.
    GenerateRandomText(s, "Courier", TimeOfDay{12, 34, 56, 78}, buffer);
    std::set<std::string> tokens;
    for (int i = 0; i < kGeneratedLines; ++i) {
        const std::string& line = buffer.Lines[static_cast<std::size_t>(i)];
        if (lines != nullptr)
            lines->push_back(line);
        for (std::size_t at = 0; at < line.size(); ++at) {
            // A '<' starts a four-character prosign token and anything else is one character; with
            // the loop's own ++, at += len - 1 moves past the token, so "<ar>k" gives "<ar>" and
            // "k". Spaces are kept as tokens.
            const std::size_t len = line[at] == '<' ? 4 : 1;
            tokens.insert(line.substr(at, len));
            at += len - 1;
        }
    }
    return tokens;
}

// File > New draws from the pool that the dialogs committed.
TEST_F(SelectionDialogsFixture, NewDrawsOnlyFromTheChosenPool)
{
    using Tokens = std::set<std::string>;
    // The rig's starting selection draws lower-case letters, digits, these five marks and the
    // separating space.
    Tokens lowerAndDigitsAndPunctuation{" ", ",", ".", "/", "=", "?"};
    for (char c = 'a'; c <= 'z'; ++c)
        lowerAndDigitsAndPunctuation.insert(std::string(1, c));
    for (char c = '0'; c <= '9'; ++c)
        lowerAndDigitsAndPunctuation.insert(std::string(1, c));
    Tokens withBarredQ = lowerAndDigitsAndPunctuation;
    withBarredQ.insert("Q");

    struct Case {
        const char* name;
        std::function<void(Rig&)> choose;
        Tokens tokens;
    };
    const Case cases[] = {
        {"custom only",
         [](auto& f) {
             f.custom.Open();
             for (std::uint8_t code : {std::uint8_t{'k'}, std::uint8_t{'m'}, std::uint8_t{ProsignAR}})
                 f.customBox(code)->click();
             f.custom.GenerateCustomCharactersOnly->trigger();
             f.custom.OKBitBtn->click();
             f.barred.Open();
             f.barredBox(BoxQ)->click();
             f.barred.OKBitBtn->click();  // not drawn while custom characters only
         },
         {" ", "k", "m", "<ar>"}},
        {"custom prosigns only",
         [](auto& f) {
             f.custom.Open();
             f.customBox(ProsignAR)->click();
             f.customBox(ProsignSK)->click();
             f.custom.OKBitBtn->click();
         },
         {" ", "<ar>", "<sk>"}},
        {"barred only",
         [](auto& f) {
             f.barred.Open();
             f.barredBox(BoxA)->click();
             f.barredBox(BoxZ)->click();
             f.barred.GenerateBarredCharactersOnly->trigger();
             f.barred.OKBitBtn->click();
         },
         {" ", "A", "Z"}},
        {"barred with the groups",
         [](auto& f) {
             f.barred.Open();
             f.barredBox(BoxQ)->click();
             f.barred.OKBitBtn->click();
         },
         withBarredQ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        c.choose(rig);
        ASSERT_TRUE(CanCompleteGroup(rig.selection));
        std::vector<std::string> lines;
        EXPECT_EQ(generatedTokens(rig.selection, &lines), c.tokens);
        if (std::string(c.name) == "custom prosigns only") {
            // Each line is a prosign and its trailing space, then nine groups each led by a
            // separator: 5 + 9 * 6 = 59 characters.
            const std::regex shape("(<(ar|sk)> )( <(ar|sk)> ){9}");
            for (const std::string& line : lines)
                EXPECT_TRUE(std::regex_match(line, shape)) << line;
        }
    }
}

// Every control lies inside its dialog, every caption and character shows whole. With TAVO_SCREENSHOT_DIR set
// the dialogs are saved there as custom-selection.png and barred-characters.png, a few boxes ticked and a
// pattern shown.
TEST_F(SelectionDialogsFixture, EveryControlFitsItsDialog)
{
    custom.Open();
    custom.SoundOff2->trigger();
    for (std::uint8_t code : {std::uint8_t{'c'}, std::uint8_t{'q'}, std::uint8_t{'?'}, std::uint8_t{ProsignKN}})
        customBox(code)->click();
    // Sound is off, so this press returns at once and leaves the pattern on show for the layout
    // check and the screenshot.
    QTest::mousePress(customPanel('q'), Qt::LeftButton);
    barred.Open();
    barred.SoundOff->trigger();
    for (BarredBox b : {BoxA, BoxR2, BoxS1})
        barredBox(b)->click();
    QTest::mousePress(barredPanel(BoxS2), Qt::LeftButton);

    const std::pair<SelectionDialog*, const char*> dialogs[] = {{&custom, "custom-selection.png"},
                                                                {&barred, "barred-characters.png"}};
    for (const auto& [dialog, file] : dialogs) {
        SCOPED_TRACE(file);
        // Each visible child must lie inside its dialog; labels must fit their text, with 4 px of
        // slack in height, and buttons must be at least as wide as their minimum size hint.
        for (QWidget* w : dialog->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            const QRect r(w->mapTo(dialog, QPoint(0, 0)), w->size());
            EXPECT_TRUE(dialog->rect().contains(r)) << w->objectName().toStdString();
            if (auto* label = qobject_cast<QLabel*>(w)) {
                EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
                    << w->objectName().toStdString();
                EXPECT_GE(label->contentsRect().height(), label->fontMetrics().height() - 4)
                    << w->objectName().toStdString();
            } else if (qobject_cast<QAbstractButton*>(w)) {
                EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
            }
        }
        // ClippedText must report no text cut off anywhere in the dialog.
        EXPECT_EQ(test::ClippedText(*dialog), std::vector<std::string>{});
        // Screenshots are taken only when the variable is set, so the test passes without it.
        if (const char* dir = std::getenv("TAVO_SCREENSHOT_DIR")) {
            EXPECT_TRUE(dialog->grab().save(QString::fromLocal8Bit(dir) + "/" + file));
        }
    }
    // Both dialogs had sound off, so nothing was sounded.
    EXPECT_TRUE(world.tone.edges.empty());
}

}  // namespace
}  // namespace tavo::selection
