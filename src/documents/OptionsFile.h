#pragma once

#include "documents/OptionsWindows.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace tavo::records {
struct TimingState;
struct AttributeRange;
class DelayFactor;
struct CharacterSelection;
class SelectionBoxes;
class CodeGenerationItems;
struct RunState;
}  // namespace tavo::records

namespace tavo::documents {

// Everything the options file is read into and written from: the records, the windows, the boxes of the
// Custom Selection and Barred Characters dialogs and the Code Generation check marks.
struct OptionsTargets {
    records::TimingState& timing;
    records::CharacterSelection& selection;
    records::RunState& run;
    OptionsWindows& windows;
    records::SelectionBoxes& boxes;
    records::CodeGenerationItems& items;
};

// The options file: 136 lines, one value each, a line's meaning its place. See OptionsFile.cpp for the table.
inline constexpr int kOptionsLines = 136;

// The whole file as Save Options writes it: lines 1 to 136, each ended by CR LF, in Windows-1252.
QByteArray SaveOptionsFile(const OptionsTargets& targets);

// Where reading stopped at a line that does not hold what its place needs (1-based, as the file counts them).
struct OptionsDamage {
    // OutOfRange: a number the Code Attributes dialog would refuse, such as a delay factor of 1e308.
    enum class Kind { NotANumber, OutOfRange, EndsEarly };
    Kind kind;
    int line;
    const char* rule = nullptr;  // OutOfRange: the dialog's sentence for the range
};

// Reads an options file's lines in order, applying each at once to what owns its value, so that a damaged
// line leaves everything read before it in force.
class OptionsReader {
public:
    OptionsReader(QStringList lines, const OptionsTargets& targets);

    // Lines 1 to 41: the selection flags, the timing (also of the older layout without the character-speed
    // lines), the main window's memo and menu states, then the Keyboard Copy state, the windows' places and
    // the Keyboard Copy memo. A file that ends after the menu-off line (line 26) is complete: that ends the
    // reading here and sets `endedEarly`.
    std::optional<OptionsDamage> LoadOptionsFile();
    bool endedEarly() const { return endedEarly_; }

    // Lines 42 to 136: the barred and custom selections through the dialogs' boxes; then CustomProsignsOnly.
    std::optional<OptionsDamage> ReadSelectionLines();

private:
    struct Stop {
        OptionsDamage damage;
    };
    QString take();
    int wholeNumber(const QString& text, long long min, long long max);
    std::int16_t attribute(const QString& text, const records::AttributeRange& range);
    records::DelayFactor delayFactor(const QString& text);
    void readTiming();
    void readMemo(OptionsWindows::Memo memo);
    void readKeyboardCopy();
    void readSelection();
    std::optional<OptionsDamage> guarded(void (OptionsReader::*part)());
    void readFirstLines();

    QStringList lines_;
    int next_ = 0;
    bool endedEarly_ = false;
    OptionsTargets targets_;
};

}  // namespace tavo::documents
