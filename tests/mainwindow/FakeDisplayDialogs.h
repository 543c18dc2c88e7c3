#pragma once

#include "mainwindow/DisplayDialogs.h"

#include <deque>
#include <optional>
#include <vector>

namespace tavo::test {

// Font and colour dialogs answered from queues (Cancel when a queue runs dry). A font answer may press Apply
// with some fonts first, or be OK on the font as it was handed.
class FakeDisplayDialogs : public mainwindow::DisplayDialogs {
public:
    struct FontAnswer {
        std::vector<QFont> applied;
        std::optional<QFont> chosen;
    };

    std::optional<QFont> chooseFont(const QFont& initial, const std::function<void(const QFont&)>& apply) override
    {
        presets.push_back(initial);
        if (unchangedFonts > 0) {
            --unchangedFonts;
            return initial;
        }
        if (fonts.empty())
            return std::nullopt;
        FontAnswer a = fonts.front();
        fonts.pop_front();
        for (const QFont& f : a.applied)
            apply(f);
        return a.chosen;
    }
    std::optional<QColor> chooseColor() override
    {
        if (colors.empty())
            return std::nullopt;
        auto c = colors.front();
        colors.pop_front();
        return c;
    }

    int unchangedFonts = 0;  // answers first: OK on the font the dialog was handed, touching nothing
    std::deque<FontAnswer> fonts;
    std::deque<std::optional<QColor>> colors;
    std::vector<QFont> presets;
};

}  // namespace tavo::test
