/*
 * Tests the Group Selection dialog that the code generation menu opens, and the rule that sets the
 * menu's three check marks. The fixture builds a CodeGenerationMenu over a CharacterSelection,
 * fake services and fake menu items, and open() reaches the dialog through the menu. Edits go into
 * the dialog's working copy, compared as GroupFields. Only OK writes that copy into the selection;
 * each other way out drops it, and reopening rebuilds the controls from the live fields. Notices
 * are observed through world.boxes and help requests through world.help. The last test checks
 * CheckOnStatusOfMenus and ApplyCheckOnStatusOfMenus against a table of flag combinations.
 */
#include "selection/CodeGenForm.h"
#include "selection/CodeGenerationMenu.h"

#include "support/FakeServices.h"
#include "support/LayoutChecks.h"
#include "SelectionTestDoubles.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace tavo::selection {

using records::ApplyCheckOnStatusOfMenus;
using records::CharacterSelection;
using records::CheckOnStatusOfMenus;
using records::CodeGenerationChecks;
using records::CodeGenerationItem;

namespace {

struct GroupSelectionFixture : ::testing::Test {
    TCodeGenForm& open()
    {
        menu.StandardGroupSelection1Click();
        return *menu.groupSelectionForm();
    }

    // Members initialise in declaration order, so menu is declared last: world, selection and
    // items must exist when its initializer passes them in.
    test::FakeWorld world;
    CharacterSelection selection;
    FakeItems items;
    CodeGenerationMenu menu{selection, world.services, items, nullptr};
};

TEST_F(GroupSelectionFixture, OpensOnFirstUseWithTheStartUpSelection)
{
    EXPECT_EQ(menu.groupSelectionForm(), nullptr);
    TCodeGenForm& f = open();
    EXPECT_TRUE(items.itemChecked(CodeGenerationItem::GroupSelection));
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), "Standard - Group Selection");
    EXPECT_TRUE(f.RandomCharBtn->isChecked());
    EXPECT_TRUE(f.LetterCheckBox->isChecked());
    EXPECT_TRUE(f.NumberCheckBox->isChecked());
    EXPECT_TRUE(f.PunctuationCheckBox->isChecked());
    EXPECT_TRUE(f.AbbrevPunctuationBtn->isChecked());
    EXPECT_FALSE(f.CompletePunctuationBtn->isChecked());
    EXPECT_FALSE(f.NoPunctuationBtn->isChecked());
    // None is the level shown only while punctuation is off, so it is disabled while the
    // Punctuation box is ticked.
    EXPECT_FALSE(f.NoPunctuationBtn->isEnabled());
    EXPECT_TRUE(f.NoProsignBtn->isChecked());
    EXPECT_TRUE(f.SpeakerRadioButton->isChecked());
    EXPECT_FALSE(f.SpeakerRadioButton->isEnabled());
    EXPECT_FALSE(f.SoundCardRadioButton->isEnabled());
    EXPECT_FALSE(f.NoPauseCheckBox->isChecked());
    EXPECT_EQ(f.workingCopy(), GroupFields::from(selection));
    // In the start-up state only the Group Selection item is marked: {group, custom, barred} =
    // {true, false, false}.
    EXPECT_EQ(CheckOnStatusOfMenus(selection), (CodeGenerationChecks{true, false, false}));

    open();
    EXPECT_EQ(menu.groupSelectionForm(), &f) << "created once and kept";
}

// With TAVO_SCREENSHOT_DIR set the dialog is saved as group-selection.png there.
TEST_F(GroupSelectionFixture, EveryControlFitsTheDialog)
{
    TCodeGenForm& f = open();
    // Hidden children are skipped because their geometry is not on screen and would give false
    // findings.
    for (QWidget* w : f.findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        // The widget's top-left corner is mapped into dialog coordinates so its rectangle can be
        // compared with f.rect().
        const QRect r(w->mapTo(&f, QPoint(0, 0)), w->size());
        EXPECT_TRUE(f.rect().contains(r)) << w->metaObject()->className();
        // A label or button narrower than its minimum size hint would cut its caption.
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {  // its text shows whole
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->metaObject()->className();
        }
    }
    // ClippedText lists each finding as a string; an empty vector means nothing was found cut.
    EXPECT_EQ(test::ClippedText(f), std::vector<std::string>{});
    if (const char* dir = std::getenv("TAVO_SCREENSHOT_DIR")) {
        EXPECT_TRUE(f.grab().save(QString::fromLocal8Bit(dir) + "/group-selection.png"));
    }
}

