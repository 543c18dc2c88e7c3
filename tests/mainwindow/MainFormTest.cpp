/*
 * Tests the main window, TMainForm, built over a RunState and a FakeHelp that records each help
 * topic it is asked to open. The fixture makes a fresh window for every test and reaches menu
 * items by object name through form->menus(). The menu-bar items (names ending mostly in 1) have
 * popup twins (mostly ending in 2) that must match them except where
 * ThePopupDiffersOnlyWhereItShould says otherwise. Other tests drive keys, clicks and events into
 * the window and compare the recorded help topics, geometry, check marks, pixels and RunView calls
 * with fixed values.
 */
#include "mainwindow/AboutForm.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/TitleForm.h"
#include "records/RunState.h"
#include "support/FakeServices.h"
#include "support/FontSets.h"
#include "support/LayoutChecks.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::mainwindow {
namespace {

// Members are declared run, help, form, so run and help exist before the constructor body builds
// the form and are destroyed after it.
struct MainFormFixture : ::testing::Test {
    MainFormFixture()
    {
        // Starting it true lets StartsInTheIdleView tell a cleared flag apart from one that was
        // simply never set.
        run.KeyboardCopyOn = true;  // creating the window clears it
        form = std::make_unique<TMainForm>(run, help);
    }
    // The names of a menu's entries in order, "-" for a separator line.
    std::string layoutOf(const QMenu* menu) const
    {
        // A comma goes before every entry but the first, so a menu of New1, a separator and Open1
        // gives "New1,-,Open1" with no trailing comma.
        std::string out;
        for (const QAction* a : menu->actions()) {
            if (!out.empty())
                out += ',';
            out += a->isSeparator() ? "-" : a->objectName().toStdString();
        }
        return out;
    }
    QAction* item(const char* name) const
    {
        // EXPECT_NE reports a missing name without stopping the test, so the caller can still get
        // nullptr and must allow for it, as the caption test does.
        QAction* a = form->menus().item(name);
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    records::RunState run;
    test::FakeHelp help;
    std::unique_ptr<TMainForm> form;
};

TEST_F(MainFormFixture, StartsInTheIdleView)
{
    EXPECT_EQ(form->Panel4->caption(), "TAVO");
    EXPECT_EQ(form->windowTitle(), "Zarelo");
    EXPECT_FALSE(form->Memo1->isVisibleTo(form.get()));
    EXPECT_TRUE(form->EditWindowBlankPanel->isVisibleTo(form.get()));
    EXPECT_EQ(form->EditWindowBlankPanel->color(), QColor(160, 160, 160));
    EXPECT_FALSE(form->StartBitBtn->isEnabled());
    EXPECT_FALSE(form->PauseBitBtn->isEnabled());
    EXPECT_TRUE(form->CancelBitBtn->isEnabled());
    EXPECT_TRUE(form->HelpBitBtn->isEnabled());
    // The bar menus and their popup twins all start enabled.
    for (const char* menu : {"File1", "Translate1", "Train1", "Edit1", "Options1", "Help1", "File2", "Translate2",
                             "Train2", "Edit2", "Options2", "Help2"})
        EXPECT_TRUE(item(menu)->isEnabled()) << menu;
    EXPECT_FALSE(item("Text1")->isChecked());
    EXPECT_FALSE(item("Keyboard1")->isChecked());
    EXPECT_TRUE(item("WordWrap1")->isChecked());
    EXPECT_TRUE(item("WordWrap2")->isChecked());
    EXPECT_FALSE(item("Undo1")->isEnabled());
    EXPECT_FALSE(item("Undo2")->isEnabled());
    // The fixture set this true; false here shows that building the window cleared it.
    EXPECT_FALSE(run.KeyboardCopyOn);
}

TEST_F(MainFormFixture, ControlsSitWhereTheLayoutPutsThem)
{
    // Positions within a parent with a single border count from inside that border.
    struct Case {
        QWidget* widget;
        QRect geometry;
    };
    // Panel1 starts at -1,-1 and is 611 x 403, so it reaches one pixel past each edge of the 609 x
    // 401 central widget checked below.
    const Case cases[] = {
        {form->Panel1, {-1, -1, 611, 403}},
        {form->Panel2, {9, 8, 593, 386}},
        {form->Panel7, {21, 9, 45, 25}},
        {form->Panel4, {144, 10, 305, 24}},
        {form->Panel3, {21, 40, 550, 297}},
        {form->Memo1, {9, 9, 531, 278}},
        {form->EditWindowBlankPanel, {8, 8, 533, 280}},
        {form->Panel5, {21, 341, 550, 36}},
        {form->StartBitBtn, {17, 5, 81, 26}},
        {form->PauseBitBtn, {106, 5, 81, 26}},
        {form->MouseBitBtn, {261, 6, 27, 23}},
        {form->CancelBitBtn, {362, 5, 81, 26}},
        {form->HelpBitBtn, {451, 5, 81, 26}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.widget->geometry(), c.geometry) << c.widget->metaObject()->className();
    EXPECT_EQ(form->centralWidget()->size(), QSize(609, 401));
    EXPECT_EQ(form->Memo1->font().family(), "Courier");
    EXPECT_EQ(form->Memo1->font().pointSize(), 10);
    EXPECT_TRUE(form->Panel4->font().bold());
}

TEST_F(MainFormFixture, ButtonsCarryTheirCaptionsAndHints)
{
    struct Case {
        QPushButton* button;
        const char* caption;
        const char* hint;
    };
    // Captions keep their '&' mnemonic markers; MouseBitBtn has no caption, but the loop still
    // requires an icon on it.
    const Case cases[] = {
        {form->StartBitBtn, "&Start", "Start code translation"},
        {form->PauseBitBtn, "&Pause", "Pause code translation"},
        {form->MouseBitBtn, "", "Click for information on popup menu."},
        {form->CancelBitBtn, "&Cancel", "Cancel current operation"},
        {form->HelpBitBtn, "He&lp", "Help on TAVO's main window"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.button->text(), c.caption);
        EXPECT_EQ(c.button->toolTip(), c.hint);
        EXPECT_FALSE(c.button->icon().isNull()) << c.caption;
    }
}

TEST_F(MainFormFixture, EveryMenuItemHasItsCaptionShortcutAndHelpTopic)
{
    struct Case {
        const char* name;
        const char* caption;
        const char* shortcut;
        int topic;
    };
    // A topic of 0 means the item has none: F1 on Fonts1 opens nothing in the F1 test.
    const Case cases[] = {
        {"File1", "&File", "", 10},
        {"New1", "&New", "", 11},
        {"Open1", "&Open...", "", 12},
        {"Save1", "&Save...", "", 13},
        {"SaveAs1", "S&ave As...", "", 14},
        {"Print1", "&Print...", "", 15},
        {"PrintSetup1", "Print S&etup...", "", 16},
        {"OSShell1", "OS S&hell", "", 17},
        {"Exit1", "E&xit", "", 18},
        {"Translate1", "&Translate", "", 19},
        {"Text1", "&Text", "", 20},
        {"Keyboard1", "&Keyboard", "", 21},
        {"Train1", "T&rain", "", 100},
        {"Course1", "&Course...", "", 101},
        {"CharDrill1", "C&haracter Drill...", "", 111},
        {"SpeedDrill1", "&Speed Drill...", "", 121},
        {"Progress1", "&Progress...", "", 102},
        {"BandConditions1", "&Band Conditions...", "", 131},
        {"SendPractice1", "Se&nd Practice...", "", 141},
        {"EchoDrill1", "&Echo Drill...", "", 142},
        {"Edit1", "&Edit", "", 22},
        {"Undo1", "&Undo", "Ctrl+Z", 42},
        {"Cut1", "C&ut", "Ctrl+X", 44},
        {"Copy1", "&Copy", "Ctrl+C", 43},
        {"Paste1", "&Paste", "Ctrl+V", 45},
        {"Delete1", "&Delete", "Ctrl+Del", 46},
        {"SelectAll1", "&Select All", "Ctrl+A", 47},
        {"Options1", "&Options", "", 23},
        {"KeyboardCopy1", "&Keyboard Copy", "", 51},
        {"Codeattributes1", "Code &Attributes...", "", 24},
        {"CodeGeneration1", "Code &Generation...", "", 25},
        {"StandardGroupSelection1", "Standard - &Group Selection", "", 9},
        {"StandardCustomSelection1", "Standard - &Custom Selection", "", 57},
        {"BarredCharactersUppercase1", "&Barred Characters - Uppercase", "", 48},
        {"EuropeanLatin1", "&European - Latin", "", 49},
        {"Esperanto1", "E&speranto", "", 50},
        {"CodeWindow1", "&Code Window...", "", 26},
        {"Fonts1", "&Fonts...", "", 0},
        {"Color1", "&Colors...", "", 0},
        {"Scrollbars1", "Sc&roll Bars", "", 0},
        {"WordWrap1", "&Word Wrap", "", 0},
        {"MainMenuoff1", "&Main Menu Off", "", 27},
        {"LoadOptions1", "&Load Options...", "", 28},
        {"SaveOptions1", "&Save Options...", "", 29},
        {"Help1", "&Help", "", 30},
        {"Contents1", "&Contents", "", 31},
        {"About1", "&About", "", 32},
    };
    for (const auto& c : cases) {
        const QAction* a = item(c.name);
        if (a == nullptr)
            continue;  // item() has failed the test
        EXPECT_EQ(a->text(), c.caption) << c.name;
        // PortableText gives forms such as "Ctrl+Z" that do not depend on the platform, and an
        // empty string when there is no shortcut.
        EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), c.shortcut) << c.name;
        EXPECT_EQ(MainMenus::helpTopic(a), c.topic) << c.name;
        // The twin repeats caption, shortcut and topic, apart from the differences checked below.
        const std::string name = c.name;
        // These three twins differ on purpose (an extra '&' in the caption, or topic 0 and
        // greyed), and ThePopupDiffersOnlyWhereItShould checks them instead.
        if (name == "StandardGroupSelection1" || name == "EuropeanLatin1" || name == "Esperanto1")
            continue;
        const QAction* twin = form->menus().twin(c.name);
        // ASSERT ends the whole test, so a missing twin does not lead to a null dereference below.
        ASSERT_NE(twin, nullptr) << c.name;
        EXPECT_EQ(twin->text(), c.caption) << twin->objectName().toStdString();
        EXPECT_EQ(twin->shortcut(), a->shortcut()) << twin->objectName().toStdString();
        EXPECT_EQ(MainMenus::helpTopic(twin), c.topic) << twin->objectName().toStdString();
    }
    EXPECT_EQ(item("File1")->statusTip(), "New - Open");
}

TEST_F(MainFormFixture, MenusHoldTheirItemsInOrderWithTheirSeparators)
{
    struct Case {
        const char* menu;
        const char* layout;
    };
    // The popup names do not all follow the bar's pattern (Saveas2, Colors1, EuropeLatin1), so
    // each is spelled out; Edit2 also starts with an Edit3 item that Edit1 lacks.
    const Case cases[] = {
        {"File1", "New1,-,Open1,-,Save1,SaveAs1,-,Print1,PrintSetup1,-,OSShell1,-,Exit1"},
        {"Translate1", "Text1,-,Keyboard1"},
        {"Train1",
         "Course1,CharDrill1,SpeedDrill1,Progress1,-,BandConditions1,-,SendPractice1,EchoDrill1,-,ScreenReaderSpeech1"},
        {"Edit1", "Undo1,-,Cut1,Copy1,Paste1,Delete1,-,SelectAll1"},
        {"Options1", "KeyboardCopy1,-,Codeattributes1,-,CodeGeneration1,-,CodeWindow1,-,MainMenuoff1,-,"
                     "LoadOptions1,-,SaveOptions1"},
        {"CodeGeneration1", "StandardGroupSelection1,-,StandardCustomSelection1,-,BarredCharactersUppercase1,-,"
                            "EuropeanLatin1,-,Esperanto1"},
        {"CodeWindow1", "Fonts1,-,Color1,-,Scrollbars1,-,WordWrap1"},
        {"Help1", "Contents1,-,About1"},
        {"File2", "New2,-,Open2,-,Save2,Saveas2,-,Print2,Printsetup2,-,OSshell2,-,Exit2"},
        {"Translate2", "Text2,-,Keyboard2"},
        {"Train2",
         "Course2,CharDrill2,SpeedDrill2,Progress2,-,BandConditions2,-,SendPractice2,EchoDrill2,-,ScreenReaderSpeech2"},
        {"Edit2", "Edit3,-,Undo2,-,Cut2,Copy2,Paste2,Delete2,-,SelectAll2"},
        {"Options2", "KeyboardCopy2,-,Codeattributes2,-,Codegeneration2,-,Codewindow2,-,MainMenuoff2,-,"
                     "LoadOptions2,-,Saveoptions2"},
        {"Codegeneration2", "StandardGroupSelection2,-,StandardCustomSelection2,-,BarredCharactersUppercase2,-,"
                            "EuropeLatin1,-,Esperanto2"},
        {"Codewindow2", "Fonts2,-,Colors1,-,Scrollbars2,-,WordWrap2"},
        {"Help2", "Contents2,-,About2"},
    };
    for (const auto& c : cases) {
        const QMenu* m = form->menus().menu(c.menu);
        ASSERT_NE(m, nullptr) << c.menu;
        EXPECT_EQ(layoutOf(m), c.layout) << c.menu;
    }
    // The popup holds the six submenus with lines between them, while the bar below holds the same
    // six menus with no separators.
    EXPECT_EQ(layoutOf(form->PopupMenu1()), "File2,-,Translate2,-,Train2,-,Edit2,-,Options2,-,Help2");
    std::string bar;
    for (const QAction* a : form->menuBar()->actions())
        bar += a->objectName().toStdString() + ' ';
    // Each name is followed by a space, the last one included.
    EXPECT_EQ(bar, "File1 Translate1 Train1 Edit1 Options1 Help1 ");
}

TEST_F(MainFormFixture, ThePopupDiffersOnlyWhereItShould)
{
    // Translate Text and Keyboard carry a check mark only in the bar menu.
    EXPECT_FALSE(item("Text2")->isCheckable());
    EXPECT_FALSE(item("Keyboard2")->isCheckable());
    EXPECT_TRUE(item("Text1")->isCheckable());
    EXPECT_EQ(item("StandardGroupSelection2")->text(), "&Standard - &Group Selection");
    EXPECT_EQ(MainMenus::helpTopic(item("StandardGroupSelection2")), 9);
    for (const char* name : {"EuropeLatin1", "Esperanto2"}) {
        EXPECT_EQ(MainMenus::helpTopic(item(name)), 0) << name;
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    }
    // European Latin and Esperanto start greyed in both menus.
    EXPECT_FALSE(item("EuropeanLatin1")->isEnabled());
    EXPECT_FALSE(item("Esperanto1")->isEnabled());
    EXPECT_EQ(item("Edit3")->text(), "&Edit");
    EXPECT_EQ(MainMenus::helpTopic(item("Edit3")), 22);
}

TEST_F(MainFormFixture, ChoosingAnItemLeavesItsCheckMarkToTheHandler)
{
    int runs = 0;
    // The handler is registered under the bar item's name only.
    form->menus().onChosen("WordWrap1", [&] { ++runs; });
    item("WordWrap1")->trigger();
    item("WordWrap2")->trigger();
    // Two runs show that triggering the popup twin runs the handler registered for WordWrap1.
    EXPECT_EQ(runs, 2);
    // The handler only counts, so both marks still being checked shows that choosing an item does
    // not change its mark by itself.
    EXPECT_TRUE(item("WordWrap1")->isChecked());
    EXPECT_TRUE(item("WordWrap2")->isChecked());

    form->menus().setCheckedBoth("Scrollbars1", true);
    EXPECT_TRUE(item("Scrollbars2")->isChecked());
    // The CodeGenerationItem value reaches the StandardCustomSelection items, twin included.
    form->setItemChecked(records::CodeGenerationItem::CustomSelection, true);
    EXPECT_TRUE(item("StandardCustomSelection2")->isChecked());
    EXPECT_TRUE(form->itemChecked(records::CodeGenerationItem::CustomSelection));
}

TEST_F(MainFormFixture, F1OnAHighlightedItemOpensItsTopic)
{
    struct Case {
        const char* menu;
        const char* item;  // nothing highlighted: the menu's own topic
        std::vector<int> topics;
    };
    // An empty list means F1 opened no topic, as for items whose topic is 0; CodeGeneration1 is a
    // submenu entry and still gives its own topic, 25.
    const Case cases[] = {
        {"File1", "Open1", {12}},
        {"Edit1", "Paste1", {45}},
        {"File1", nullptr, {10}},
        {"CodeWindow1", "Fonts1", {}},
        {"Codewindow2", "WordWrap2", {}},
        {"Help2", "About2", {32}},
        {"Options1", "CodeGeneration1", {25}},
    };
    // Shown, so that mapToGlobal gives a real screen point for each popup.
    form->show();
    for (const auto& c : cases) {
        // Cleared for each case, so every comparison sees only that case's F1.
        help.topics.clear();
        QMenu* m = form->menus().menu(c.menu);
        m->popup(form->mapToGlobal(QPoint(10, 10)));
        if (c.item != nullptr)
            m->setActiveAction(item(c.item));
        QTest::keyClick(m, Qt::Key_F1);
        EXPECT_EQ(help.topics, c.topics) << c.menu << ' ' << (c.item ? c.item : "");
        // Hidden before the next case opens its popup.
        m->hide();
    }
}

// The arrow keys pass over greyed items, as on every desktop; a greyed item that the mouse rests on (where
// F1 opens its topic) is highlighted where it can be seen.
TEST_F(MainFormFixture, TheArrowKeysPassOverGreyedItemsAndAGreyedItemShowsItsHighlight)
{
    form->show();
    QMenu* edit = form->menus().menu("Edit1");
    // This leaves SelectAll1 as the only enabled entry, so every key below can only land on it.
    for (const char* name : {"Undo1", "Cut1", "Copy1", "Paste1", "Delete1"})
        item(name)->setEnabled(false);
    item("SelectAll1")->setEnabled(true);
    edit->popup(form->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit));
    struct Step {
        Qt::Key key;
        const char* lands;
    };
    const Step steps[] = {{Qt::Key_Down, "SelectAll1"},
                          {Qt::Key_Down, "SelectAll1"},
                          {Qt::Key_Up, "SelectAll1"},
                          {Qt::Key_Home, "SelectAll1"},
                          {Qt::Key_End, "SelectAll1"}};
    for (const Step& s : steps) {
        QTest::keyClick(edit, s.key);
        EXPECT_EQ(edit->activeAction(), item(s.lands)) << s.key;
    }
    item("Paste1")->setEnabled(true);
    // Up from SelectAll1 now crosses the separator and stops on the newly enabled Paste1, skipping
    // greyed Delete1.
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->activeAction(), item("Paste1"));

    // A greyed item under the mouse: highlighted, and its row drawn differently from when it is not.
    edit->setActiveAction(nullptr);
    // The same rectangle is grabbed with and without Undo1 active, so only the highlight can make
    // the images differ.
    const QRect undo = edit->actionGeometry(item("Undo1"));
    const QImage plain = edit->grab(undo).toImage();
    edit->setActiveAction(item("Undo1"));
    EXPECT_EQ(edit->activeAction(), item("Undo1"));
    const QImage highlighted = edit->grab(undo).toImage();
    EXPECT_NE(plain, highlighted);
    edit->hide();
}

