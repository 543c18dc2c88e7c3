/*
 * Enters and leaves keyboard translation. Keyboard1Click disables the main window's controls,
 * writes the memo text to the scratch file and empties the memo. While run_.KeyboardMode is set,
 * Memo1KeyPress passes each typed code to the CharacterSender, and CancelRestore reads the scratch
 * file back once. restorePending_ links entry to the first Cancel: it is set only after the
 * scratch file was written, so a failed write leaves nothing to restore.
 */
#include "sessions/KeyboardTranslation.h"

#include "documents/DocumentView.h"
#include "engine/CharacterSender.h"
#include "platform/files/FileSystem.h"
#include "platform/desktop/MessageBoxes.h"
#include "records/CharacterSelection.h"
#include "records/RunState.h"
#include "sessions/RunView.h"

#include <climits>
#include <string>

namespace tavo::sessions {

using records::RunState;

namespace {

using Button = RunView::Button;
using Menu = RunView::Menu;
using Window = RunView::Window;

// The scratch file keeps whole lines: nothing is cut when it is read back.
constexpr int kNoLineLimit = INT_MAX;

std::string scratchName() { return platform::QuotedName(documents::kScratchFileName); }

}  // namespace

KeyboardTranslation::KeyboardTranslation(RunView& view, documents::DocumentView& memo, RunState& run,
                                         const records::CharacterSelection& selection, engine::CharacterSender& sender,
                                         platform::MessageBoxes& boxes)
    : view_(view), memo_(memo), run_(run), selection_(selection), sender_(sender), boxes_(boxes)
{
}

void KeyboardTranslation::Keyboard1Click()
{
    restorePending_ = false;
    view_.setCaption(kCaption);
    run_.Cancelled = false;
    view_.setButtonEnabled(Window::Main, Button::Start, false);
    view_.setButtonEnabled(Window::Main, Button::Pause, false);
    for (Menu m : {Menu::File, Menu::Translate, Menu::Edit, Menu::Options, Menu::Help})
        view_.setMenuEnabled(m, false);
    view_.setButtonEnabled(Window::Main, Button::Help, false);
    view_.setBlankPanelVisible(false);
    // When the write fails the error box has already been shown; the memo keeps its text and
    // keyboard mode is not entered.
    if (!saveScratch())
        return;
    memo_.clearMemo();
    run_.TextMode = false;
    run_.KeyboardMode = true;
    restorePending_ = true;
    view_.setMemoEnabled(true);
    view_.setMemoVisible(true);
    memo_.focusMemoAtStart();
}

bool KeyboardTranslation::saveScratch()
{
    const QString text = memo_.memoWholeText();
    std::vector<QString> expected;
    // The lines the memo text reads back as when nothing is lost; an empty memo expects no lines.
    if (!text.isEmpty())
        expected = documents::DecodeTextFile(text.toUtf8(), kNoLineLimit).lines;
    // As a plain 8-bit text when it can be, but never in a form that would read back differently.
    documents::FileForm form;
    QByteArray bytes = documents::EncodeTextFile(text, form);
    // If the default form changes any line when it is read back, the text is written as UTF-8
    // instead.
    if (documents::DecodeTextFile(bytes, kNoLineLimit).lines != expected) {
        form = {documents::FileForm::Encoding::Utf8, true};
        bytes = documents::EncodeTextFile(text, form);
    }
    if (const std::string failure = documents::WriteFileAtomically(documents::kScratchFileName, bytes);
        !failure.empty()) {
        boxes_.error(platform::WithReason("Cannot create file " + scratchName() + ".", failure));
        return false;
    }
    return true;
}

void KeyboardTranslation::Memo1KeyPress(char key)
{
    // Outside keyboard mode, keys typed into the memo are not sounded.
    if (!run_.KeyboardMode)
        return;
    // Case is kept: in barred mode an upper-case letter stands for a barred character.
    const auto code = static_cast<std::uint8_t>(key);
    // The character selection decides whether the code is sounded as a barred character or a
    // standard one.
    if (selection_.BarredSelected)
        sender_.SendBarredCharacter(code);
    else
        sender_.SendStandardCharacter(code);
}

bool KeyboardTranslation::CancelRestore()
{
    // Nothing was put aside, so Cancel goes on with no restore.
    if (!restorePending_)
        return true;
    // Cleared before the read, so a later Cancel does not try again after a failed read.
    restorePending_ = false;
    const documents::TextRead read = documents::ReadTextFile(documents::kScratchFileName, kNoLineLimit, kNoLineLimit);
    if (read.status != documents::TextRead::Status::Ok) {
        boxes_.error(platform::WithReason("Cannot open file " + scratchName() + ".", read.reason));
        return false;
    }
    memo_.clearMemo();
    // The memo is rebuilt line by line from what the scratch file holds.
    for (const QString& line : read.text.lines)
        memo_.addMemoText(line);
    return true;
}

}  // namespace tavo::sessions
