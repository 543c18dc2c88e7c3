/*
 * Shows the print dialog with the preset copy count and prints only once the user confirms; a
 * non-empty failure text from the printer becomes an error box.
 */
#include "documents/Printing.h"

#include "platform/desktop/MessageBoxes.h"
#include "platform/desktop/Printer.h"

namespace tavo::documents {

void PrintMemo(const QStringList& lines, const QFont& font, int presetCopies, platform::Printer& printer,
               platform::MessageBoxes& boxes)
{
    int copies = presetCopies;
    if (!printer.choose(copies))
        return;
    if (const std::string failure = printer.print(lines, font, copies); !failure.empty())
        boxes.error("Printing failed.\r\n" + failure);
}

}  // namespace tavo::documents
