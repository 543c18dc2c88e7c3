#pragma once

#include "engine/CodeEngine.h"
#include "records/CharacterSelection.h"
#include "records/CodeAttributes.h"
#include "records/SelectionControls.h"
#include "selection/BarChrFrm.h"
#include "selection/CustomSelectForm.h"
#include "selection/SelectionDialogs.h"
#include "support/FakeServices.h"

#include <QEvent>
#include <QApplication>

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tavo::selection {

// The main window's Code Generation check marks, as state.
class FakeItems : public records::CodeGenerationItems {
public:
    bool itemChecked(records::CodeGenerationItem item) const override
    {
        return checked.count(item) && checked.at(item);
    }
    void setItemChecked(records::CodeGenerationItem item, bool on) override { checked[item] = on; }
    records::CodeGenerationChecks marks() const
    {
        return {itemChecked(records::CodeGenerationItem::GroupSelection),
                itemChecked(records::CodeGenerationItem::CustomSelection),
                itemChecked(records::CodeGenerationItem::BarredCharacters)};
    }
    std::map<records::CodeGenerationItem, bool> checked;
};

using NamedAction = std::pair<const char*, std::function<void()>>;

// Every way of leaving a selection dialog without OK.
inline std::vector<NamedAction> WaysOutWithoutOk(SelectionDialog& dialog)
{
    return {
        {"Cancel", [&dialog] { QTest::mouseClick(dialog.CancelBitBtn, Qt::LeftButton); }},
        {"Escape", [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); }},
        {"close box", [&dialog] { dialog.close(); }},
    };
}

// Makes each edit in `dialog` freshly opened and leaves it each way without OK: every time the selection, the
// main window's marks and whatever `expectRestored` checks must be as they were before.
inline void ExpectEveryWayOutRestores(SelectionDialog& dialog, const std::vector<NamedAction>& edits,
                                      const records::CharacterSelection& selection, const FakeItems& items,
                                      const std::function<void()>& expectRestored)
{
    const records::CharacterSelection committed = selection;
    const records::CodeGenerationChecks marks = items.marks();
    for (const auto& [editName, edit] : edits) {
        for (const auto& [wayOutName, leave] : WaysOutWithoutOk(dialog)) {
            SCOPED_TRACE(std::string(editName) + ", " + wayOutName);
            dialog.Open();
            edit();
            EXPECT_NE(selection, committed);
            leave();
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(selection, committed);
            EXPECT_EQ(items.marks(), marks);
            expectRestored();
        }
    }
}

// Both selection dialogs on virtual time, sounding through an engine at the start-up timing (dot 79 ms, dash
// 237 ms, 79 ms after each element), introduced to each other as the program does.
struct SelectionDialogRig {
    test::FakeWorld world;
    records::CodeAttributes live;
    records::CharacterSelection selection;
    FakeItems items;
    engine::CodeEngine engine{world.clock, world.pump, world.tone, live};
    TBarChrFrm barred{selection, engine, world.boxes, world.help, items};
    TCustomSelectForm custom{selection, engine, world.boxes, world.help, items};
    SelectionDialogs both{custom, barred};

    // The dialog becomes the active window again, as when the user comes back to it.
    static void reactivate(QWidget& dialog)
    {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&dialog, &activate);
    }
};

}  // namespace tavo::selection
