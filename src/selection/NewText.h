#pragma once

#include "records/CharacterSelection.h"
#include "selection/RandomSource.h"

#include <string>

namespace tavo::platform {
class MessageBoxes;
}
namespace tavo::records {
struct TextBuffer;
}
namespace tavo::documents {
class DocumentView;
class TextDocument;
}  // namespace tavo::documents

namespace tavo::selection {

// What File > New needs of the main window beyond the memo and the panels that the file commands use.
class NewTextView {
public:
    virtual ~NewTextView() = default;
    // The memo's font family, as the options file and the font dialog name it.
    virtual std::string memoFontName() const = 0;
    // The caption bar above the memo (`Panel4`).
    virtual void setTitlePanel(const std::string& text) = 0;
    // The hourglass cursor over the blank panel while text is generated.
    virtual void setBlankPanelBusy(bool busy) = 0;
};

inline constexpr const char* kNothingSelected =
    "Characters have not been selected. Make selections \r\nfrom the 'Code Generation' menu.";
inline constexpr int kNothingSelectedHelpTopic = 9;

// True when New must refuse to generate: random characters are asked for, but none are selected, or none
// could ever complete a group (a dialog closed by its close box can leave such a selection in effect).
bool NothingToGenerate(const records::CharacterSelection& selection);

// File > New: a page of random practice groups, or an empty text to type into, by RandomCharacters.
class NewTextCommand {
public:
    NewTextCommand(const records::CharacterSelection& selection, documents::TextDocument& document,
                   documents::DocumentView& documentView, NewTextView& view, records::TextBuffer& buffer,
                   platform::MessageBoxes& boxes, TimeOfDaySource timeOfDay = CurrentTimeOfDay);

    void New1Click();

private:
    const records::CharacterSelection& selection_;
    documents::TextDocument& document_;
    documents::DocumentView& documentView_;
    NewTextView& view_;
    records::TextBuffer& buffer_;
    platform::MessageBoxes& boxes_;
    TimeOfDaySource timeOfDay_;
};

}  // namespace tavo::selection
