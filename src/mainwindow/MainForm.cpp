/*
 * Builds the main window and carries out the view interfaces that the run, the documents and the
 * Code Generation menu call on it. The constructor makes the menus first, then a fixed-size client
 * area, the nested bevel panels with the memo, and the button bar. It then runs FormCreate to set
 * the idle state and centres the window. The memo counts as shown only while it is visible and the
 * grey blank panel over it is hidden; otherwise keepFocusInSight and the event filter keep typing
 * out of it. Keyboard Copy calls go to the copy window once one is set. The status check, the
 * close question and the close handler are callbacks set from outside and run from event and
 * closeEvent.
 */
#include "mainwindow/MainForm.h"

#include "mainwindow/AboutForm.h"
#include "mainwindow/MenuHelp.h"
#include "mainwindow/Pictures.h"
#include "platform/desktop/Accessibility.h"
#include "platform/files/Cp1252.h"
#include "platform/desktop/HelpEngine.h"
#include "platform/desktop/HelpKey.h"
#include "sessions/KBForm.h"
#include "records/RunState.h"
#include "platform/desktop/PixelFont.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

namespace tavo::mainwindow {
namespace {

using Bevel = BevelPanel::Bevel;

// Panel colours as RGB values. kBlankGrey fills the panel that covers the memo, and kWindowBlue is
// the client area's background, set in FormCreate.
const QColor kSilver(192, 192, 192);
const QColor kBlankGrey(160, 160, 160);
const QColor kWindowBlue(0, 0, 213);
const QColor kFrameRed(255, 0, 0);

using platform::pixelFont;

// The memo's font: "Courier", which Debian gives as Liberation Mono. At 10 points (13 pixels on the 96 dots
// per inch that Qt lays out in) a character is 7.8 pixels wide, so a line of ten five-character groups (59
// characters, 460 pixels) is one line of the 531-pixel memo, less its 4-pixel margins, as practice text needs;
// at 12 points (16 pixels, 9.6 wide) it would take 566. In points, so that the options file, which keeps
// points, gives back the same font.
QFont memoFont()
{
    QFont f{QStringLiteral("Courier")};
    f.setPointSize(10);
    return f;
}

// Gathers the six style values into one BevelPanel::Style, so that each panel's look is given in a
// single call.
BevelPanel::Style panelStyle(QColor color, Bevel outer, Bevel inner, int bevelWidth, int borderWidth, bool single)
{
    return BevelPanel::Style{color, outer, inner, bevelWidth, borderWidth, single};
}

// Maps a RunView menu to the menu-bar item name that MainMenus keys its actions by, so that
// setEnabledBoth reaches the popup twin too. A value outside the listed cases gives "", which
// finds no action, and setEnabledBoth then skips it.
const char* menuName(sessions::RunView::Menu menu)
{
    switch (menu) {
    case sessions::RunView::Menu::File: return "File1";
    case sessions::RunView::Menu::Translate: return "Translate1";
    case sessions::RunView::Menu::Edit: return "Edit1";
    case sessions::RunView::Menu::Options: return "Options1";
    case sessions::RunView::Menu::Help: return "Help1";
    }
    return "";
}

// Maps a Code Generation item to its menu-bar check item. The "" fallback finds no action, so
// itemChecked returns false and setItemChecked changes nothing.
const char* itemName(records::CodeGenerationItem item)
{
    switch (item) {
    case records::CodeGenerationItem::GroupSelection: return "StandardGroupSelection1";
    case records::CodeGenerationItem::CustomSelection: return "StandardCustomSelection1";
    case records::CodeGenerationItem::BarredCharacters: return "BarredCharactersUppercase1";
    }
    return "";
}

}  // namespace

// The order matters: buildPanels needs menus_ for the Scroll Bars and Word Wrap actions.
// FormCreate needs the panels and the buttons. Centring comes after adjustSize, so that rect() is
// the final size.
TMainForm::TMainForm(records::RunState& run, platform::HelpEngine& help, QWidget* parent)
    : QMainWindow(parent), help_(help), run_(run)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QString::fromLatin1(kProductName));
    setWindowIcon(pictures::programIcon());
    setFont(pixelFont("System", 13));

    menus_ = new MainMenus(this);
    setMenuBar(menus_->MainMenu1());
    menuHelp_ = new MenuHelp(help_, this);
    menuHelp_->watch(menus_->MainMenu1());
    menuHelp_->watch(menus_->PopupMenu1());

    // Fixed at 609 x 401; setMainMenuOff widens it to 611 x 403.
    auto* client = new QWidget(this);
    client->setFixedSize(kClientWidth, kClientHeight);
    client->setAutoFillBackground(true);
    setCentralWidget(client);
    // The window keeps the size of its client area plus the menu bar, whatever the menu bar does.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    buildPanels();
    buildButtons();
    FormCreate();
    platform::InstallHelpKey(*this, help_, kHelpTopicMainWindow);

    adjustSize();
    // Centres on the primary screen's available area. Without a screen the window keeps Qt's
    // default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TMainForm::~TMainForm() = default;

