#pragma once

#include "documents/DocumentView.h"
#include "mainwindow/BevelPanel.h"
#include "mainwindow/MainMenus.h"
#include "platform/desktop/MemoDisplay.h"
#include "platform/desktop/MemoEdit.h"
#include "selection/CodeGenerationMenu.h"
#include "selection/NewText.h"
#include "sessions/RunView.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace tavo::platform {
class HelpEngine;
}
namespace tavo::records {
struct RunState;
}
namespace tavo::sessions {
class TKBForm;
}

namespace tavo::mainwindow {

class MenuHelp;

// The main window: the caption bar, the memo with the grey panel that covers it while no text is shown, the
// button bar, the menu bar and its popup twin. It is what the text run, the file commands and the Code
// Generation menu drive; the handlers themselves are connected by the program (Program.h).
class TMainForm : public QMainWindow,
                  public sessions::RunView,
                  public documents::DocumentView,
                  public records::CodeGenerationItems,
                  public selection::NewTextView {
    Q_OBJECT
public:
    TMainForm(records::RunState& run, platform::HelpEngine& help, QWidget* parent = nullptr);
    ~TMainForm() override;

    static constexpr int kClientWidth = 609;
    static constexpr int kClientHeight = 401;
    static constexpr int kHelpTopicMainWindow = 7;
    static constexpr const char* kIdleCaption = "TAVO";
    static constexpr const char* kProductName = "Zarelo";

    // Controls, named as the handlers of the other windows and commands know them.
    BevelPanel* Panel1 = nullptr;
    BevelPanel* Panel2 = nullptr;
    BevelPanel* Panel7 = nullptr;
    QLabel* Image1 = nullptr;
    BevelPanel* Panel4 = nullptr;
    BevelPanel* Panel3 = nullptr;
    platform::MemoEdit* Memo1 = nullptr;
    BevelPanel* EditWindowBlankPanel = nullptr;
    BevelPanel* Panel5 = nullptr;
    QPushButton* StartBitBtn = nullptr;
    QPushButton* PauseBitBtn = nullptr;
    QPushButton* MouseBitBtn = nullptr;
    QPushButton* CancelBitBtn = nullptr;
    QPushButton* HelpBitBtn = nullptr;

    MainMenus& menus() const { return *menus_; }
    // The memo's colours, scroll bars and word wrap with the Code Window check marks.
    platform::MemoDisplay& display() const { return *display_; }
    QMenu* PopupMenu1() const { return menus_->PopupMenu1(); }

    // The Keyboard Copy window, once it exists; the Keyboard Copy part of RunView goes to it.
    void setKeyboardCopyWindow(sessions::TKBForm* window);
    // CheckOnStatusOfMenus, run whenever the window is activated or repainted.
    void setStatusCheck(std::function<void()> check) { statusCheck_ = std::move(check); }
    // Run when the window is being closed (by its frame, Alt+F4 or closeMainWindow()), before it goes.
    void setCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }
    // Asked first when the window is being closed: false keeps it open (the user chose to stay).
    void setCloseQuery(std::function<bool()> query) { closeQuery_ = std::move(query); }

    void FormCreate();
    void FormActivate();
    void FormPaint();
    // Help > About: a fresh about box, shown modally and freed when it closes.
    void About1Click();
    // Main Menu Off: without menu bar, caption and frame, the panels filling a client area of 611 x 403; or
    // back to the framed window of 609 x 401 with its menu bar.
    void setMainMenuOff(bool off);
    // Opens the popup menu at a screen position, as a right click on a panel that carries it does.
    void showPopupMenu(const QPoint& globalPos);

    // RunView and DocumentView.
    int memoLineCount() const override;
    void clearMemo() override;
    std::vector<records::MemoLine> memoLines() const override;
    void appendMemoText(const QString& text) override;
    void addMemoText(const QString& text) override;
    QString memoWholeText() const override;
    bool memoModified() const override;
    void setMemoModified(bool modified) override;
    void setMemoVisible(bool visible) override;
    bool memoEnabled() const override;
    void setMemoEnabled(bool enabled) override;
    void focusMemo() override;
    void focusMemoAtStart() override;
    void setCaption(const std::string& caption) override;
    void setBlankPanelVisible(bool visible) override;
    void setWindowCaption(const QString& caption) override;
    void closeMainWindow() override;
    bool buttonEnabled(Window window, Button button) const override;
    void setButtonEnabled(Window window, Button button, bool enabled) override;
    void setStartHint(Window window, const std::string& hint) override;
    void setMenuEnabled(Menu menu, bool enabled) override;
    bool copyWindowVisible() const override;
    void showCopyWindow() override;
    void clearCopyMemo() override;
    void focusCopyMemoAtStart() override;
    void focusCopyMemo() override;

    // CodeGenerationItems.
    bool itemChecked(records::CodeGenerationItem item) const override;
    void setItemChecked(records::CodeGenerationItem item, bool checked) override;

    // NewTextView.
    std::string memoFontName() const override;
    void setTitlePanel(const std::string& text) override;
    void setBlankPanelBusy(bool busy) override;

    // The memo is shown, rather than covered by the blank panel.
    bool memoShown() const;
    // Train > Screen Reader Speech: each character the run echoes is also said to a screen reader, through
    // the caption bar (which gives its caption back when the caption next changes).
    void setSpeakEcho(bool on) { speakEcho_ = on; }
    bool speakEcho() const { return speakEcho_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPanels();
    void buildButtons();
    QPushButton* mainButton(Button button) const;
    // Moves the focus out of the memo when the memo is hidden or covered.
    void keepFocusInSight();

    platform::HelpEngine& help_;
    records::RunState& run_;
    MainMenus* menus_ = nullptr;
    MenuHelp* menuHelp_ = nullptr;
    std::unique_ptr<platform::MemoDisplay> display_;
    QPointer<sessions::TKBForm> kbForm_;
    std::function<void()> statusCheck_;
    std::function<void()> closeHandler_;
    std::function<bool()> closeQuery_;
    bool speakEcho_ = false;
};

}  // namespace tavo::mainwindow
