#pragma once

#include "documents/OptionsWindows.h"

#include <functional>
#include <optional>

class QFont;
class QWidget;

namespace tavo::platform {
class MemoDisplay;
class MemoEdit;
}  // namespace tavo::platform
namespace tavo::sessions {
class TKBForm;
}

namespace tavo::mainwindow {

class EditCommands;
class TMainForm;

// What the options file keeps of the main window and the Keyboard Copy window, set through the rules their
// menu commands follow.
class WindowOptions : public documents::OptionsWindows {
public:
    WindowOptions(TMainForm& main, sessions::TKBForm& copy, EditCommands& edit);

    platform::ColorValue memoColor(Memo memo) const override;
    void setMemoColor(Memo memo, platform::ColorValue value) override;
    QString memoFontName(Memo memo) const override;
    void setMemoFontName(Memo memo, const QString& name) override;
    platform::ColorValue memoFontColor(Memo memo) const override;
    void setMemoFontColor(Memo memo, platform::ColorValue value) override;
    int memoFontSize(Memo memo) const override;
    void setMemoFontSize(Memo memo, int points) override;
    documents::FontStyle memoFontStyle(Memo memo) const override;
    void setMemoFontStyle(Memo memo, documents::FontStyle style) override;
    platform::ScrollBars memoScrollBars(Memo memo) const override;
    void setMemoScrollBars(Memo memo, platform::ScrollBars bars) override;
    bool memoWordWrap(Memo memo) const override;
    void setMemoWordWrap(Memo memo, bool on) override;

    bool mainMenuOff() const override;
    void setMainMenuOff(bool off) override;
    bool keyboardCopyChecked() const override;
    void setKeyboardCopyChecked(bool checked) override;
    int place(Place which) const override;
    void setPlace(Place which, int value) override;
    bool enableButtonsChecked() const override;
    void setEnableButtons(bool on) override;

private:
    platform::MemoEdit& memo(Memo which) const;
    platform::MemoDisplay& display(Memo which) const;
    // The memo's font with one change made to it.
    void changeFont(Memo which, const std::function<void(QFont&)>& change);

    // A window's left edge and top edge come on two lines, each placing the window's frame (left edge first).
    void placeLeft(QWidget& window, std::optional<int>& left, int value);
    void placeTop(QWidget& window, std::optional<int>& left, int value);

    TMainForm& main_;
    sessions::TKBForm& copy_;
    EditCommands& edit_;
    std::optional<int> mainLeft_;  // the main window's left edge as last read, until its top edge is [px]
    std::optional<int> copyLeft_;  // the same for the Keyboard Copy window [px]
};

}  // namespace tavo::mainwindow