// kbForm_ is a QPointer, so once the copy window is destroyed it reads null and every forwarding
// method below does nothing.
void TMainForm::setKeyboardCopyWindow(sessions::TKBForm* window) { kbForm_ = window; }

void TMainForm::buildPanels()
{
    QWidget* client = centralWidget();
    Panel1 = new BevelPanel(client, panelStyle(kSilver, Bevel::Raised, Bevel::Raised, 2, 2, true));
    // Panel1 is 611 x 403 at -1,-1 on a 609 x 401 client, so one pixel of its outer edge on each
    // side lies outside the client and is cut off. setMainMenuOff moves it to 0,0 on a 611 x 403
    // client.
    Panel1->setGeometry(-1, -1, 611, 403);
    Panel2 = new BevelPanel(Panel1, panelStyle(kSilver, Bevel::Raised, Bevel::Raised, 2, 0, true));
    Panel1->place(Panel2, 8, 7, 593, 386);

    Panel7 = new BevelPanel(Panel2, panelStyle(kSilver, Bevel::Raised, Bevel::None, 1, 0, false));
    Panel2->place(Panel7, 20, 8, 45, 25);
    Image1 = new QLabel(Panel7);
    Image1->setGeometry(2, 2, 41, 21);
    Image1->setScaledContents(true);
    Image1->setPixmap(pictures::programPicture(41, 21));
    Image1->setAccessibleName(QString::fromLatin1(kProductName));

    Panel4 = new BevelPanel(Panel2, panelStyle(kSilver, Bevel::Lowered, Bevel::Lowered, 1, 1, true));
    Panel2->place(Panel4, 143, 9, 305, 24);
    Panel4->setFont(pixelFont("System", 13, true));
    QPalette black = Panel4->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    Panel4->setPalette(black);

    Panel3 = new BevelPanel(Panel2, panelStyle(kFrameRed, Bevel::Lowered, Bevel::None, 6, 1, true));
    Panel2->place(Panel3, 20, 39, 550, 297);

    Memo1 = new platform::MemoEdit(Panel3);
    Panel3->place(Memo1, 8, 8, 531, 278);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFont(memoFont());
    QPalette memoColours = Memo1->palette();
    // The selection stays visible when the memo loses the focus.
    memoColours.setColor(QPalette::Inactive, QPalette::Highlight,
                         memoColours.color(QPalette::Active, QPalette::Highlight));
    memoColours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         memoColours.color(QPalette::Active, QPalette::HighlightedText));
    Memo1->setPalette(memoColours);
    // MemoDisplay gets each menu-bar action together with its popup twin, so its scroll-bar and
    // wrap changes keep the marks of both menus in step.
    display_ = std::make_unique<platform::MemoDisplay>(
        *Memo1, std::vector<QAction*>{menus_->item("Scrollbars1"), menus_->twin("Scrollbars1")},
        std::vector<QAction*>{menus_->item("WordWrap1"), menus_->twin("WordWrap1")});
    display_->setBackground(platform::ValueOfColor(kSilver));
    display_->setTextColor(platform::ValueOfColor(Qt::black));
    // The memo starts hidden and under the blank panel, so memoShown is false until the run shows
    // it. The filter catches its keys meanwhile.
    Memo1->hide();
    Memo1->installEventFilter(this);
    Memo1->setAccessibleName(QStringLiteral("Text"));
    Memo1->setAccessibleDescription(
        QStringLiteral("The text to sound; while it sounds, each character is written here as it is heard"));
    // The memo's right-click menu is the window's popup menu, not the control's own.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in memo coordinates and is mapped to the screen, where exec opens the
    // menu.
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showPopupMenu(Memo1->mapToGlobal(pos)); });

    // Made after the memo so that it lies over it.
    EditWindowBlankPanel = new BevelPanel(Panel3, panelStyle(kBlankGrey, Bevel::Lowered, Bevel::None, 1, 0, false));
    // The blank panel is one pixel larger than the memo on every side (533 x 280 at 7,7 against
    // 531 x 278 at 8,8), so it covers the memo entirely.
    Panel3->place(EditWindowBlankPanel, 7, 7, 533, 280);

    Panel5 = new BevelPanel(Panel2, panelStyle(kSilver, Bevel::Lowered, Bevel::Lowered, 1, 1, true));
    Panel2->place(Panel5, 20, 340, 550, 36);

    // The popup menu opens over every panel that carries it; the panels inside them pass a right click on.
    for (BevelPanel* p : {Panel1, Panel2, Panel5, EditWindowBlankPanel}) {
        p->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(p, &QWidget::customContextMenuRequested, this,
                [this, p](const QPoint& pos) { showPopupMenu(p->mapToGlobal(pos)); });
    }
}

