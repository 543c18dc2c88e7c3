/*
 * Drives one Translate > Text run against a RunView. Text1Click locks the menus and buttons,
 * copies the memo into the text buffer and passes the line count to TranslateTextBuffer. That
 * method sends each character's Windows-1252 code, echoes it when the run is not for copying, adds
 * character and word gaps, and records what sounded in sent_. Pause, Start and Cancel run as
 * handlers while the engine waits: Pause loops on the event pump until Start or Cancel clears
 * Paused. Cancel sets Cancelled, which the send loop checks after each character so it can restore
 * the memo and return.
 */
#include "sessions/TextRun.h"

#include "records/TextBuffer.h"
#include "records/UnicodeText.h"
#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "platform/files/Cp1252.h"
#include "platform/time/EventPump.h"
#include "records/CharacterSelection.h"
#include "records/RunState.h"

namespace tavo::sessions {

using records::RunState;

namespace {

using Button = RunView::Button;
using Menu = RunView::Menu;
using Window = RunView::Window;

}  // namespace

TextRun::TextRun(RunView& view, engine::CodeEngine& engine, engine::CharacterSender& sender, RunState& run,
                 const records::CharacterSelection& selection, records::TextBuffer& buffer, platform::EventPump& pump)
    : view_(view),
      engine_(engine),
      sender_(sender),
      run_(run),
      selection_(selection),
      buffer_(buffer),
      pump_(pump),
      echo_(view, engine.clock(), pump)
{
}

void TextRun::setAllMenus(bool enabled)
{
    for (Menu m : {Menu::File, Menu::Translate, Menu::Edit, Menu::Options, Menu::Help})
        view_.setMenuEnabled(m, enabled);
}

void TextRun::setStartAndPause(bool enabled)
{
    for (Window w : {Window::Main, Window::KeyboardCopy}) {
        view_.setButtonEnabled(w, Button::Start, enabled);
        view_.setButtonEnabled(w, Button::Pause, enabled);
    }
}

void TextRun::Text1Click()
{
    // An empty memo, holding only an empty last line, starts nothing and leaves sent_ as the
    // previous run left it.
    if (view_.memoLineCount() == 0)
        return;
    // The run number goes up by one and every other field is reset, so from here on sentText()
    // describes only this run.
    sent_ = SentText{sent_.run + 1, {}, false, false, false};
    if (run_.KeyboardCopyOn) {
        view_.showCopyWindow();
        view_.clearCopyMemo();
    }
    // Being for copying needs the window actually open after showCopyWindow, not just the option
    // set.
    sent_.forCopying = run_.KeyboardCopyOn && view_.copyWindowVisible();
    textCovered_ = sent_.forCopying;
    run_.Cancelled = false;
    run_.InProsign = false;
    view_.setCaption(kRunCaption);
    view_.setBlankPanelVisible(sent_.forCopying);

    setAllMenus(false);
    view_.setButtonEnabled(Window::Main, Button::Help, false);
    view_.setButtonEnabled(Window::Main, Button::Start, false);
    view_.setButtonEnabled(Window::KeyboardCopy, Button::Start, false);
    view_.setButtonEnabled(Window::KeyboardCopy, Button::Help, false);
    // Pause is switched on only if it was off, and the Keyboard Copy Pause follows only while that
    // window is visible.
    if (!view_.buttonEnabled(Window::Main, Button::Pause)) {
        view_.setButtonEnabled(Window::Main, Button::Pause, true);
        if (view_.copyWindowVisible())
            view_.setButtonEnabled(Window::KeyboardCopy, Button::Pause, true);
    }

    run_.KeyboardMode = false;
    run_.TextMode = true;
    view_.setMemoVisible(!sent_.forCopying);
    if (view_.copyWindowVisible()) {
        view_.focusCopyMemoAtStart();
        engine_.WaitMs(kLeadInMs);  // time to settle at the keyboard before the first character
    } else {
        view_.focusMemo();
    }
    if (!view_.memoEnabled())
        view_.setMemoEnabled(true);

    const int n = records::CopyMemoToTextBuffer(view_.memoLines(), buffer_);
    TranslateTextBuffer(n);
    // Set whether the run finished or was cancelled, since TranslateTextBuffer returns in both
    // cases; ShowTextForCopy waits for it.
    sent_.ended = true;

    view_.setCaption(kIdleCaption);
    setStartAndPause(false);
    setAllMenus(true);
}

void TextRun::TranslateTextBuffer(int n)
{
    view_.clearMemo();
    if (view_.copyWindowVisible()) {
        view_.focusCopyMemo();
    } else if (!sent_.forCopying) {
        view_.setMemoVisible(true);
        view_.focusMemo();
    }
    const bool echo = !sent_.forCopying;

    for (int i = 0; i < n; ++i) {
        for (char32_t ch : records::BufferLineText(buffer_, i).toUcs4()) {
            if (echo)
                echo_.append(QString::fromUcs4(&ch, 1), engine_.nextSoundTime());
            // A character without a Windows-1252 code is sent as kNoCode.
            const std::uint8_t code = platform::unicodeToCp1252(ch).value_or(records::kNoCode);
            // '<' opens a prosign, which suppresses gaps until '>' closes it; '>' adds one
            // character gap of its own before it is sent.
            if (code == '<') {
                run_.InProsign = true;
            } else if (code == '>') {
                run_.InProsign = false;
                engine_.CharacterGap();
            }
            send(code);
            // The cancel flag is consumed here. The pending echo is dropped and the memo is
            // refilled from the buffer's first n lines, so it shows the whole text instead of the
            // part echoed so far.
            if (run_.Cancelled) {
                sent_.cancelled = true;
                run_.Cancelled = false;
                for (Menu m : {Menu::File, Menu::Edit, Menu::Options, Menu::Help})
                    view_.setMenuEnabled(m, true);
                echo_.dropAll();
                view_.clearMemo();
                records::FillMemoFromTextBuffer(buffer_, n, [this](const QString& line) { view_.addMemoText(line); });
                return;
            }
            if (gapFollows(code))
                engine_.CharacterGap();
        }
        // A line that the memo's word wrap only continued goes on in the same line of the text, so the text
        // keeps its lines; it is sounded to its end all the same. The last line sounded always ends its line.
        if (echo && (!buffer_.Continued[static_cast<std::size_t>(i)] || i + 1 == n))
            echo_.append(QStringLiteral("\r\n"), engine_.nextSoundTime());
        // Every buffer line, continued or not, gets a '\n' in codes and a word gap after it.
        sent_.codes += '\n';
        engine_.WordGap();
    }
    // A run for copying had no echo, so the memo is rebuilt whole at the end, while the blank
    // panel still covers it.
    if (echo)
        echo_.showAll();
    else
        records::FillMemoFromTextBuffer(buffer_, n, [this](const QString& line) { view_.addMemoText(line); });
}

void TextRun::ShowTextForCopy()
{
    if (!textCovered_ || !sent_.ended)
        return;
    textCovered_ = false;
    view_.setBlankPanelVisible(false);
    view_.setMemoVisible(true);
}

void TextRun::send(std::uint8_t code)
{
    // The mode is read afresh for each character: the Barred Characters dialog may change it mid-run.
    const bool sounds = !run_.Cancelled;
    if (selection_.CharacterMode == records::kStandardMode)
        sender_.SendStandardCharacter(code);
    else if (selection_.CharacterMode == records::kBarredMode)
        sender_.SendBarredCharacter(code);
    else
        return;
    if (sounds)
        sent_.codes += static_cast<char>(code);
}

bool TextRun::gapFollows(std::uint8_t code) const
{
    // Spaces, the prosign brackets and every character inside a prosign get no character gap;
    // otherwise the gap is skipped only for unrecognized codes while NoPauseForUnrecognized is
    // set.
    if (code == ' ' || code == '<' || code == '>' || run_.InProsign)
        return false;
    return !(selection_.NoPauseForUnrecognized && UnrecognizedCharacters[code]);
}

void TextRun::PauseBitBtnClick(Window window)
{
    // A pause from the Keyboard Copy window, or from the main window while that one is open, sets the buttons
    // of both windows.
    const bool copying = window == Window::KeyboardCopy || view_.copyWindowVisible();
    for (Window w : {Window::Main, Window::KeyboardCopy}) {
        if (w == window || copying) {
            view_.setButtonEnabled(w, Button::Pause, false);
            view_.setButtonEnabled(w, Button::Start, true);
        }
    }
    view_.setButtonEnabled(Window::KeyboardCopy, Button::Help, true);
    engine_.ToneOff();
    if (copying)
        view_.focusCopyMemo();
    else
        view_.focusMemo();
    // The handler returns only when the pause ends, so the event loop runs nested inside the run's
    // wait.
    WaitWhilePaused();
}

void TextRun::StartBitBtnClick(Window window)
{
    const bool copying = view_.copyWindowVisible();
    for (Window w : {Window::Main, Window::KeyboardCopy}) {
        if (w == window || copying) {
            view_.setButtonEnabled(w, Button::Start, false);
            view_.setButtonEnabled(w, Button::Pause, true);
        }
    }
    view_.setButtonEnabled(Window::KeyboardCopy, Button::Help, false);
    view_.setStartHint(window, kStartHint);
    run_.Paused = false;
    if (copying)
        view_.focusCopyMemo();
    else
        view_.focusMemo();
}

void TextRun::WaitWhilePaused()
{
    run_.Paused = true;
    // Only an event handler (Start or Cancel) can clear the flag, so sleep until events come.
    while (run_.Paused)
        pump_.waitForEvent();
}

void TextRun::CancelBitBtnClick()
{
    view_.setBlankPanelVisible(true);
    view_.setMemoVisible(false);
    view_.setCaption(kIdleCaption);
    setStartAndPause(false);
    setAllMenus(true);
    view_.setButtonEnabled(Window::Main, Button::Help, true);
    // A failed restore stops the Cancel here: buttons and menus are already idle, but Paused and
    // Cancelled keep their values.
    if (run_.KeyboardMode && keyboardRestore_ && !keyboardRestore_())
        return;
    run_.Paused = false;
    run_.Cancelled = true;
}

}  // namespace tavo::sessions
