#pragma once

#include "platform/desktop/MemoDisplay.h"
#include "platform/desktop/MemoEdit.h"
#include "sessions/RunView.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QFrame;
class QMenu;
class QPushButton;

namespace tavo::records {
struct RunState;
}
namespace tavo::platform {
struct Services;
}
namespace tavo::engine {
class CodeEngine;
}

namespace tavo::sessions {

class FontChooser;
class ColorChooser;

// Where FormResize puts the controls for a client area of W x H.
struct KBFormLayout {
    std::optional<QSize> memoClient;  // the memo's client area; nothing leaves the memo's size as it is
    QSize panelClient;
    int buttonTop = 0;
    int startLeft = 0;
    int pauseLeft = 0;
    int closeLeft = 0;
    int helpLeft = 0;
};
KBFormLayout ComputeKBFormLayout(int width, int height, bool scrollbarsChecked, platform::MemoEdit::ScrollBars bars);

// The Keyboard Copy window: the user types what they hear while a text run sounds, and can save it. Its Start
// and Pause buttons drive the run exactly as the main window's do. It is created once and afterwards only
// shown and hidden; its memo, file name, font, colour and check marks last until the program ends.
class TKBForm : public QWidget {
    Q_OBJECT
public:
    // What the window asks of the main window.
    struct Hooks {
        std::function<void()> startClicked;   // the text run's Start handler for this window
        std::function<void()> pauseClicked;   // the text run's Pause handler for this window
        std::function<void()> focusMainMemo;  // gives the main memo the focus when it is shown
    };

    TKBForm(platform::Services& services, engine::CodeEngine& engine, FontChooser& fonts, ColorChooser& colors,
            QWidget* parent = nullptr);
    ~TKBForm() override;

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    // What Score Copy and Copy History do: score the copy against the text the latest run sent, and show the
    // history of scored copies.
    void setScoringHooks(std::function<void()> scoreCopy, std::function<void()> copyHistory);

    // The window's file name [native path]; empty until a save names it.
    std::string KeyboardCopyFileName;

    // Controls, as the options file and printing reach them.
    QFrame* CpyWithKBPanel = nullptr;
    platform::MemoEdit* CpyWithKBMemo = nullptr;
    QPushButton* StartBitBtn = nullptr;
    QPushButton* PauseBitBtn = nullptr;
    QPushButton* CloseBitBtn = nullptr;
    QPushButton* HelpBitBtn = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* SaveAs = nullptr;
    QAction* Print1 = nullptr;
    QAction* Close2 = nullptr;
    QMenu* Window1 = nullptr;
    QAction* Font1 = nullptr;
    QAction* Color1 = nullptr;
    QAction* Scrollbars = nullptr;
    QAction* WordWrap = nullptr;
    QAction* EnableButtons = nullptr;
    // Copy scoring, after the window's own items: disabled until the hooks that carry them out are given.
    QAction* ScoreCopy1 = nullptr;
    QAction* CopyHistory1 = nullptr;

    // Handlers.
    void FormResize();
    void CloseBitBtnExit();
    void Close2Click();
    void Font1Click();
    void FontDialog1Apply(const QFont& font);
    void Color1Click();
    void ScrollbarsClick();
    void WordWrapClick();
    void EnableButtonsClick();
    void Save1Click();
    void SaveAsClick();
    void Print1Click();
    void PopupMenu1Popup();

    // What a text run drives (RunView's Keyboard Copy part delegates here).
    void showAndRaise();
    void clearMemo();
    void focusMemoAtStart();  // caret to position 0, focus
    void focusMemo();
    bool buttonEnabled(RunView::Button button) const;
    void setButtonEnabled(RunView::Button button, bool enabled);
    void setStartHint(const std::string& hint);

    // The memo's colours, scroll bars and word wrap with their check marks, by the rules the main window's
    // memo follows too; the options file sets them through it.
    platform::MemoDisplay& display() { return *display_; }
    // Enable Buttons := `on`: its check mark and whether Start and Pause are shown.
    void applyEnableButtons(bool on);

    static constexpr int kHelpTopicWindow = 52;
    static constexpr int kHelpTopicMenu = 54;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    QAction* addItem(QMenu* menu, const char* caption, void (TKBForm::*handler)());
    QPushButton* button(RunView::Button which) const;
    void setMemoClientSize(QSize client);
    bool saveTo(const std::string& path);
    void showPopup(const QPoint& globalPos);

    platform::Services& services_;
    engine::CodeEngine& engine_;
    FontChooser& fonts_;
    ColorChooser& colors_;
    Hooks hooks_;
    std::function<void()> scoreCopy_;
    std::function<void()> copyHistory_;
    std::unique_ptr<platform::MemoDisplay> display_;
};

// Options > Keyboard Copy of the main window (both twins): toggles the option and both check marks, from the
// marks as they stood before the click. Nothing is shown or hidden now; the next text run opens the window.
void KeyboardCopy1Click(QAction& keyboardCopy1, QAction& keyboardCopy2, records::RunState& run);

}  // namespace tavo::sessions
