/*
 * Builds and runs the Keyboard Copy window: a sunken panel holding a memo and four buttons, plus a
 * right-click menu whose File and Window items call the form's handlers. The constructor must
 * build the controls and the menu before it wraps the memo in a MemoDisplay, because that display
 * is tied to the Scroll Bars and Word Wrap actions. FormResize also needs those controls and
 * actions, and it reapplies ComputeKBFormLayout on every resize. Start, Pause and closing go to
 * the main window through Hooks, Score Copy and Copy History through their own pair of hooks, and
 * Save and Save As both write through saveTo.
 */
#include "sessions/KBForm.h"

#include "documents/FileNames.h"
#include "documents/Printing.h"
#include "documents/TextFile.h"
#include "engine/CodeEngine.h"
#include "platform/files/Cp1252.h"
#include "platform/files/FileSystem.h"
#include "platform/desktop/FileDialogs.h"
#include "platform/desktop/HelpEngine.h"
#include "platform/desktop/HelpKey.h"
#include "platform/desktop/MessageBoxes.h"
#include "platform/desktop/Services.h"
#include "sessions/KBFormDialogs.h"
#include "records/RunState.h"
#include "platform/desktop/PixelFont.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

namespace tavo::sessions {

using records::RunState;

namespace {

using ScrollBars = platform::MemoEdit::ScrollBars;

// The window is 618 x 449 with its frame; a sizeable frame with a caption takes 8 x 27 of that [px].
constexpr int kOuterWidth = 618;
constexpr int kOuterHeight = 449;
// The client size is 610 x 422 (618 - 8 and 449 - 27), which the constructor gives to resize(),
// because resize() excludes the frame.
constexpr QSize kClientSize{kOuterWidth - 8, kOuterHeight - 27};

constexpr const char* kCaption = "Keyboard Copy";
constexpr const char* kStartHint = "Start code translation";
// "Text files (*.TXT)|*.TXT|All files (*.*)|*.*|" as Qt writes a filter; file names on Linux are
// case-sensitive.
constexpr const char* kSaveFilter = "Text files (*.TXT *.txt);;All files (*)";

using platform::pixelFont;

// The memo's font: "Courier" of 16 pixels, which is 12 points on the 96 dots per inch that Qt lays out in;
// in points, so that the options file, which keeps points, gives back the same font.
QFont memoFont()
{
    QFont f{QStringLiteral("Courier")};
    f.setPointSize(12);
    return f;
}

// The button belongs to `parent` through Qt's ownership, and `geometry` is relative to that
// parent, which here is always the panel.
QPushButton* makeButton(QWidget* parent, const QString& caption, const QIcon& icon, const char* hint, QRect geometry)
{
    auto* b = new QPushButton(icon, caption, parent);
    b->setToolTip(QString::fromLatin1(hint));
    b->setGeometry(geometry);
    return b;
}

}  // namespace

// Each position is the client size minus a fixed margin; scroll bars change only the memo's size.
// For 610 x 422 with the option unchecked: memo 588 x 367, panel 601 x 412, buttons at top 378 and
// left 240, 329, 418 and 507, which are 89 pixels apart.
KBFormLayout ComputeKBFormLayout(int w, int h, bool scrollbarsChecked, ScrollBars bars)
{
    KBFormLayout l;
    // With the Scroll Bars option off, the memo's area ignores its bars. With the option on but
    // the memo having no bars, memoClient stays empty and the memo keeps its size.
    if (!scrollbarsChecked) {
        l.memoClient = QSize(w - 22, h - 55);
    } else {
        switch (bars) {
        case ScrollBars::Both: l.memoClient = QSize(w - 39, h - 73); break;
        case ScrollBars::Vertical: l.memoClient = QSize(w - 39, h - 55); break;
        case ScrollBars::Horizontal: l.memoClient = QSize(w - 22, h - 73); break;
        case ScrollBars::None: break;
        }
    }
    l.panelClient = QSize(w - 9, h - 10);
    l.buttonTop = h - 44;
    l.startLeft = w - 370;
    l.pauseLeft = w - 281;
    l.closeLeft = w - 192;
    l.helpLeft = w - 103;
    return l;
}

// The window is top-level and stays above other windows.
TKBForm::TKBForm(platform::Services& services, engine::CodeEngine& engine, FontChooser& fonts, ColorChooser& colors,
                 QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      services_(services),
      engine_(engine),
      fonts_(fonts),
      colors_(colors)
{
    setWindowTitle(QString::fromLatin1(kCaption));
    setFont(pixelFont("System", 13, false));
    resize(kClientSize);
    // The window is centred using its outer size, so the frame is counted. Without a primary
    // screen, Qt's default position stands.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QPoint centre = screen->availableGeometry().center();
        move(centre.x() - kOuterWidth / 2, centre.y() - kOuterHeight / 2);
    }
    // Order matters here: display_ below needs CpyWithKBMemo from buildControls and the Scrollbars
    // and WordWrap actions from buildMenu.
    buildControls();
    buildMenu();
    display_ = std::make_unique<platform::MemoDisplay>(*CpyWithKBMemo, std::vector<QAction*>{Scrollbars},
                                                       std::vector<QAction*>{WordWrap});
    display_->setTextColor(0);  // black
    platform::InstallHelpKey(*this, services_.help, kHelpTopicWindow);
    // Moves the buttons from their build-time spots to the computed layout for the current size.
    FormResize();
}

TKBForm::~TKBForm() = default;

void TKBForm::buildControls()
{
    CpyWithKBPanel = new QFrame(this);
    CpyWithKBPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    CpyWithKBPanel->setLineWidth(2);
    CpyWithKBPanel->setGeometry(5, 5, 600, 410);

    CpyWithKBMemo = new platform::MemoEdit(CpyWithKBPanel);
    CpyWithKBMemo->setGeometry(7, 7, 585, 364);
    CpyWithKBMemo->setFont(memoFont());
    CpyWithKBMemo->setWordWrap(true);
    // No scroll bars at first, and the Scrollbars action starts unchecked, so the layout uses the
    // no-bar margins.
    CpyWithKBMemo->setScrollBars(ScrollBars::None);
    CpyWithKBMemo->setText(" ");
    CpyWithKBMemo->setAccessibleName(QStringLiteral("Keyboard copy"));
    CpyWithKBMemo->setAccessibleDescription(QStringLiteral("Type here what you hear"));
    // A tab is no character of the code: Tab goes on to the buttons, as in every other window.
    CpyWithKBMemo->setTabChangesFocus(true);
    // A right-click on the memo opens the form's popup instead of the memo's own menu. The click
    // position is mapped to screen coordinates for exec().
    CpyWithKBMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(CpyWithKBMemo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showPopup(CpyWithKBMemo->mapToGlobal(pos)); });

