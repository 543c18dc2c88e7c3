#include "sessions/StartupRecords.h"

namespace tavo::sessions {

StartupRecords LoadStartupRecords()
{
    StartupRecords records;
    selection::ResetCharacterSelection(records.selection);
    records.run.Cancelled = false;
    return records;
}

}  // namespace tavo::sessions