// The corner between the memo's two scroll bars is the desktop's window colour, not the main window's blue.
TEST_F(MainFormFixture, TheCornerBetweenTheScrollBarsIsNotBlue)
{
    form->show();
    // Word wrap is turned off and both bars are asked for, so both scroll bars and the corner
    // between them appear.
    form->display().setWordWrap(false);
    form->display().setScrollBars(platform::ScrollBars::Both);
    form->setBlankPanelVisible(false);
    form->setMemoVisible(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    platform::MemoEdit& memo = *form->Memo1;
    const int w = memo.verticalScrollBar()->width();
    const int h = memo.horizontalScrollBar()->height();
    // The bars must be wider than 4 pixels so the sampled point falls inside the corner square.
    ASSERT_GT(w, 4);
    ASSERT_GT(h, 4);
    const QImage image = memo.grab().toImage();
    // The point is the middle of the corner: with a 531-wide memo and a 16-pixel bar, x = 531 - 8
    // - 1 = 522. It is scaled by the image's devicePixelRatio because the grab is in device
    // pixels.
    const QColor corner =
        image.pixelColor(QPoint(memo.width() - w / 2 - 1, memo.height() - h / 2 - 1) * image.devicePixelRatio());
    EXPECT_EQ(corner, QApplication::palette().color(QPalette::Window)) << corner.name().toStdString();
    EXPECT_NE(corner, QColor(0, 0, 213));
}

TEST_F(MainFormFixture, TheHelpButtonOpensTheMainWindowsTopic)
{
    QTest::mouseClick(form->HelpBitBtn, Qt::LeftButton);
    EXPECT_EQ(help.topics, std::vector<int>{7});
}

TEST_F(MainFormFixture, EscapeClicksCancel)
{
    int cancels = 0;
    QObject::connect(form->CancelBitBtn, &QPushButton::clicked, form.get(), [&] { ++cancels; });
    form->show();
    form->activateWindow();
    // Escape is delivered to the active window, so the test waits until the form really is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
}

TEST_F(MainFormFixture, TheStatusCheckRunsWhenTheWindowIsActivatedOrPainted)
{
    int checks = 0;
    form->setStatusCheck([&] { ++checks; });
    QEvent activate(QEvent::WindowActivate);
    // sendEvent delivers synchronously, so the count can be checked at once.
    QApplication::sendEvent(form.get(), &activate);
    EXPECT_EQ(checks, 1);
    // FormPaint is called directly, and it must run the same check again.
    form->FormPaint();
    EXPECT_EQ(checks, 2);
}

TEST_F(MainFormFixture, AboutShowsAFreshModalBoxEachTime)
{
    std::vector<QString> seen;
    auto answer = [&] {
        // The lambda runs from the timer inside About1Click's modal loop; any other modal widget
        // is closed so the loop cannot wait forever.
        auto* box = qobject_cast<TAboutForm*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        seen.push_back(box->windowTitle());
        EXPECT_EQ(box->size(), QSize(269, 146));
        EXPECT_EQ(box->Label8->text(), "Version 3.13");
        EXPECT_EQ(box->BitBtn1->geometry(), QRect(182, 108, 77, 27));
        QTest::mouseClick(box->BitBtn1, Qt::LeftButton);
    };
    // Two rounds, each with its own timer, prove that a new box is built and shown each time.
    for (int i = 0; i < 2; ++i) {
        QTimer::singleShot(0, form.get(), answer);
        form->About1Click();
        EXPECT_TRUE(form->findChildren<TAboutForm*>().isEmpty());  // freed when it closed
    }
    EXPECT_EQ(seen, (std::vector<QString>{"About TAVO", "About TAVO"}));
}

TEST_F(MainFormFixture, NoTextIsClippedAtTheDefaultFonts)
{
    // Every label lies inside its parent and is as wide as its text; every button's caption and glyph fit it.
    TAboutForm about;
    TTitleForm splash;
    for (QWidget* window :
         {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(&about), static_cast<QWidget*>(&splash)}) {
        // Shown, so that labels and buttons have their final sizes.
        window->show();
        for (const QLabel* l : window->findChildren<QLabel*>()) {
            if (l->text().isEmpty())
                continue;
            EXPECT_TRUE(l->parentWidget()->rect().contains(l->geometry())) << l->text().toStdString();
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        }
        for (const QPushButton* b : window->findChildren<QPushButton*>()) {
            const QString caption = QString(b->text()).remove(u'&');
            // The width needed is the caption's advance plus 8, plus the icon width and 4 if there
            // is an icon; a 40-pixel caption with a 16-pixel icon needs 40 + 8 + 16 + 4 = 68. An
            // icon-only button needs the icon width plus 4.
            const int needed = caption.isEmpty() ? b->iconSize().width() + 4
                                                 : b->fontMetrics().horizontalAdvance(caption) + 8 +
                                                       (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
            EXPECT_GE(b->width(), needed) << b->text().toStdString();
            EXPECT_TRUE(b->parentWidget()->rect().contains(b->geometry())) << b->text().toStdString();
        }
        EXPECT_EQ(test::ClippedText(*window), std::vector<std::string>{});
    }
}

// No text is clipped under any font set the tests know that the machine has: with DejaVu alone, Times New
// Roman is DejaVu Serif, wider than the splash's title was drawn for.
TEST(FontSets, NoTextIsClippedUnderAnySet)
{
    // Reruns the named test under each font set; the returned count must be at least 2.
    EXPECT_GE(test::RunUnderEveryFontSet(QStringLiteral("MainFormFixture.NoTextIsClippedAtTheDefaultFonts")), 2);
}

TEST_F(MainFormFixture, RunViewReachesTheMemoButtonsAndMenus)
{
    using Window = sessions::RunView::Window;
    using Button = sessions::RunView::Button;
    form->setButtonEnabled(Window::Main, Button::Pause, true);
    EXPECT_TRUE(form->PauseBitBtn->isEnabled());
    EXPECT_TRUE(form->buttonEnabled(Window::Main, Button::Pause));
    // The same button reports false for the Keyboard Copy window because that window does not
    // exist yet.
    EXPECT_FALSE(form->buttonEnabled(Window::KeyboardCopy, Button::Pause));  // no such window yet
    form->setMenuEnabled(sessions::RunView::Menu::Options, false);
    // Disabling the Options menu greys both twins and leaves the other menus alone.
    EXPECT_FALSE(item("Options1")->isEnabled());
    EXPECT_FALSE(item("Options2")->isEnabled());
    EXPECT_TRUE(item("File1")->isEnabled());
    form->setCaption("Translate Text to Code");
    EXPECT_EQ(form->Panel4->caption(), "Translate Text to Code");
    form->setStartHint(Window::Main, "Start again");
    EXPECT_EQ(form->StartBitBtn->toolTip(), "Start again");

    form->Memo1->addLine("AB");
    form->Memo1->replaceLine(0, "ABC");
    EXPECT_EQ(form->memoLineCount(), 1);
    // memoWholeText ends its line with "\n", not with the "\r\n" that MemoEdit::text uses.
    EXPECT_EQ(form->memoWholeText(), "ABC\n");
    form->setBlankPanelVisible(false);
    form->setMemoVisible(true);
    EXPECT_TRUE(form->memoShown());
}

}  // namespace
}  // namespace tavo::mainwindow