    const QFont bold12 = pixelFont("MS Sans Serif", 12, true);
    StartBitBtn = makeButton(CpyWithKBPanel, tr("&Start"), style()->standardIcon(QStyle::SP_MediaPlay), kStartHint,
                             {231, 376, 81, 26});
    StartBitBtn->setFont(bold12);
    PauseBitBtn = makeButton(CpyWithKBPanel, tr("&Pause"), style()->standardIcon(QStyle::SP_MediaPause),
                             "Pause code translation", {322, 376, 81, 26});
    PauseBitBtn->setFont(bold12);
    CloseBitBtn = makeButton(CpyWithKBPanel, tr("&Close"), style()->standardIcon(QStyle::SP_DialogCloseButton),
                             "Close this window.", {413, 375, 81, 26});
    CloseBitBtn->setFont(pixelFont("MS Sans Serif", 11, true));
    HelpBitBtn = makeButton(CpyWithKBPanel, tr("&Help"), style()->standardIcon(QStyle::SP_DialogHelpButton),
                            "Help on Keyboard Copy window", {504, 375, 81, 26});
    // No run yet: Start and Pause wait for one.
    StartBitBtn->setEnabled(false);
    PauseBitBtn->setEnabled(false);

    // An empty hook makes the click do nothing, so the buttons are harmless before setHooks.
    connect(StartBitBtn, &QPushButton::clicked, this, [this] {
        if (hooks_.startClicked)
            hooks_.startClicked();
    });
    connect(PauseBitBtn, &QPushButton::clicked, this, [this] {
        if (hooks_.pauseClicked)
            hooks_.pauseClicked();
    });
    connect(CloseBitBtn, &QPushButton::clicked, this, [this] {
        close();
        // The button loses the focus to the main window now.
        CloseBitBtnExit();
    });
    // Lets eventFilter see the Close button lose focus, which is where CloseBitBtnExit also runs.
    CloseBitBtn->installEventFilter(this);
    connect(HelpBitBtn, &QPushButton::clicked, this, [this] { services_.help.showTopic(kHelpTopicWindow); });
}

