/*
 * Implements the part shared by the Custom Selection and Barred Characters dialogs, and the
 * character panel that sits beside each box. A panel turns a left-button press, a key press or an
 * assistive-technology action into calls of its pressed, released and clicked callbacks, whatever
 * its owner stored in them. The constructor builds the three buttons, the hidden pattern panel and
 * the popup menu. finishLayout then stacks the given box widget above them. ShowPattern writes a
 * pattern into DotDashPanel, announces it, and sounds it through the engine when nothing else
 * sounds. Window activation, Open and reject reach the derived class through FormActivate and
 * CancelBitBtnClick.
 */
#include "selection/SelectionDialog.h"

#include "engine/CodeEngine.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/BitButton.h"
#include "platform/desktop/DesktopWindows.h"
#include "platform/desktop/HelpEngine.h"
#include "platform/desktop/MessageBoxes.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace tavo::selection {

using records::ApplyCheckOnStatusOfMenus;
using records::CharacterSelection;
using records::CodeGenerationItems;

namespace {

const char* const kOkHint = "Accept selections and return to TAVO's main window.";
const char* const kCancelHint = "Cancel selections and return to TAVO's main window.";
// The dynamic property under which addPopupItem stores each action's help topic and eventFilter
// reads it back; both must use this one name.
const char* const kTopicProperty = "helpTopic";
// U+00B7 draws a dot both in PatternText and in the width measured for DotDashPanel, so the panel
// is sized for the glyph it actually shows.
constexpr QChar kMiddleDot{0x00B7};

// Whatever face the "Courier" family resolves to, its metrics, not fixed numbers, size
// DotDashPanel and the character panels.
QFont patternFont()
{
    QFont f{QStringLiteral("Courier")};
    f.setPixelSize(20);
    f.setBold(true);
    return f;
}

// A character panel is a button to assistive technology, with the press action of Space.
class AccessiblePanel : public QAccessibleWidget {
public:
    explicit AccessiblePanel(CharacterPanel* panel) : QAccessibleWidget(panel, QAccessible::Button) {}

    // Press is the only action offered; doAction and keyBindingsForAction ignore any other name.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction())
            static_cast<CharacterPanel*>(widget())->press();
    }
    QStringList keyBindingsForAction(const QString& actionName) const override
    {
        return actionName == pressAction() ? QStringList{QStringLiteral("Space")} : QStringList{};
    }
};

// Qt asks each installed factory in turn; this one answers only for a CharacterPanel asked about
// by CharacterPanel's own class name, and returns nullptr so every other object falls through to
// Qt's other factories.
QAccessibleInterface* accessiblePanel(const QString& className, QObject* object)
{
    auto* panel = qobject_cast<CharacterPanel*>(object);
    if (panel == nullptr || className != QLatin1String(CharacterPanel::staticMetaObject.className()))
        return nullptr;
    return new AccessiblePanel(panel);
}

// Space, Return and keypad Enter all count, and both key handlers test with this, so a press begun
// with one of them can be ended with any of them.
bool isPressKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Space || event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

}  // namespace

CharacterPanel::CharacterPanel(const QString& text, const QFont& font, QSize size, QWidget* parent)
    : QLabel(text, parent)
{
    setFont(font);
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setFocusPolicy(Qt::StrongFocus);
    // A function-local static runs its initialiser once, so the factory is installed by the first
    // panel built and never again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&accessiblePanel);
        return true;
    }();
    (void)factoryInstalled;
    // The size the dialogs were drawn for, grown where the font that fontconfig found for the family asked (a
    // Courier may be Liberation Mono, Nimbus Mono PS or DejaVu Sans Mono) needs more for the text and a line.
    const QFontMetrics metrics = fontMetrics();
    // frameWidth counts one side, so both sides are added: with `size` 30×30 and a text needing 34
    // px across plus 2 px frames, the width becomes 38, while a text needing 24 px leaves it at
    // 30.
    const int frames = 2 * frameWidth();
    setFixedSize(size.expandedTo(QSize(metrics.horizontalAdvance(text) + frames, metrics.height() + frames)));
}

void CharacterPanel::mousePressEvent(QMouseEvent* event)
{
    // Other buttons get the label's usual handling.
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    // Accepting keeps the left press from propagating to the dialog.
    event->accept();
    if (pressed)
        pressed();
}

void CharacterPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (released)
        released();
    // released fires first and on every left release, so the press always ends; clicked needs the
    // pointer still inside the panel, so dragging off cancels only the click.
    if (clicked && rect().contains(event->position().toPoint()))
        clicked();
}

void CharacterPanel::press()
{
    if (pressed)
        pressed();
    release();
    if (clicked)
        clicked();
}

void CharacterPanel::release()
{
    if (released)
        released();
}

