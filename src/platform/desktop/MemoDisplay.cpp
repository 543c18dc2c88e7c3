/*
 * Converts colour values as the options file stores them to and from QColor. It also keeps a
 * memo's colours, scroll bars and word wrap in step with the menu check marks that show them. The
 * two colour values live on the object and are applied to the memo's palette together whenever
 * either changes, with system colours looked up afresh in the application palette. Whether Scroll
 * Bars is on is read from the first scroll-bar mark, while word wrap is read from the memo itself.
 */
#include "platform/desktop/MemoDisplay.h"

#include "platform/desktop/MemoEdit.h"

#include <QAction>
#include <QApplication>

#include <array>

namespace tavo::platform {
namespace {

// The system's colour table by number, as the desktop's palette gives each colour.
constexpr std::array<QPalette::ColorRole, 21> kSystemColors{QPalette::Button,
                                                            QPalette::Window,
                                                            QPalette::Highlight,
                                                            QPalette::Mid,
                                                            QPalette::Window,
                                                            QPalette::Base,
                                                            QPalette::Shadow,
                                                            QPalette::WindowText,
                                                            QPalette::Text,
                                                            QPalette::HighlightedText,
                                                            QPalette::Window,
                                                            QPalette::Window,
                                                            QPalette::Dark,
                                                            QPalette::Highlight,
                                                            QPalette::HighlightedText,
                                                            QPalette::Button,
                                                            QPalette::Dark,
                                                            QPalette::PlaceholderText,
                                                            QPalette::ButtonText,
                                                            QPalette::Text,
                                                            QPalette::Light};

}  // namespace

QColor ColorOfValue(ColorValue value, const QPalette& system)
{
    // The low byte is red: 255 + 256 x 128 = 33023 gives red 255, green 128, blue 0.
    if (value >= 0) {
        // The low three bytes are red, green and blue; a high byte (a palette-relative colour) is ignored.
        const auto v = static_cast<std::uint32_t>(value);
        return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                      static_cast<int>((v >> 16) & 0xFF));
    }
    // -1 - n, or n with the top bit set as other programs of the platform wrote it.
    const auto bits = static_cast<std::uint32_t>(value);
    // -6 gives 5.
    std::int64_t number = -1 - static_cast<std::int64_t>(value);
    // 0x80000005 read as int32 is negative, and -1 - value would be far out of range; bits 8 to 30
    // are all clear, so its low byte 5 is used instead. -1 has those bits set and stays 0.
    if ((bits & 0x7FFFFF00u) == 0)
        number = bits & 0xFF;
    // The fallback entry 5 maps to QPalette::Base in the table.
    if (number < 0 || number >= static_cast<std::int64_t>(kSystemColors.size()))
        number = 5;  // an unknown system colour: the window background
    // Only the Active group is read, so the colour does not follow inactive or disabled states.
    return system.color(QPalette::Active, kSystemColors[static_cast<std::size_t>(number)]);
}

ColorValue ValueOfColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    // Alpha is dropped. The result ranges from 0 to 16777215 and is never negative, so it is never
    // read back as a system colour.
    return rgb.red() + 256 * rgb.green() + 65536 * rgb.blue();
}

// The colours start as the system defaults but are not applied here; the memo's palette is
// unchanged until a setter runs.
MemoDisplay::MemoDisplay(MemoEdit& memo, std::vector<QAction*> scrollBarMarks, std::vector<QAction*> wordWrapMarks)
    : memo_(memo), scrollBarMarks_(std::move(scrollBarMarks)), wordWrapMarks_(std::move(wordWrapMarks))
{
}

void MemoDisplay::setBackground(ColorValue value)
{
    background_ = value;
    applyColors();
}

void MemoDisplay::setTextColor(ColorValue value)
{
    text_ = value;
    applyColors();
}

void MemoDisplay::applyColors()
{
    // Read anew each time, so system colour values follow the desktop's current palette.
    const QPalette system = QApplication::palette();
    // Starts from the memo's own palette, so only Base, Text and Window are replaced.
    QPalette p = memo_.palette();
    p.setColor(QPalette::Base, ColorOfValue(background_, system));
    p.setColor(QPalette::Text, ColorOfValue(text_, system));
    // The corner between the two scroll bars (and the bars themselves) in the desktop's colours, not in those
    // of the window around the memo (the main window's blue).
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Window, system.color(group, QPalette::Window));
    memo_.setPalette(p);
}

void MemoDisplay::mark(const std::vector<QAction*>& items, bool checked)
{
    for (QAction* a : items)
        a->setChecked(checked);
}

// With no marks, this is false, so the Scroll Bars command always turns the bars on.
bool MemoDisplay::scrollBarsChecked() const { return !scrollBarMarks_.empty() && scrollBarMarks_.front()->isChecked(); }

bool MemoDisplay::wordWrap() const { return memo_.wordWrap(); }

void MemoDisplay::ScrollbarsClick()
{
    if (scrollBarsChecked()) {
        mark(scrollBarMarks_, false);
        memo_.setScrollBars(ScrollBars::None);
    } else {
        mark(scrollBarMarks_, true);
        // The same rule as setWordWrap: the vertical bar alone with wrap, both bars without.
        memo_.setScrollBars(memo_.wordWrap() ? ScrollBars::Vertical : ScrollBars::Both);
    }
}

void MemoDisplay::WordWrapClick() { setWordWrap(!memo_.wordWrap()); }

void MemoDisplay::setWordWrap(bool on)
{
    mark(wordWrapMarks_, on);
    memo_.setWordWrap(on);
    // When Scroll Bars is unchecked, the memo's bars are left as they are.
    if (scrollBarsChecked())
        memo_.setScrollBars(on ? ScrollBars::Vertical : ScrollBars::Both);
}

void MemoDisplay::setScrollBars(ScrollBars bars)
{
    memo_.setScrollBars(bars);
    mark(scrollBarMarks_, bars != ScrollBars::None);
}

void MemoDisplay::turnWordWrapOff()
{
    memo_.setWordWrap(false);
    mark(wordWrapMarks_, false);
    // Only a lone vertical bar changes; None and Both stay. The marks are not consulted here.
    if (memo_.scrollBars() == ScrollBars::Vertical)
        memo_.setScrollBars(ScrollBars::Both);
}

}  // namespace tavo::platform
