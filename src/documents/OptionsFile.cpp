#include "documents/OptionsFile.h"

#include "documents/OptionsValues.h"
#include "platform/files/Cp1252.h"
#include "records/CharacterSelection.h"
#include "records/CodeAttributes.h"
#include "records/RunState.h"
#include "records/SelectionBoxRules.h"
#include "records/SelectionControls.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

// The lines of the options file:
//   1-8    RandomCharacters, Prosigns, ProsignsComplete, Letters, Numbers, Punctuation (flags),
//          PunctuationLevel (one character), NoPauseForUnrecognized
//   9-18   CodeSpeed, CharSpeed, CustomTiming (flag), DelayForFastCPU (real), FreqOfTone, DurationOfDots,
//          DurationOfDashes, PauseAfterDotsDashes, PauseBetweenCharacters, PauseBetweenWords
//   19-25  the main memo: colour, font name, font colour, font size [points], style word, scroll word, word wrap
//   26     Main Menu Off
//   27     Keyboard Copy
//   28-33  main window left and top; Keyboard Copy window left, top, client height and client width [pixels]
//   34     the Keyboard Copy window's Enable Buttons
//   35-41  the Keyboard Copy memo, as 19-25
//   42-43  the Barred Characters dialog's "Generate ... Only" tick, BarredSelected
//   44-71  the 28 barred boxes
//   72-73  CustomOnly, CustomSelected
//   74-136 the 63 custom boxes
// Older files lack lines 10 and 11 (line 10 then holds the delay factor), or end after line 26.