void TMainForm::buildButtons()
{
    // Buttons take the focus only by Tab, so clicking one leaves the focus where it was. Each is
    // placed in Panel5's coordinates.
    auto make = [this](const char* name, const char* caption, const QIcon& icon, const char* hint, QRect r) {
        auto* b = new QPushButton(icon, QString::fromLatin1(caption), Panel5);
        b->setObjectName(QString::fromLatin1(name));
        Panel5->place(b, r.x(), r.y(), r.width(), r.height());
        b->setToolTip(QString::fromLatin1(hint));
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    // The text buttons are 81 x 26 at x 16, 105, 361 and 450. The glyph-only mouse button is 27 x
    // 23.
    StartBitBtn = make("StartBitBtn", "&Start", pictures::startGlyph(), "Start code translation", {16, 4, 81, 26});
    StartBitBtn->setFont(pixelFont("MS Sans Serif", 12, true));
    PauseBitBtn = make("PauseBitBtn", "&Pause", pictures::pauseGlyph(), "Pause code translation", {105, 4, 81, 26});
    MouseBitBtn =
        make("MouseBitBtn", "", pictures::mouseGlyph(), "Click for information on popup menu.", {260, 5, 27, 23});
    CancelBitBtn =
        make("CancelBitBtn", "&Cancel", pictures::cancelGlyph(), "Cancel current operation", {361, 4, 81, 26});
    // A glyph alone: assistive technology reads the name, and the hint as its description.
    MouseBitBtn->setAccessibleName(QStringLiteral("Popup menu information"));
    for (QPushButton* b : {StartBitBtn, PauseBitBtn, MouseBitBtn, CancelBitBtn})
        b->setAccessibleDescription(b->toolTip());
    HelpBitBtn = make("HelpBitBtn", "He&lp", pictures::helpGlyph(), "Help on TAVO's main window", {450, 4, 81, 26});
    // A cancel-kind button answers the Escape key too.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The Escape shortcut belongs to the whole window. It clicks Cancel only while Cancel is
    // visible and enabled, so Escape does nothing in any other state.
    connect(escape, &QShortcut::activated, CancelBitBtn, [this] {
        if (CancelBitBtn->isVisible() && CancelBitBtn->isEnabled())
            CancelBitBtn->click();
    });
    // A help-kind button opens its own topic; no handler of the program runs for it.
    connect(HelpBitBtn, &QPushButton::clicked, this, [this] { help_.showTopic(kHelpTopicMainWindow); });
}

// Sets the idle state: Undo off in both menus, Keyboard Copy off in the run state, the idle
// caption, the blank panel grey and shown, and Start and Pause disabled until text is loaded.
void TMainForm::FormCreate()
{
    menus_->setEnabledBoth("Undo1", false);
    run_.KeyboardCopyOn = false;
    Panel4->setCaption(QString::fromLatin1(kIdleCaption));
    EditWindowBlankPanel->setColor(kBlankGrey);
    QPalette blue = centralWidget()->palette();
    blue.setColor(QPalette::Window, kWindowBlue);
    centralWidget()->setPalette(blue);
    EditWindowBlankPanel->show();
    StartBitBtn->setEnabled(false);
    PauseBitBtn->setEnabled(false);
}

// Runs the status check, when one is set, as the window becomes active.
void TMainForm::FormActivate()
{
    if (statusCheck_)
        statusCheck_();
}

// Runs the status check, when one is set, each time the window itself gets a paint event.
void TMainForm::FormPaint()
{
    if (statusCheck_)
        statusCheck_();
}

// The hooks run before QMainWindow handles the event, so the status check has run before the
// window paints.
bool TMainForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    else if (event->type() == QEvent::Paint)
        FormPaint();
    return QMainWindow::event(event);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A query that answers false ignores the event: the window stays open and the close handler
    // does not run. With no query set, the window always closes.
    if (closeQuery_ && !closeQuery_()) {
        event->ignore();
        return;
    }
    // The handler runs while the window still exists, before the close is accepted.
    if (closeHandler_)
        closeHandler_();
    event->accept();
}

