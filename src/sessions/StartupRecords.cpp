#include "sessions/StartupRecords.h"

#include "documents/OptionsCommands.h"

namespace tavo::sessions {

StartupRecords LoadStartupRecords(platform::MessageBoxes& boxes)
{
    StartupRecords records;
    records::ResetCharacterSelection(records.selection);
    records.run.Cancelled = false;
    // A damaged file has set what came before the bad line; the command goes on from there, as start-up does.
    if (const auto damage = documents::ReadStartupOptionsWithoutWindows(records.timing, records.selection, records.run,
                                                                        records.memoFontName))
        boxes.information(*damage);
    return records;
}

}  // namespace tavo::sessions