// Every item built here calls its handler through a member pointer. Because the lambda undoes Qt's
// toggle, each handler finds the check mark as it stood before the click and sets it itself.
QAction* TKBForm::addItem(QMenu* menu, const char* caption, void (TKBForm::*handler)())
{
    QAction* a = menu->addAction(tr(caption));
    connect(a, &QAction::triggered, this, [this, a, handler] {
        // Qt toggles a check mark before reporting the click; the handlers decide it themselves.
        if (a->isCheckable())
            a->setChecked(!a->isChecked());
        (this->*handler)();
    });
    return a;
}

void TKBForm::buildMenu()
{
    PopupMenu1 = new QMenu(this);
    File1 = PopupMenu1->addMenu(tr("&File"));
    Save1 = addItem(File1, "&Save...", &TKBForm::Save1Click);
    SaveAs = addItem(File1, "Save &As...", &TKBForm::SaveAsClick);
    File1->addSeparator();
    Print1 = addItem(File1, "&Print...", &TKBForm::Print1Click);
    File1->addSeparator();
    Close2 = addItem(File1, "&Close", &TKBForm::Close2Click);
    PopupMenu1->addSeparator();
    Window1 = PopupMenu1->addMenu(tr("&Window"));
    Font1 = addItem(Window1, "&Fonts...", &TKBForm::Font1Click);
    Window1->addSeparator();
    Color1 = addItem(Window1, "C&olors...", &TKBForm::Color1Click);
    Window1->addSeparator();
    Scrollbars = addItem(Window1, "&Scroll Bars", &TKBForm::ScrollbarsClick);
    // isCheckable() is read when the item fires, so making the action checkable after addItem
    // still takes effect.
    Scrollbars->setCheckable(true);
    Window1->addSeparator();
    WordWrap = addItem(Window1, "&Word Wrap", &TKBForm::WordWrapClick);
    WordWrap->setCheckable(true);
    // These starting marks match the state already built: the memo wraps words and both run
    // buttons are visible.
    WordWrap->setChecked(true);
    Window1->addSeparator();
    EnableButtons = addItem(Window1, "&Enable Buttons", &TKBForm::EnableButtonsClick);
    EnableButtons->setCheckable(true);
    EnableButtons->setChecked(true);

    PopupMenu1->addSeparator();
    // These two items bypass addItem. setScoringHooks({}, {}) below disables them until real hooks
    // arrive.
    ScoreCopy1 = PopupMenu1->addAction(tr("Sc&ore Copy..."));
    connect(ScoreCopy1, &QAction::triggered, this, [this] { scoreCopy_(); });
    CopyHistory1 = PopupMenu1->addAction(tr("Copy &History..."));
    connect(CopyHistory1, &QAction::triggered, this, [this] { copyHistory_(); });
    setScoringHooks({}, {});

    // Any sounding tone is stopped each time the popup opens.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
    // F1 on a highlighted item opens the menu's help topic.
    for (QMenu* m : {PopupMenu1, File1, Window1})
        m->installEventFilter(this);
}

// Each item is enabled exactly when its hook is non-empty, so passing an empty function disables
// it again.
void TKBForm::setScoringHooks(std::function<void()> scoreCopy, std::function<void()> copyHistory)
{
    scoreCopy_ = std::move(scoreCopy);
    copyHistory_ = std::move(copyHistory);
    ScoreCopy1->setEnabled(static_cast<bool>(scoreCopy_));
    CopyHistory1->setEnabled(static_cast<bool>(copyHistory_));
}

