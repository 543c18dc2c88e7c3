#pragma once

#include <QFont>
#include <QStringList>

namespace tavo::platform {
class Printer;
class MessageBoxes;
}  // namespace tavo::platform

namespace tavo::documents {

// File > Print of a memo (the main window's and the Keyboard Copy window's): the print dialog, its copies
// preset to `presetCopies` (0: as the dialog was last left), then `lines` (the memo's lines as it shows them)
// in the memo's font, every copy from a new page, the pages chosen in the dialog of each. Cancelling the dialog prints
// nothing; a failure ends the print at once and an error box says why.
void PrintMemo(const QStringList& lines, const QFont& font, int presetCopies, platform::Printer& printer,
               platform::MessageBoxes& boxes);

}  // namespace tavo::documents