void TMainForm::About1Click()
{
    // The about box lives on the stack, so it is freed when exec returns.
    TAboutForm about(this);
    about.exec();
}

void TMainForm::setMainMenuOff(bool off)
{
    // Changing the frameless flag on a shown window hides it, so the window is hidden first and
    // shown again once its new flags and size are set.
    hide();
    // Each top menu's action is hidden as well as the bar itself.
    for (const char* menu : {"File1", "Translate1", "Train1", "Edit1", "Options1", "Help1"})
        menus_->item(menu)->setVisible(!off);
    menuBar()->setVisible(!off);
    setWindowFlag(Qt::FramelessWindowHint, off);
    // Off: the client becomes 611 x 403 and Panel1 moves to 0,0, so the panel fills it exactly.
    // On: the client is 609 x 401 and Panel1 sits at -1,-1.
    centralWidget()->setFixedSize(off ? kClientWidth + 2 : kClientWidth, off ? kClientHeight + 2 : kClientHeight);
    Panel1->move(off ? 0 : -1, off ? 0 : -1);
    show();
}

// exec blocks until the menu closes, and the choice runs through MainMenus::choose.
void TMainForm::showPopupMenu(const QPoint& globalPos) { menus_->PopupMenu1()->exec(globalPos); }

bool TMainForm::memoShown() const { return !Memo1->isHidden() && EditWindowBlankPanel->isHidden(); }

int TMainForm::memoLineCount() const { return Memo1->lineCount(); }
void TMainForm::clearMemo() { Memo1->clearLines(); }
// Gives one MemoLine per line as the memo lays it out, with a flag for a line that wraps onto the
// next.
std::vector<records::MemoLine> TMainForm::memoLines() const
{
    std::vector<records::MemoLine> out;
    for (auto& line : Memo1->linesWithWraps())
        out.push_back({std::move(line.text), line.continues});
    return out;
}
// For example, "E" is appended and announced through the caption bar, while " " or "\r\n" trims to
// nothing and is only appended.
void TMainForm::appendMemoText(const QString& text)
{
    Memo1->appendText(text);
    // The echo comes as the character is heard; a line end or a space is nothing to say.
    if (speakEcho_ && !text.trimmed().isEmpty())
        platform::Announce(*Panel4, text);
}
void TMainForm::addMemoText(const QString& text) { Memo1->addLineText(text); }
QString TMainForm::memoWholeText() const { return Memo1->wholeText(); }
bool TMainForm::memoModified() const { return Memo1->modified(); }
void TMainForm::setMemoModified(bool modified) { Memo1->setModified(modified); }
// Hiding the memo while it holds the focus moves the focus to Cancel.
void TMainForm::setMemoVisible(bool visible)
{
    Memo1->setVisible(visible);
    if (!visible)
        keepFocusInSight();
}
bool TMainForm::memoEnabled() const { return Memo1->isEnabled(); }
void TMainForm::setMemoEnabled(bool enabled) { Memo1->setEnabled(enabled); }
void TMainForm::focusMemo() { Memo1->setFocus(); }

void TMainForm::focusMemoAtStart()
{
    // The caret goes to the start before the memo takes the focus, so typing or reading begins at
    // the first character.
    Memo1->setCaretPosition(0);
    Memo1->setFocus();
}

