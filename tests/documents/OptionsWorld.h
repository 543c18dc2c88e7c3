#pragma once

#include "documents/OptionsFile.h"
#include "records/CharacterSelection.h"
#include "records/CodeAttributes.h"
#include "records/RunState.h"
#include "support/FakeSelectionBoxes.h"

#include <optional>

namespace tavo::test {

// Everything an options file reaches, without windows: the records, the windows' settings as plain state, the
// dialogs' boxes and the Code Generation marks.
struct OptionsWorld {
    records::TimingState timing;
    records::CharacterSelection selection;
    records::RunState run;
    documents::WindowlessOptions windows;
    FakeSelectionBoxes boxes{selection};
    FakeCodeGenerationItems items;
    documents::OptionsTargets targets() { return {timing, selection, run, windows, boxes, items}; }

    // Reads `lines` as start-up does: 1 to 41, then 42 to 136 unless the file ended after line 26.
    std::optional<documents::OptionsDamage> load(const QStringList& lines)
    {
        documents::OptionsReader reader(lines, targets());
        auto damage = reader.LoadOptionsFile();
        endedEarly = reader.endedEarly();
        if (!damage && !endedEarly)
            damage = reader.ReadSelectionLines();
        return damage;
    }
    bool endedEarly = false;
};

}  // namespace tavo::test