void TKBForm::FormResize()
{
    // The layout uses the memo's actual scroll bars as well as the menu option, since the two can
    // differ.
    const KBFormLayout l = ComputeKBFormLayout(width(), height(), Scrollbars->isChecked(), CpyWithKBMemo->scrollBars());
    if (l.memoClient)
        setMemoClientSize(*l.memoClient);
    // Clamping keeps a tiny window from giving a negative size: a width of 5 gives 5 - 9 = -4,
    // which becomes 0.
    CpyWithKBPanel->resize(l.panelClient.expandedTo({0, 0}));
    StartBitBtn->move(l.startLeft, l.buttonTop);
    PauseBitBtn->move(l.pauseLeft, l.buttonTop);
    CloseBitBtn->move(l.closeLeft, l.buttonTop);
    HelpBitBtn->move(l.helpLeft, l.buttonTop);
}

// Turns a wanted client area into a widget size by adding both frame edges and each visible bar's
// size hint. For example, with a frame width of 2 and a 17-pixel vertical bar, 571 x 349 becomes
// 592 x 353.
void TKBForm::setMemoClientSize(QSize client)
{
    // The client area is what lies inside the frame and the scroll bars that are on.
    const int frame = 2 * CpyWithKBMemo->frameWidth();
    const ScrollBars bars = CpyWithKBMemo->scrollBars();
    const bool v = bars == ScrollBars::Vertical || bars == ScrollBars::Both;
    const bool h = bars == ScrollBars::Horizontal || bars == ScrollBars::Both;
    const int extraWidth = frame + (v ? CpyWithKBMemo->verticalScrollBar()->sizeHint().width() : 0);
    const int extraHeight = frame + (h ? CpyWithKBMemo->horizontalScrollBar()->sizeHint().height() : 0);
    CpyWithKBMemo->resize(QSize(client.width() + extraWidth, client.height() + extraHeight).expandedTo({0, 0}));
}

void TKBForm::resizeEvent(QResizeEvent* event)
{
    // The base class handles the event first; the layout is then recomputed for the new width()
    // and height().
    QWidget::resizeEvent(event);
    FormResize();
}

// This runs both after a Close click and when the Close button loses focus to another control. It
// does nothing without a focusMainMemo hook.
void TKBForm::CloseBitBtnExit()
{
    if (hooks_.focusMainMemo)
        hooks_.focusMainMemo();
}

void TKBForm::Close2Click()
{
    close();
    if (hooks_.focusMainMemo)
        hooks_.focusMainMemo();
}

// While the dialog is open, Apply sets the memo's font immediately. OK sets the chosen font, and
// Cancel returns nothing, so the memo keeps whatever font it then has.
void TKBForm::Font1Click()
{
    if (auto font = fonts_.choose([this](const QFont& f) { FontDialog1Apply(f); }))
        CpyWithKBMemo->setFont(*font);
}

void TKBForm::FontDialog1Apply(const QFont& font) { CpyWithKBMemo->setFont(font); }

void TKBForm::Color1Click()
{
    // The chosen colour is converted by ValueOfColor into the form the display takes.
    if (auto color = colors_.choose())
        display_->setBackground(platform::ValueOfColor(*color));
}

void TKBForm::ScrollbarsClick() { display_->ScrollbarsClick(); }

void TKBForm::WordWrapClick() { display_->WordWrapClick(); }

// The buttons' visibility, not the check mark, decides the toggle: hidden Start buttons become
// shown and the item becomes checked.
void TKBForm::EnableButtonsClick() { applyEnableButtons(StartBitBtn->isHidden()); }

void TKBForm::applyEnableButtons(bool on)
{
    EnableButtons->setChecked(on);
    StartBitBtn->setVisible(on);
    PauseBitBtn->setVisible(on);
}

void TKBForm::Save1Click()
{
    // A window with no file name yet asks for one through Save As.
    if (KeyboardCopyFileName.empty()) {
        SaveAsClick();
        return;
    }
    // The title changes only after a successful write.
    if (saveTo(KeyboardCopyFileName))
        setWindowTitle(documents::PathToText(KeyboardCopyFileName));
}

void TKBForm::SaveAsClick()
{
    platform::FileDialogRequest request;
    request.title = "Save " + documents::FileNamePart(KeyboardCopyFileName) + " As";
    request.filter = kSaveFilter;
    request.initialPath = KeyboardCopyFileName;
    request.defaultSuffix = "txt";
    // Cancelling the dialog leaves both the name and the file untouched.
    const auto chosen = services_.files.saveFileName(request);
    if (!chosen)
        return;
    // The name is kept even if the write below fails, so a later Save aims at the same path.
    KeyboardCopyFileName = *chosen;
    if (saveTo(KeyboardCopyFileName))
        setWindowTitle(documents::PathToText(KeyboardCopyFileName));
}

