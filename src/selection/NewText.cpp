#include "selection/NewText.h"

#include "documents/DocumentView.h"
#include "records/TextBuffer.h"
#include "documents/TextDocument.h"
#include "platform/desktop/MessageBoxes.h"
#include "selection/RandomText.h"

namespace tavo::selection {

using records::CharacterSelection;

NewTextCommand::NewTextCommand(const CharacterSelection& selection, documents::TextDocument& document,
                               documents::DocumentView& documentView, NewTextView& view, records::TextBuffer& buffer,
                               platform::MessageBoxes& boxes, TimeOfDaySource timeOfDay)
    : selection_(selection),
      document_(document),
      documentView_(documentView),
      view_(view),
      buffer_(buffer),
      boxes_(boxes),
      timeOfDay_(std::move(timeOfDay))
{
}

bool NothingToGenerate(const CharacterSelection& s)
{
    if (s.RandomCharacters != 1)
        return false;
    const bool noneSelected =
        s.Letters == 0 && s.Numbers == 0 && s.Punctuation == 0 && s.BarredSelected == 0 && s.CustomSelected == 0;
    // A selection left empty by a dialog closed through its close box would make generation draw for ever.
    return noneSelected || !CanCompleteGroup(s);
}

void NewTextCommand::New1Click()
{
    if (NothingToGenerate(selection_)) {
        boxes_.beep();
        boxes_.information(kNothingSelected, kNothingSelectedHelpTopic);
        return;
    }
    if (!document_.SaveTextIfWanted())
        return;
    document_.NameNewText();

    if (selection_.RandomCharacters == 1) {
        documentView_.setBlankPanelVisible(true);
        view_.setBlankPanelBusy(true);
        documentView_.clearMemo();
        GenerateRandomText(selection_, view_.memoFontName(), timeOfDay_(), buffer_);
        view_.setTitlePanel("Randomly Generated Text");
        view_.setBlankPanelBusy(false);
        records::FillMemoFromTextBuffer(buffer_, kGeneratedLines,
                                        [this](const QString& line) { documentView_.addMemoText(line); });
    } else {
        view_.setTitlePanel("Enter text from keyboard");
        documentView_.setBlankPanelVisible(false);
        documentView_.clearMemo();
        documentView_.setMemoVisible(true);
        documentView_.focusMemoAtStart();
    }

    // A new text, generated or empty, holds nothing typed yet: like an opened or saved one it is unmodified, so
    // that only the user's own typing makes Exit and the next New or Open ask "Save text?".
    documentView_.setMemoModified(false);
    document_.ShowFileNameInCaption();
    documentView_.setMemoVisible(true);
    documentView_.focusMemoAtStart();
}

}  // namespace tavo::selection