// The punctuation levels look like radio buttons and are radio buttons to a screen reader too, though their
// exclusiveness is kept by hand; the same captions under Punctuation and Prosigns are told apart by their
// descriptions.
TEST_F(GroupSelectionFixture, LevelButtonsAreRadioButtonsToAScreenReader)
{
    TCodeGenForm& f = open();
    struct Case {
        QRadioButton* button;
        const char* description;
    };
    // The captions repeat under Punctuation and Prosigns, so the description is what tells the two
    // groups apart to a screen reader.
    const Case cases[] = {
        {f.NoPunctuationBtn, "Punctuation level"},     {f.CompletePunctuationBtn, "Punctuation level"},
        {f.AbbrevPunctuationBtn, "Punctuation level"}, {f.NoProsignBtn, "Prosign level"},
        {f.CompleteProsignBtn, "Prosign level"},       {f.AbbrevProsignBtn, "Prosign level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->text().toStdString());
        QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(c.button);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->role(), QAccessible::RadioButton);
        EXPECT_EQ(seen->text(QAccessible::Description), c.description);
    }
}

// Unticking Punctuation checks and enables None and unchecks and disables both levels; ticking it
// again with neither level chosen falls back to Abbreviated ('A'). The exclusiveness is kept by
// hand, so a second click on a checked level must not clear it.
TEST_F(GroupSelectionFixture, PunctuationBoxCouplesTheLevelButtons)
{
    TCodeGenForm& f = open();
    f.PunctuationCheckBox->click();
    EXPECT_TRUE(f.NoPunctuationBtn->isChecked());
    EXPECT_TRUE(f.NoPunctuationBtn->isEnabled());
    for (QRadioButton* level : {f.CompletePunctuationBtn, f.AbbrevPunctuationBtn}) {
        EXPECT_FALSE(level->isChecked());
        EXPECT_FALSE(level->isEnabled());
    }
    EXPECT_EQ(f.workingCopy().Punctuation, 0);

    f.NoPunctuationBtn->click();
    EXPECT_TRUE(f.NoPunctuationBtn->isChecked()) << "None only shows that punctuation is off";

    f.PunctuationCheckBox->click();
    EXPECT_TRUE(f.AbbrevPunctuationBtn->isChecked()) << "neither level selected: Abbreviated";
    EXPECT_FALSE(f.NoPunctuationBtn->isChecked());
    EXPECT_FALSE(f.NoPunctuationBtn->isEnabled());
    EXPECT_EQ(f.workingCopy().Punctuation, 1);
    EXPECT_EQ(f.workingCopy().PunctuationLevel, 'A');

    f.CompletePunctuationBtn->click();
    f.CompletePunctuationBtn->click();  // a second click must not clear it
    EXPECT_TRUE(f.CompletePunctuationBtn->isChecked());
    EXPECT_FALSE(f.AbbrevPunctuationBtn->isChecked());
    EXPECT_EQ(f.workingCopy().PunctuationLevel, 'C');
}

// Changes every control from the start-up state, giving kEverythingChanged.
const GroupFields kEverythingChanged{0, 0, 0, 1, 'C', 1, 0, 1};
// Each click flips one control away from its start-up value, giving the working copy
// kEverythingChanged.
void changeEverything(TCodeGenForm& f)
{
    f.CharFromKeybdBtn->click();
    f.LetterCheckBox->click();
    f.NumberCheckBox->click();
    f.CompletePunctuationBtn->click();
    f.AbbrevProsignBtn->click();
    f.NoPauseCheckBox->click();
}