namespace tavo::documents {

namespace {

using Memo = OptionsWindows::Memo;
using Place = OptionsWindows::Place;
using Item = records::CodeGenerationItem;

constexpr long long kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr long long kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr int kNumberTextLength = 20;                 // [characters] of a colour or size line that are converted
constexpr int kLine10TextLength = 25;                 // [characters] of line 10 that are read
constexpr int kFontNameLength = 20;                   // [characters] of a font name that are read
constexpr int kMinFontSize = 1, kMaxFontSize = 1638;  // [points], the platform's range

constexpr Place kPlaces[] = {Place::MainLeft, Place::MainTop,          Place::CopyLeft,
                             Place::CopyTop,  Place::CopyClientHeight, Place::CopyClientWidth};

std::uint8_t bit(bool flag) { return flag ? 1 : 0; }

// The lines as they are written, in Windows-1252.
class Writer {
public:
    void flag(bool f) { line(FlagText(f)); }
    void number(long long n) { line(std::to_string(n)); }
    void line(const std::string& text)
    {
        bytes_.append(text.data(), static_cast<qsizetype>(text.size())).append("\r\n");
    }
    QByteArray bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

void writeMemo(Writer& w, const OptionsWindows& windows, Memo memo)
{
    w.number(windows.memoColor(memo));
    w.line(platform::fromQString(windows.memoFontName(memo)));
    w.number(windows.memoFontColor(memo));
    w.number(windows.memoFontSize(memo));
    w.line(StyleWord(windows.memoFontStyle(memo)));
    w.line(ScrollWord(windows.memoScrollBars(memo)));
    w.flag(windows.memoWordWrap(memo));
}

}  // namespace

QByteArray SaveOptionsFile(const OptionsTargets& t)
{
    Writer w;
    const records::CharacterSelection& s = t.selection;
    const records::CodeAttributes& a = t.timing.Live;
    for (std::uint8_t f : {s.RandomCharacters, s.Prosigns, s.ProsignsComplete, s.Letters, s.Numbers, s.Punctuation})
        w.flag(f != 0);
    w.line(std::string(1, s.PunctuationLevel));
    w.flag(s.NoPauseForUnrecognized != 0);
    w.number(a.CodeSpeed);
    w.number(a.CharSpeed);
    w.flag(a.CustomTiming);
    w.line(RealText(a.DelayForFastCPU.value()));
    for (std::int16_t n : {a.FreqOfTone, a.DurationOfDots, a.DurationOfDashes, a.PauseAfterDotsDashes,
                           a.PauseBetweenCharacters, a.PauseBetweenWords})
        w.number(n);
    writeMemo(w, t.windows, Memo::Main);
    w.flag(t.windows.mainMenuOff());
    w.flag(t.windows.keyboardCopyChecked());
    for (Place p : kPlaces)
        w.number(t.windows.place(p));
    w.flag(t.windows.enableButtonsChecked());
    writeMemo(w, t.windows, Memo::KeyboardCopy);
    w.flag(t.boxes.generateBarredOnlyTicked());
    w.flag(s.BarredSelected != 0);
    for (int b = 0; b < records::kBarredBoxCount; ++b)
        w.flag(t.boxes.barredBox(static_cast<records::BarredBox>(b)));
    w.flag(s.CustomOnly != 0);
    w.flag(s.CustomSelected != 0);
    for (int b = 0; b < records::SelectionBoxes::kCustomBoxCount; ++b)
        w.flag(t.boxes.customBox(b));
    return w.bytes();
}

OptionsReader::OptionsReader(QStringList lines, const OptionsTargets& targets)
    : lines_(std::move(lines)), targets_(targets)
{
}

QString OptionsReader::take()
{
    if (next_ >= lines_.size())
        throw Stop{{OptionsDamage::Kind::EndsEarly, next_ + 1}};
    return lines_[next_++];
}

int OptionsReader::wholeNumber(const QString& text, long long min, long long max)
{
    const auto n = ReadWholeNumber(text, min, max);
    if (!n)
        throw Stop{{OptionsDamage::Kind::NotANumber, next_}};
    return *n;
}

// A value of the timing: a number, and one within the Code Attributes dialog's range, so that nothing read from
// a file can make an element last longer than the dialog allows.
std::int16_t OptionsReader::attribute(const QString& text, const records::AttributeRange& range)
{
    const int n = wholeNumber(text, kInt32Min, kInt32Max);
    if (!range.holds(n))
        throw Stop{{OptionsDamage::Kind::OutOfRange, next_, range.rule}};
    return static_cast<std::int16_t>(n);
}

records::DelayFactor OptionsReader::delayFactor(const QString& text)
{
    const auto value = ReadReal(text);
    if (!value)
        throw Stop{{OptionsDamage::Kind::NotANumber, next_}};
    const auto delay = records::DelayFactor::fromValue(*value);
    if (!(delay.value() >= records::kDelayRange.min && delay.value() <= records::kDelayRange.max))
        throw Stop{{OptionsDamage::Kind::OutOfRange, next_, records::kDelayRange.rule}};
    return delay;
}

std::optional<OptionsDamage> OptionsReader::guarded(void (OptionsReader::*part)())
{
    try {
        (this->*part)();
    } catch (const Stop& stop) {
        return stop.damage;
    }
    return std::nullopt;
}

std::optional<OptionsDamage> OptionsReader::LoadOptionsFile() { return guarded(&OptionsReader::readFirstLines); }

std::optional<OptionsDamage> OptionsReader::ReadSelectionLines() { return guarded(&OptionsReader::readSelection); }

void OptionsReader::readFirstLines()
{
    records::CharacterSelection& s = targets_.selection;
    for (std::uint8_t* f :
         {&s.RandomCharacters, &s.Prosigns, &s.ProsignsComplete, &s.Letters, &s.Numbers, &s.Punctuation})
        *f = bit(ReadFlag(take()));
    // An empty line holds no character: the level stays.
    if (const QString level = take(); !level.isEmpty())
        s.PunctuationLevel = platform::fromQString(level.left(1)).front();
    s.NoPauseForUnrecognized = bit(ReadFlag(take()));
    readTiming();
    readMemo(Memo::Main);
    targets_.windows.setMainMenuOff(ReadFlag(take()));
    if (next_ == lines_.size()) {
        endedEarly_ = true;
        return;
    }
    readKeyboardCopy();
}

void OptionsReader::readTiming()
{
    records::TimingState& t = targets_.timing;
    records::CodeAttributes& a = t.Live;
    a.CodeSpeed = attribute(take(), records::kHeldCodeSpeedRange);
    const QString line10 = take().left(kLine10TextLength);
    if (ReadWholeNumber(line10, kInt32Min, kInt32Max)) {
        // A file saved after reading an older one keeps that file's character speed, its code speed.
        const int charSpeed = wholeNumber(line10, kInt32Min, kInt32Max);
        a.CharSpeed = charSpeed == a.CodeSpeed ? a.CodeSpeed : attribute(line10, records::kCharSpeedRange);
        a.CustomTiming = ReadFlag(take());
        if (a.CustomTiming) {
            t.DurationsEdited = true;
            t.DialogAttributes.CustomTiming = true;
        }
        a.DelayForFastCPU = delayFactor(take());
    } else {
        // The older layout: line 10 is the delay factor, and there are no character-speed lines.
        a.DelayForFastCPU = delayFactor(line10);
        a.CharSpeed = a.CodeSpeed;
        a.CustomTiming = false;
        t.DurationsEdited = false;
    }
    a.FreqOfTone = attribute(take(), records::kToneRange);
    a.DurationOfDots = attribute(take(), records::kDotsRange);
    a.DurationOfDashes = attribute(take(), records::kDashesRange);
    a.PauseAfterDotsDashes = attribute(take(), records::kPauseAfterRange);
    a.PauseBetweenCharacters = attribute(take(), records::kPauseCharactersRange);
    a.PauseBetweenWords = attribute(take(), records::kPauseWordsRange);
}

void OptionsReader::readMemo(Memo memo)
{
    OptionsWindows& w = targets_.windows;
    w.setMemoColor(memo, wholeNumber(take().left(kNumberTextLength), kInt32Min, kInt32Max));
    w.setMemoFontName(memo, take().left(kFontNameLength));
    w.setMemoFontColor(memo, wholeNumber(take().left(kNumberTextLength), kInt32Min, kInt32Max));
    const int size = wholeNumber(take().left(kNumberTextLength), kInt32Min, kInt32Max);
    // A size the platform cannot show is brought into its range rather than refused.
    w.setMemoFontSize(memo, std::clamp(size, kMinFontSize, kMaxFontSize));
    if (const auto style = ReadStyleWord(take()))
        w.setMemoFontStyle(memo, *style);
    // The scroll bars first: the word-wrap rule then leaves them as the Word Wrap command would.
    w.setMemoScrollBars(memo, ReadScrollWord(take()));
    w.setMemoWordWrap(memo, ReadFlag(take()));
}

void OptionsReader::readKeyboardCopy()
{
    const bool copy = ReadFlag(take());
    targets_.run.KeyboardCopyOn = copy;
    targets_.windows.setKeyboardCopyChecked(copy);
    for (Place p : kPlaces)
        targets_.windows.setPlace(p, wholeNumber(take(), kInt32Min, kInt32Max));
    targets_.windows.setEnableButtons(ReadFlag(take()));
    readMemo(Memo::KeyboardCopy);
}

void OptionsReader::readSelection()
{
    records::CharacterSelection& s = targets_.selection;
    records::SelectionBoxes& boxes = targets_.boxes;
    records::CodeGenerationItems& items = targets_.items;

    const bool barredOnly = ReadFlag(take());
    s.BarredOnly = bit(barredOnly);
    if (barredOnly) {
        items.setItemChecked(Item::GroupSelection, false);
        items.setItemChecked(Item::CustomSelection, false);
    }
    boxes.setGenerateBarredOnlyTicked(barredOnly);
    const bool barredSelected = ReadFlag(take());
    s.BarredSelected = bit(barredSelected);
    if (barredSelected) {
        items.setItemChecked(Item::BarredCharacters, true);
        s.CharacterMode = records::kBarredMode;
    }
    for (int b = 0; b < records::kBarredBoxCount; ++b)
        boxes.setBarredBox(static_cast<records::BarredBox>(b), ReadFlag(take()));

    const bool customOnly = ReadFlag(take());
    s.CustomOnly = bit(customOnly);
    boxes.setGenerateCustomOnlyTicked(customOnly);
    if (customOnly) {
        items.setItemChecked(Item::GroupSelection, false);
        boxes.setGenerateBarredOnlyTicked(false);
    }
    const bool customSelected = ReadFlag(take());
    s.CustomSelected = bit(customSelected);
    if (customSelected)
        items.setItemChecked(Item::CustomSelection, true);
    for (int b = 0; b < records::SelectionBoxes::kCustomBoxCount; ++b)
        boxes.setCustomBox(b, ReadFlag(take()));

    s.CustomProsignsOnly = bit(records::ProsignsOnly(s.CustomSet));
}

}  // namespace tavo::documents