void CharacterPanel::keyPressEvent(QKeyEvent* event)
{
    if (!isPressKey(*event)) {
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
    // A held key presses once, as a held mouse button does.
    if (event->isAutoRepeat() || keyDown_)
        return;
    // Marks that this panel began the press, so keyReleaseEvent passes on the release of a key
    // that went down before the focus came here.
    keyDown_ = true;
    if (pressed)
        pressed();
}

void CharacterPanel::keyReleaseEvent(QKeyEvent* event)
{
    if (!isPressKey(*event) || event->isAutoRepeat() || !keyDown_) {
        QLabel::keyReleaseEvent(event);
        return;
    }
    event->accept();
    keyDown_ = false;
    release();
    if (clicked)
        clicked();
}

void CharacterPanel::focusOutEvent(QFocusEvent* event)
{
    // The key may go up elsewhere: the press ends with the focus, as the mouse's ends wherever it is released.
    if (keyDown_) {
        // Only released is sent, never clicked: losing the focus ends the press as a mouse release
        // off the panel does.
        keyDown_ = false;
        release();
    }
    QLabel::focusOutEvent(event);
}

SelectionDialog::SelectionDialog(const Texts& texts, CharacterSelection& selection, engine::CodeEngine& engine,
                                 platform::MessageBoxes& boxes, platform::HelpEngine& help, CodeGenerationItems& items,
                                 QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      selection_(selection),
      engine_(engine),
      boxes_(boxes),
      help_(help),
      items_(items),
      helpTopic_(texts.helpTopic)
{
    setWindowTitle(QString::fromLatin1(texts.caption));
    // Modeless, so the main window stays usable while the dialog is up.
    setModal(false);

    const QStyle* st = style();
    OKBitBtn = platform::makeBitButton("&OK", kOkHint, st->standardIcon(QStyle::SP_DialogOkButton), this);
    CancelBitBtn =
        platform::makeBitButton("&Cancel", kCancelHint, st->standardIcon(QStyle::SP_DialogCancelButton), this);
    HelpBitBtn = platform::makeBitButton("&Help", texts.helpHint, st->standardIcon(QStyle::SP_DialogHelpButton), this);
    // Enter on the dialog means OK; Cancel and Help are not auto-default, so focusing them does
    // not take the default role away from OK.
    OKBitBtn->setDefault(true);
    CancelBitBtn->setAutoDefault(false);
    HelpBitBtn->setAutoDefault(false);
    // The lambdas call the virtual handlers, so the derived dialog's overrides run.
    connect(OKBitBtn, &QAbstractButton::clicked, this, [this] { OKBitBtnClick(); });
    connect(CancelBitBtn, &QAbstractButton::clicked, this, [this] { CancelBitBtnClick(); });
    connect(HelpBitBtn, &QAbstractButton::clicked, this, [this] { HelpBitBtnClick(); });

    DotDashPanel = new QLabel(this);
    DotDashPanel->setObjectName(QStringLiteral("DotDashPanel"));
    DotDashPanel->setFont(patternFont());
    QPalette red = DotDashPanel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    DotDashPanel->setPalette(red);
    DotDashPanel->setAlignment(Qt::AlignCenter);
    DotDashPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    DotDashPanel->setAccessibleDescription(QStringLiteral("The pattern of the character pressed"));
    // Wide enough for the longest pattern, eight elements, in the font actually used (where it is not of fixed
    // pitch a dot and a dash differ); its place stays free while it is hidden.
    const QFontMetrics metrics = DotDashPanel->fontMetrics();
    // Ten of each element are measured, two more than the longest pattern, and the wider of the
    // two strings wins, plus the frame on both sides.
    DotDashPanel->setMinimumWidth(
        std::max(metrics.horizontalAdvance(QString(10, u'-')), metrics.horizontalAdvance(QString(10, kMiddleDot))) +
        2 * DotDashPanel->frameWidth());
    QSizePolicy keep = DotDashPanel->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    DotDashPanel->setSizePolicy(keep);
    DotDashPanel->hide();

    PopupMenu = new QMenu(this);
    // Lets eventFilter see F1 while the menu has the keyboard.
    PopupMenu->installEventFilter(this);
}

QCheckBox* SelectionDialog::makeBox(const QString& name, const char* objectName)
{
    auto* box = new QCheckBox(this);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setAccessibleName(name);
    return box;
}

QString SelectionDialog::SpokenName(const QString& character, std::string_view pattern)
{
    return character + QStringLiteral(", ") + platform::SpokenPattern(pattern);
}

void SelectionDialog::nameCharacter(QCheckBox& box, CharacterPanel& panel, const QString& character,
                                    std::string_view pattern)
{
    const QString name = SpokenName(character, pattern);
    box.setAccessibleName(name);
    panel.setAccessibleName(name);
    panel.setAccessibleDescription(QStringLiteral("Press to see and hear the pattern"));
}

// A separator is inserted only before the second and later items, so none leads or trails the
// menu.
QAction* SelectionDialog::addPopupItem(const char* caption, int helpTopic, bool checkable)
{
    if (!PopupMenu->isEmpty())
        PopupMenu->addSeparator();
    QAction* item = PopupMenu->addAction(QString::fromLatin1(caption));
    item->setCheckable(checkable);
    item->setProperty(kTopicProperty, helpTopic);
    return item;
}

void SelectionDialog::finishLayout(QWidget* boxes)
{
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(DotDashPanel);
    bottom->addStretch();
    // The pattern panel sits at the far left and the stretch pushes OK, Cancel and Help to the
    // right in that order.
    for (QPushButton* b : {OKBitBtn, CancelBitBtn, HelpBitBtn})
        bottom->addWidget(b);
    auto* main = new QVBoxLayout(this);
    main->addWidget(boxes);
    main->addLayout(bottom);
    // With SetFixedSize the dialog takes the layout's size hint and cannot be resized.
    main->setSizeConstraint(QLayout::SetFixedSize);
    // The pattern panel as tall as the buttons beside it, and never lower than a line of its font: the font
    // found for "Courier" may have a taller line than the buttons' (Nimbus Mono PS: 25 px at this size).
    DotDashPanel->setMinimumHeight(
        std::max(OKBitBtn->sizeHint().height(), DotDashPanel->fontMetrics().height() + 2 * DotDashPanel->frameWidth()));
}

void ShowInFront(QDialog& dialog, bool& placed)
{
    // adjustSize runs first so the centring uses the laid-out size. The available geometry leaves
    // out areas the screen reserves. Without a primary screen the dialog is not moved, but it
    // still counts as placed.
    if (!placed) {
        dialog.adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            dialog.move(screen->availableGeometry().center() - dialog.rect().center());
        placed = true;
    }
    platform::BringToFront(dialog);
}

void SelectionDialog::Open()
{
    ShowInFront(*this, placed_);
    // Where the window system is slow to report the activation (or refuses it), the snapshot is already right.
    FormActivate();
}

void SelectionDialog::HelpBitBtnClick() { help_.showTopic(helpTopic_); }

// QDialog::reject is not called here; whether the dialog hides is left to CancelBitBtnClick.
void SelectionDialog::reject() { CancelBitBtnClick(); }

// Any character other than '.' becomes a dash: ".-" gives "·-".
QString SelectionDialog::PatternText(std::string_view pattern)
{
    QString text;
    for (char element : pattern)
        text += element == '.' ? kMiddleDot : QChar(u'-');
    return text;
}

void SelectionDialog::ShowPattern(std::string_view pattern, bool soundOff)
{
    // The pattern is shown and announced before any sound, and it is still shown when the sound is
    // skipped.
    DotDashPanel->setText(PatternText(pattern));
    DotDashPanel->show();
    platform::Announce(*DotDashPanel, platform::SpokenPattern(pattern));
    // The engine's stopwatch runs while any of its waits is in progress, which is when something sounds.
    if (soundOff || engine_.StopWatch1().GetRunning())
        return;
    engine_.WaitMs(kPreviewDelayMs);
    for (char element : pattern)
        element == '.' ? engine_.SendDot() : engine_.SendDash();
}

void SelectionDialog::HidePattern() { DotDashPanel->hide(); }

void SelectionDialog::refreshChecks() { ApplyCheckOnStatusOfMenus(selection_, items_); }

void SelectionDialog::refuse(const char* message)
{
    boxes_.beep();
    boxes_.information(message);
}

void SelectionDialog::inform(const char* message) { boxes_.information(message); }

bool SelectionDialog::event(QEvent* event)
{
    // Each activation takes the snapshot before QDialog handles the event.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

void SelectionDialog::keyPressEvent(QKeyEvent* event)
{
    // F1 anywhere in the dialog opens its own topic. Other keys, Escape among them (which leads to
    // reject), go to QDialog.
    if (event->key() == Qt::Key_F1) {
        HelpBitBtnClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// popup, unlike exec, returns at once; the chosen action's own connections do the work.
void SelectionDialog::contextMenuEvent(QContextMenuEvent* event) { PopupMenu->popup(event->globalPos()); }

bool SelectionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PopupMenu && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        const QAction* item = PopupMenu->activeAction();
        // With no active item, or a topic of 0, nothing opens, yet F1 is still consumed so the
        // menu does not act on it.
        const int topic = item != nullptr ? item->property(kTopicProperty).toInt() : 0;
        if (topic != 0) {
            PopupMenu->close();
            help_.showTopic(topic);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tavo::selection