// Four ways out without OK: Cancel, Escape, the close box, and the Custom Selection popup item.
// Each must hide the dialog, leave the selection as it was and show no message box.
TEST_F(GroupSelectionFixture, CancelEscapeAndCloseBoxDropTheEdits)
{
    const CharacterSelection before = selection;
    const std::function<void(TCodeGenForm&)> dismissals[] = {
        [](TCodeGenForm& f) { f.CancelBitBtn->click(); },
        [](TCodeGenForm& f) { QTest::keyClick(&f, Qt::Key_Escape); },
        [](TCodeGenForm& f) { f.close(); },
        [](TCodeGenForm& f) {
            f.setCustomSelectionOpener([] {});
            f.Customselection1->trigger();
        },
    };
    // The index serves as the trace because the lambdas have no names.
    for (std::size_t i = 0; i < std::size(dismissals); ++i) {
        SCOPED_TRACE(i);
        TCodeGenForm& f = open();
        changeEverything(f);
        EXPECT_EQ(f.workingCopy(), kEverythingChanged);
        dismissals[i](f);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(selection, before);
        EXPECT_TRUE(world.boxes.shown.empty());

        open();
        EXPECT_TRUE(f.RandomCharBtn->isChecked()) << "reopening shows the live values";
        EXPECT_TRUE(f.LetterCheckBox->isChecked());
        EXPECT_TRUE(f.AbbrevPunctuationBtn->isChecked());
        EXPECT_TRUE(f.NoProsignBtn->isChecked());
        EXPECT_FALSE(f.NoPauseCheckBox->isChecked());
        EXPECT_EQ(f.workingCopy(), GroupFields::from(selection));
        f.hide();
    }
}

// Live fields set before the first open must appear in the controls; with Punctuation 0, None is
// checked and the levels are disabled even though the stored level is 'C'.
TEST_F(GroupSelectionFixture, OpeningReflectsTheLiveFields)
{
    selection.RandomCharacters = 0;
    selection.Punctuation = 0;
    selection.PunctuationLevel = 'C';
    selection.Prosigns = 1;
    selection.ProsignsComplete = 1;
    selection.NoPauseForUnrecognized = 1;
    TCodeGenForm& f = open();
    EXPECT_TRUE(f.CharFromKeybdBtn->isChecked());
    EXPECT_FALSE(f.PunctuationCheckBox->isChecked());
    EXPECT_TRUE(f.NoPunctuationBtn->isChecked());
    EXPECT_FALSE(f.CompletePunctuationBtn->isEnabled());
    EXPECT_TRUE(f.CompleteProsignBtn->isChecked());
    EXPECT_TRUE(f.NoPauseCheckBox->isChecked());
    EXPECT_EQ(f.workingCopy(), GroupFields::from(selection));

    f.OKBitBtn->click();
    // OK with no edits writes back a working copy equal to the live fields, so the selection keeps
    // the values set above.
    EXPECT_EQ(GroupFields::from(selection), (GroupFields{0, 1, 1, 0, 'C', 1, 1, 1})) << "OK unchanged is no change";
}

// OK commits every edit whatever else is set. When Custom Selection or Barred Characters Only
// overrides the group selection, a beep and then an information box explain which ones must be
// unchecked, with help topic 0. The four cases cover each combination of the two flags.
TEST_F(GroupSelectionFixture, OkCommitsAndExplainsWhenAnotherSelectionRules)
{
    struct Case {
        std::uint8_t customSelected;
        std::uint8_t barredOnly;
        const char* notice;  // nullptr: none
    };
    const Case cases[] = {
        {0, 0, nullptr},
        {1, 0, "Changes will not take effect until 'Custom Selection' \r\nis unchecked."},
        {1, 1,
         "Changes will not take effect until 'Custom Selection' \r\nand 'Generate Barred Characters Only' are "
         "\r\nunchecked."},
        {0, 1, "Changes will not take effect until 'Generate Barred Characters Only' \r\nis unchecked."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice ? c.notice : "no notice");
        // Each case starts from a default selection so that the previous case's commit does not
        // carry over.
        selection = CharacterSelection{};
        selection.CustomSelected = c.customSelected;
        selection.BarredOnly = c.barredOnly;
        world.boxes.shown.clear();
        TCodeGenForm& f = open();
        changeEverything(f);
        // Return pressed on a check box reaches the dialog's OK, not the box.
        QTest::keyClick(f.LetterCheckBox, Qt::Key_Return);  // Enter is OK
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(GroupFields::from(selection), kEverythingChanged);
        if (c.notice == nullptr) {
            EXPECT_TRUE(world.boxes.shown.empty());
            continue;
        }
        // The beep comes first, then the information box with the notice text.
        ASSERT_EQ(world.boxes.shown.size(), 2u);
        EXPECT_EQ(world.boxes.shown[0].kind, "beep");
        EXPECT_EQ(world.boxes.shown[1].kind, "information");
        EXPECT_EQ(world.boxes.shown[1].text, c.notice);
        EXPECT_EQ(world.boxes.shown[1].helpTopic, 0);
    }
}

