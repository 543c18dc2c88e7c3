#include "mainwindow/EditCommands.h"

#include "records/TextBuffer.h"
#include "engine/CodeEngine.h"
#include "mainwindow/DisplayDialogs.h"
#include "mainwindow/MainForm.h"
#include "platform/desktop/MessageBoxes.h"
#include "platform/desktop/PixelFont.h"
#include "platform/desktop/Services.h"
#include "platform/desktop/Shell.h"
#include "records/RunState.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tavo::mainwindow {
namespace {

const QString kTerminal = QStringLiteral("Terminal");
constexpr char16_t kTerminalParagraph = 0x14;  // code 20 in the memo's text form
constexpr char16_t kWindowsParagraph = 0xB6;

}  // namespace

EditCommands::EditCommands(TMainForm& form, records::TextBuffer& buffer, records::RunState& run,
                           engine::CodeEngine& engine, platform::Services& services, DisplayDialogs& dialogs)
    : form_(form), buffer_(buffer), run_(run), engine_(engine), services_(services), dialogs_(dialogs)
{
}

void EditCommands::updateEditItems()
{
    MainMenus& m = form_.menus();
    platform::MemoEdit& memo = *form_.Memo1;
    m.setEnabledBoth("Undo1", memo.document()->isUndoAvailable());
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    m.setEnabledBoth("Paste1", clip != nullptr && !clip->formats().isEmpty());
    const bool selected = memo.textCursor().hasSelection();
    for (const char* item : {"Cut1", "Copy1", "Delete1"})
        m.setEnabledBoth(item, selected);
    m.setEnabledBoth("SelectAll1", selected || memo.lineCount() > 0);
}

void EditCommands::Edit1Click()
{
    updateEditItems();
    form_.setCaption(kEditCaption);
    run_.Cancelled = true;  // typing into the memo stays silent while the text is edited
    form_.setBlankPanelVisible(false);
    form_.setMemoEnabled(true);
    if (form_.memoLineCount() > kMaxLines) {
        // The memo goes back to the text as the buffer last took it over; its change check warned before.
        form_.setBlankPanelVisible(true);
        form_.setCursor(Qt::WaitCursor);
        form_.clearMemo();
        records::FillMemoFromTextBuffer(buffer_, kMaxLines, [this](const QString& l) { form_.addMemoText(l); });
        form_.setBlankPanelVisible(false);
    }
    // At most its first 300 lines (kMaxLines): the buffer's size.
    static_assert(kMaxLines == records::kMaxBufferLines);
    records::CopyMemoToTextBuffer(form_.memoLines(), buffer_);
    form_.setMemoVisible(true);
    form_.unsetCursor();
}

void EditCommands::PopupMenu1Popup()
{
    engine_.ToneOff();
    updateEditItems();
}

void EditCommands::Undo1Click() { form_.Memo1->undo(); }
void EditCommands::Cut1Click() { form_.Memo1->cut(); }
void EditCommands::Copy1Click() { form_.Memo1->copy(); }
void EditCommands::Paste1Click() { form_.Memo1->paste(); }

void EditCommands::Delete1Click()
{
    QTextCursor c = form_.Memo1->textCursor();
    c.removeSelectedText();
    form_.Memo1->setTextCursor(c);
}

void EditCommands::SelectAll1Click() { form_.Memo1->selectAll(); }

void EditCommands::Fonts1Click()
{
    platform::MemoEdit& memo = *form_.Memo1;
    const QFont before = memo.font();
    // The dialog opens on the font the memo is drawn in; the memo's own font may name a family the dialog
    // does not list ("Courier"), which would open it on another font.
    const QFont shown = platform::shownFont(before);
    const auto chosen = dialogs_.chooseFont(shown, [this](const QFont& f) { FontDialog1Apply(f); });
    if (!chosen)
        return;
    // OK on the font as it was shown keeps the memo's font as it is named, so the options file keeps its
    // name too.
    const QFont font = platform::sameShownFont(*chosen, shown) ? before : *chosen;
    if (font != memo.font()) {
        memo.setFont(font);
        CheckTooManyLines(memo.lineCount());
    }
    if ((before.family() == kTerminal) != (font.family() == kTerminal)) {
        if (memo.isHidden())
            form_.setMemoVisible(true);
        services_.boxes.information(kTranslateParagraph);
        TranslateParagraphSign();
        memo.setCaretPosition(0);
        memo.setFocus();
    }
}

void EditCommands::FontDialog1Apply(const QFont& font)
{
    // Apply on the font the memo is drawn in changes nothing.
    if (platform::sameShownFont(font, platform::shownFont(form_.Memo1->font())))
        return;
    form_.Memo1->setFont(font);
    CheckTooManyLines(form_.Memo1->lineCount());
}

void EditCommands::TranslateParagraphSign()
{
    // Converted over the whole text at once: going line by line through lines read at 255 characters at
    // most would cut longer lines.
    form_.setBlankPanelVisible(true);
    form_.EditWindowBlankPanel->setCursor(Qt::WaitCursor);
    platform::MemoEdit& memo = *form_.Memo1;
    const bool terminal = memo.font().family() == kTerminal;
    QString text = memo.wholeText();
    if (terminal)
        text.replace(QChar(kWindowsParagraph), QChar(kTerminalParagraph));
    else
        text.replace(QChar(kTerminalParagraph), QChar(kWindowsParagraph));
    if (text != memo.wholeText())
        memo.setWholeText(text);
    form_.EditWindowBlankPanel->unsetCursor();
    form_.setBlankPanelVisible(false);
}

void EditCommands::Color1Click()
{
    if (const auto colour = dialogs_.chooseColor())
        form_.display().setBackground(platform::ValueOfColor(*colour));
}

void EditCommands::Scrollbars1Click() { form_.display().ScrollbarsClick(); }

void EditCommands::WordWrap1Click() { form_.display().WordWrapClick(); }

void EditCommands::CheckTooManyLines(int count)
{
    if (count <= kMaxLines)
        return;
    services_.boxes.information(kTooManyLines);
    form_.display().turnWordWrapOff();
}

void EditCommands::Memo1Enter() { CheckTooManyLines(form_.Memo1->lineCount()); }

void EditCommands::MainMenuoff1Click()
{
    const bool off = !mainMenuOff();
    form_.menus().setCheckedBoth("MainMenuoff1", off);
    form_.setMainMenuOff(off);
}

bool EditCommands::mainMenuOff() const { return form_.menus().item("MainMenuoff1")->isChecked(); }

void EditCommands::setMainMenuOff(bool off)
{
    // The command itself, from the mode the check marks show; the marks never disagree with the window.
    if (off)
        form_.menus().setCheckedBoth("MainMenuoff1", false);
    if (off || mainMenuOff())
        MainMenuoff1Click();
}

void EditCommands::OSShell1Click()
{
    if (!services_.shell.startCommandInterpreter())
        services_.boxes.error(kNoShell);
}

void EditCommands::MouseBitBtnClick()
{
    engine_.ToneOff();
    services_.boxes.information(kMouseInformation);
    if (form_.copyWindowVisible())
        form_.focusCopyMemo();
    else if (form_.memoShown())
        form_.focusMemo();
}

}  // namespace tavo::mainwindow
