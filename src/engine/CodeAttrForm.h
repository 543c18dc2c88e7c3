#pragma once

#include "records/CodeAttributes.h"

#include <QDialog>
#include <QPointer>

#include <array>

class QCloseEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tavo::platform {
struct Services;
}
namespace tavo::records {
struct RunState;
}

namespace tavo::engine {

class CodeEngine;

// An up and a down arrow beside an edit field.
class TSpinButton : public QWidget {
public:
    explicit TSpinButton(QWidget* parent = nullptr);
    QToolButton* UpButton;
    QToolButton* DownButton;
};

// "Code Attributes": edits the timing through the working copy DialogAttributes. OK validates and commits it,
// Cancel closes without committing, Test validates, completes the derived values and sounds "ABC DEF" with
// them, then puts the committed timing back. Modeless: Test sounds through the engine's waits, which keep
// this dialog and the main window working meanwhile.
//
// The engine must sound from `timing.Live`. A Test keeps the committed timing aside while it sounds: the
// outermost Test takes it from the live record as it stands (so whatever changed it last, OK or Load
// Options, is what comes back), nested Tests share it, and an OK clicked while a Test sounds commits to the
// live record and to that copy alike, so the end of the Test never undoes a commit.
class TCodeAttrForm : public QDialog {
    Q_OBJECT
public:
    TCodeAttrForm(records::TimingState& timing, records::RunState& run, CodeEngine& engine,
                  platform::Services& services, QWidget* parent = nullptr);

    // Shows the dialog in front and fills the fields from the committed timing, dropping what was typed.
    void Open();

    void OKBitBtnClick();
    void CancelBitBtnClick();
    void HelpBitBtnClick();
    void TestBitBtnClickClick();
    // "ABC DEF" element by element, with no regard to Cancel or the character mode.
    void SendTestSequence();

    // The rows' fields and arrows are found by name: "CodeSpeedEdit" and "CodeSpeedSpinButton", and so on for
    // CharSpeed, DelayForFastCPU, FreqOfTone, DurationOfDots, DurationOfDashes, PauseAfterDotsDashes,
    // PauseBetweenCharacters and PauseBetweenWords. Each field's text feeds its DialogAttributes field; typing
    // (not the program) also switches the timing mode flags. An arrow steps the value down or up, wrapping
    // around at the ends of the row's range.
    QPushButton* OKBitBtn;
    QPushButton* CancelBitBtn;
    QPushButton* HelpBitBtn;
    QPushButton* TestBitBtn;

public Q_SLOTS:
    void reject() override;  // Escape is Cancel

protected:
    void closeEvent(QCloseEvent* event) override;  // the close box only hides

private:
    enum Row { CodeSpeed, CharSpeed, Delay, Frequency, Dots, Dashes, PauseAfter, PauseChars, PauseWords, kRows };
    struct RowWidgets {
        QLineEdit* edit;
        TSpinButton* spin;
    };

    void buildControls();
    void editChanged(Row row);
    void spin(Row row, int step);
    void display(Row row, const records::CodeAttributes& from);
    void showCustomTiming(bool custom);
    const records::CodeAttributes& committed() const;

    records::TimingState& timing_;
    records::RunState& run_;
    CodeEngine& engine_;
    platform::Services& services_;
    std::array<RowWidgets, kRows> rows_{};
    records::CodeAttributes saved_;  // the committed timing while a Test sounds
    int testDepth_ = 0;              // Tests sounding, nested through the engine's waits
    bool placed_ = false;
};

// Options > Code Attributes... (and its popup twin): creates the dialog on first use and keeps it.
class CodeAttributesCommand {
public:
    CodeAttributesCommand(records::TimingState& timing, records::RunState& run, CodeEngine& engine,
                          platform::Services& services, QWidget* dialogParent);
    ~CodeAttributesCommand();

    void Codeattributes1Click();
    // Nothing until first opened.
    TCodeAttrForm* form() const { return form_.data(); }

private:
    records::TimingState& timing_;
    records::RunState& run_;
    CodeEngine& engine_;
    platform::Services& services_;
    QWidget* dialogParent_;
    QPointer<TCodeAttrForm> form_;  // owned here, or by `dialogParent_` should it go first
};

}  // namespace tavo::engine
