#pragma once

#include "records/CharacterSelection.h"
#include "records/SelectionControls.h"

#include <QDialog>
#include <QLabel>

#include <functional>
#include <string>
#include <string_view>

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;

namespace tavo::platform {
class HelpEngine;
class MessageBoxes;
}  // namespace tavo::platform
namespace tavo::engine {
class CodeEngine;
}

namespace tavo::selection {

// Shows a modeless dialog in front and activates it; the first time (`placed` false) it is centred on the
// screen first, afterwards it reappears where the user left it.
void ShowInFront(QDialog& dialog, bool& placed);

// The panel beside a selection box: it shows the box's character, and pressing on it shows and sounds the
// character's pattern. Only the left button counts; the right one opens the dialog's popup menu. Its size is
// fixed: `size`, or more where the font actually used needs it. It takes the focus too, and Space or Enter
// press it as the button does (held, it stays pressed); to assistive technology it is a button whose press
// action does the same.
class CharacterPanel : public QLabel {
    Q_OBJECT
public:
    CharacterPanel(const QString& text, const QFont& font, QSize size, QWidget* parent = nullptr);

    std::function<void()> pressed;
    std::function<void()> released;  // wherever the pointer is when the button goes up
    std::function<void()> clicked;   // released over the panel

    // A press and release from the keyboard or assistive technology: pressed, then released and clicked.
    void press();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void release();
    bool keyDown_ = false;
};

// What the Custom Selection and Barred Characters dialogs share. Created once at start-up and afterwards
// only shown and hidden; modeless, above the main window, centred when first shown. Below the boxes lie the
// hidden DotDashPanel, which shows a pressed character's pattern, and the OK, Cancel and Help buttons; a
// right click opens the popup menu, whose items open their help topics on F1. Every activation takes the
// snapshot that Cancel returns to; Escape and the close box are Cancel. Each command that changes the
// selection brings the main window's Code Generation check marks up to date at once.
class SelectionDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPreviewDelayMs = 200;  // [ms] from the press to the first element

    // Shows the dialog in front and activates it, which takes the snapshot.
    void Open();

    virtual void FormActivate() = 0;
    virtual void OKBitBtnClick() = 0;
    virtual void CancelBitBtnClick() = 0;
    void HelpBitBtnClick();

    // A press on a panel: DotDashPanel shows `pattern` ('.' a dot, '-' a dash) and, unless `soundOff`,
    // 200 ms later the engine sounds it element by element with the live timing. Only one sound at a time:
    // pressed while a preview, a text run or any other code sounds (the press then arrives inside one of the
    // engine's waits), the panel only shows the pattern, so nothing nests inside a run and its timing stays
    // untouched. The sound runs to its end whenever the button is released.
    void ShowPattern(std::string_view pattern, bool soundOff);
    void HidePattern();

    // The pattern as the dialogs write it: the middle dot for a dot, '-' for a dash.
    static QString PatternText(std::string_view pattern);
    // What a screen reader says for a box and its panel: "K, dah dit dah".
    static QString SpokenName(const QString& character, std::string_view pattern);

    QPushButton* OKBitBtn;
    QPushButton* CancelBitBtn;
    QPushButton* HelpBitBtn;
    QLabel* DotDashPanel;
    QMenu* PopupMenu;

public Q_SLOTS:
    void reject() override;  // Escape and the close box act as Cancel

protected:
    struct Texts {
        const char* caption;
        int helpTopic;
        const char* helpHint;
    };
    SelectionDialog(const Texts& texts, records::CharacterSelection& selection, engine::CodeEngine& engine,
                    platform::MessageBoxes& boxes, platform::HelpEngine& help, records::CodeGenerationItems& items,
                    QWidget* parent);

    // A box without caption (its panel shows the character); `name` is its accessible name.
    QCheckBox* makeBox(const QString& name, const char* objectName);
    // Names a box and its panel for assistive technology by the character and its pattern.
    static void nameCharacter(QCheckBox& box, CharacterPanel& panel, const QString& character,
                              std::string_view pattern);
    // An item of the popup menu; F1 on it opens `helpTopic` (none for 0). Separators stand between items.
    QAction* addPopupItem(const char* caption, int helpTopic, bool checkable);
    // Lays out `boxes` above DotDashPanel and the buttons, at a fixed size.
    void finishLayout(QWidget* boxes);
    // Brings the main window's Code Generation check marks up to date.
    void refreshChecks();
    // OK's refusal: the message beep, then the message in an information box; the dialog stays open.
    void refuse(const char* message);
    // A notice in an information box, without the beep.
    void inform(const char* message);

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    records::CharacterSelection& selection_;

private:
    engine::CodeEngine& engine_;
    platform::MessageBoxes& boxes_;
    platform::HelpEngine& help_;
    records::CodeGenerationItems& items_;
    int helpTopic_;
    bool placed_ = false;
};

}  // namespace tavo::selection