void TMainForm::setCaption(const std::string& caption) { Panel4->setCaption(platform::toQString(caption)); }
// Covering the memo moves the focus out of it; uncovering leaves the focus where it is.
void TMainForm::setBlankPanelVisible(bool visible)
{
    EditWindowBlankPanel->setVisible(visible);
    if (visible)
        keepFocusInSight();
}

void TMainForm::keepFocusInSight()
{
    // Hiding a control that holds the focus does not always move it on (not inside a handler that runs nested
    // in a wait of the run, as Escape's does): it would stay in the covered memo, where a key typed, a Tab
    // too, changes text that the user cannot see. The Cancel button is always there and enabled.
    if (Memo1->hasFocus() || QApplication::focusWidget() == Memo1)
        CancelBitBtn->setFocus(Qt::OtherFocusReason);
}

// Key presses and input-method text aimed at the memo are swallowed while it is not shown, and the
// focus is moved out. All other events pass on.
bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Whatever holds the focus, no key reaches the memo's text while the grey panel covers it.
    if (watched == Memo1 && !memoShown() &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod)) {
        keepFocusInSight();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
void TMainForm::setWindowCaption(const QString& caption) { setWindowTitle(caption); }
void TMainForm::closeMainWindow() { close(); }

// Start, Pause and Help map to their buttons; any other value gives null.
QPushButton* TMainForm::mainButton(Button button) const
{
    switch (button) {
    case Button::Start: return StartBitBtn;
    case Button::Pause: return PauseBitBtn;
    case Button::Help: return HelpBitBtn;
    }
    return nullptr;
}

// For the main window, reads its own button. For the copy window, the answer is false when no copy
// window exists.
bool TMainForm::buttonEnabled(Window window, Button button) const
{
    if (window == Window::Main)
        return mainButton(button)->isEnabled();
    return kbForm_ != nullptr && kbForm_->buttonEnabled(button);
}

// Sets the button on the main window, or on the copy window when one exists; otherwise nothing
// happens.
void TMainForm::setButtonEnabled(Window window, Button button, bool enabled)
{
    if (window == Window::Main)
        mainButton(button)->setEnabled(enabled);
    else if (kbForm_ != nullptr)
        kbForm_->setButtonEnabled(button, enabled);
}

void TMainForm::setStartHint(Window window, const std::string& hint)
{
    if (window == Window::Main)
        StartBitBtn->setToolTip(platform::toQString(hint));
    else if (kbForm_ != nullptr)
        kbForm_->setStartHint(hint);
}

// Enables or disables the top menu in both the menu bar and the popup, through its menu-bar name.
void TMainForm::setMenuEnabled(Menu menu, bool enabled) { menus_->setEnabledBoth(menuName(menu), enabled); }

bool TMainForm::copyWindowVisible() const { return kbForm_ != nullptr && kbForm_->isVisible(); }

void TMainForm::showCopyWindow()
{
    if (kbForm_ != nullptr)
        kbForm_->showAndRaise();
}

void TMainForm::clearCopyMemo()
{
    if (kbForm_ != nullptr)
        kbForm_->clearMemo();
}

void TMainForm::focusCopyMemoAtStart()
{
    if (kbForm_ != nullptr)
        kbForm_->focusMemoAtStart();
}

void TMainForm::focusCopyMemo()
{
    if (kbForm_ != nullptr)
        kbForm_->focusMemo();
}

// Reads only the menu-bar item; setItemChecked sets both menus, which keeps the two in agreement.
bool TMainForm::itemChecked(records::CodeGenerationItem item) const
{
    const QAction* a = menus_->item(itemName(item));
    return a != nullptr && a->isChecked();
}

void TMainForm::setItemChecked(records::CodeGenerationItem item, bool checked)
{
    menus_->setCheckedBoth(itemName(item), checked);
}

// The family the memo's font asks for, such as "Courier" from memoFont, unless the font has been
// changed since.
std::string TMainForm::memoFontName() const { return Memo1->font().family().toStdString(); }

// The title goes to the caption bar, Panel4, the same as setCaption.
void TMainForm::setTitlePanel(const std::string& text) { setCaption(text); }

// Shows the wait cursor over the blank panel while busy, and gives back the usual cursor
// afterwards.
void TMainForm::setBlankPanelBusy(bool busy)
{
    if (busy)
        EditWindowBlankPanel->setCursor(Qt::WaitCursor);
    else
        EditWindowBlankPanel->unsetCursor();
}

}  // namespace tavo::mainwindow