// OK settles CharacterMode: Standard and BarChrUpperCase are kept, and any other value, Cyrillic
// or empty included, becomes Standard.
TEST_F(GroupSelectionFixture, OkSettlesTheCharacterMode)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Standard", "Standard"}, {"BarChrUpperCase", "BarChrUpperCase"}, {"Cyrillic", "Standard"}, {"", "Standard"}};
    for (const auto& [before, after] : cases) {
        selection.CharacterMode = before;
        open().OKBitBtn->click();
        EXPECT_EQ(selection.CharacterMode, after) << before;
    }
}

// The Help button and F1 on any control both ask for topic 55. Triggering Custom Selection hides
// the dialog, calls the opener once and commits nothing; the menu's own Custom Selection entry
// calls the same opener.
TEST_F(GroupSelectionFixture, HelpAndTheCustomSelectionPopup)
{
    EXPECT_FALSE(open().Customselection1->isEnabled()) << "greyed while there is no dialog to open";
    int customShown = 0;
    menu.setCustomSelectionOpener([&] { ++customShown; });
    TCodeGenForm& f = open();
    EXPECT_TRUE(f.Customselection1->isEnabled());
    f.HelpBitBtn->click();
    EXPECT_EQ(world.help.topics, std::vector<int>{55});
    f.activateWindow();
    // F1 reaches the dialog's shortcut only while its window is active, so the test waits for that
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(f.NoPauseCheckBox, Qt::Key_F1);
    EXPECT_EQ(world.help.topics, (std::vector<int>{55, 55})) << "F1 anywhere in the dialog";

    f.LetterCheckBox->click();
    f.Customselection1->trigger();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(customShown, 1);
    EXPECT_EQ(selection.Letters, 1) << "nothing committed";

    menu.StandardCustomSelection1Click();
    EXPECT_EQ(customShown, 2);
}

// Barred Characters Only marks just the barred item and outranks everything, and Custom Characters
// Only marks just the custom item even with a barred set. Otherwise CustomSelected chooses between
// group and custom, and a non-empty barred set adds the barred mark. ApplyCheckOnStatusOfMenus
// must put the same three marks on the items.
TEST(CodeGenerationChecks, FirstMatchingRowDecides)
{
    struct Case {
        const char* name;
        std::uint8_t barredOnly, customOnly, customSelected;
        bool barredSet;
        CodeGenerationChecks checks;
    };
    const Case cases[] = {
        {"barred only outranks everything", 1, 1, 1, false, {false, false, true}},
        {"custom only", 0, 1, 0, true, {false, true, false}},
        {"start-up", 0, 0, 0, false, {true, false, false}},
        {"custom selection", 0, 0, 1, false, {false, true, false}},
        {"group and barred", 0, 0, 0, true, {true, false, true}},
        {"custom and barred", 0, 0, 1, true, {false, true, true}},
    };
    for (const Case& c : cases) {
        CharacterSelection s;
        s.BarredOnly = c.barredOnly;
        s.CustomOnly = c.customOnly;
        s.CustomSelected = c.customSelected;
        // One barred character ('K') is enough to make the barred set non-empty.
        if (c.barredSet)
            s.BarredSet.set('K');
        EXPECT_EQ(CheckOnStatusOfMenus(s), c.checks) << c.name;

        // Fresh items for each case, so marks left by the previous row cannot make a check pass.
        FakeItems items;
        ApplyCheckOnStatusOfMenus(s, items);
        EXPECT_EQ(items.itemChecked(CodeGenerationItem::GroupSelection), c.checks.groupSelection) << c.name;
        EXPECT_EQ(items.itemChecked(CodeGenerationItem::CustomSelection), c.checks.customSelection) << c.name;
        EXPECT_EQ(items.itemChecked(CodeGenerationItem::BarredCharacters), c.checks.barredCharacters) << c.name;
    }
}

}  // namespace
}  // namespace tavo::selection