bool TKBForm::saveTo(const std::string& path)
{
    // Every line, the last one included, ends in CR LF. Windows-1252 unless the text holds characters it
    // lacks; the file is replaced whole or not at all.
    // The text as typed, code 20 as itself: toPlainText() would make a typed no-break space an ordinary one.
    QString text = CpyWithKBMemo->wholeText();
    // Text such as "ab" becomes "ab\n" so the last line is terminated. Empty text stays empty.
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    documents::FileForm form;
    const std::string failure = documents::WriteFileAtomically(path, documents::EncodeTextFile(text, form));
    // An empty reason string means the write succeeded.
    if (failure.empty())
        return true;
    services_.boxes.error(platform::WithReason("Cannot create file " + platform::QuotedName(path) + ".", failure));
    return false;
}

void TKBForm::Print1Click()
{
    // One copy preset each time.
    documents::PrintMemo(CpyWithKBMemo->shownLines(), CpyWithKBMemo->font(), 1, services_.printer, services_.boxes);
}

void TKBForm::PopupMenu1Popup() { engine_.ToneOff(); }

// Right-clicks elsewhere on the form open the same popup. exec() blocks until the menu closes.
void TKBForm::contextMenuEvent(QContextMenuEvent* event) { showPopup(event->globalPos()); }

void TKBForm::showPopup(const QPoint& globalPos) { PopupMenu1->exec(globalPos); }

bool TKBForm::eventFilter(QObject* watched, QEvent* event)
{
    // F1 while a menu item is highlighted opens the menu help topic and consumes the key. Without
    // a highlighted item, F1 passes on to the window's own help key.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        const auto* menu = qobject_cast<QMenu*>(watched);
        if (menu != nullptr && menu->activeAction() != nullptr) {
            services_.help.showTopic(kHelpTopicMenu);
            return true;
        }
    }
    if (watched == CloseBitBtn && event->type() == QEvent::FocusOut) {
        // Leaving to another control of the program, not to another application or a menu.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            CloseBitBtnExit();
    }
    return QWidget::eventFilter(watched, event);
}

void TKBForm::showAndRaise()
{
    // Showing alone may leave the window behind others or unfocused; raising and activating bring
    // it forward with keyboard focus.
    show();
    raise();
    activateWindow();
}

void TKBForm::clearMemo() { CpyWithKBMemo->clearLines(); }

// Used when a run starts: the caret goes to the start of the memo before focusing.
void TKBForm::focusMemoAtStart()
{
    CpyWithKBMemo->setCaretPosition(0);
    focusMemo();
}

void TKBForm::focusMemo()
{
    // The window is activated first so that the memo's focus takes effect in the active window.
    activateWindow();
    CpyWithKBMemo->setFocus(Qt::OtherFocusReason);
}

// Only Start, Pause and Help can be reached here. A value outside the enum falls back to Help.
QPushButton* TKBForm::button(RunView::Button which) const
{
    switch (which) {
    case RunView::Button::Start: return StartBitBtn;
    case RunView::Button::Pause: return PauseBitBtn;
    case RunView::Button::Help: return HelpBitBtn;
    }
    return HelpBitBtn;
}

bool TKBForm::buttonEnabled(RunView::Button which) const { return button(which)->isEnabled(); }

void TKBForm::setButtonEnabled(RunView::Button which, bool enabled) { button(which)->setEnabled(enabled); }

// The new hint replaces kStartHint, which the button got when it was built.
void TKBForm::setStartHint(const std::string& hint) { StartBitBtn->setToolTip(platform::toQString(hint)); }

// Both marks follow keyboardCopy1 alone. If it was unchecked, both become checked and
// KeyboardCopyOn becomes true, even if keyboardCopy2 differed before.
void KeyboardCopy1Click(QAction& keyboardCopy1, QAction& keyboardCopy2, RunState& run)
{
    const bool on = !keyboardCopy1.isChecked();
    keyboardCopy1.setChecked(on);
    keyboardCopy2.setChecked(on);
    run.KeyboardCopyOn = on;
}

}  // namespace tavo::sessions
