#include "documents/OptionsCommands.h"

#include "documents/TextDocument.h"
#include "documents/TextFile.h"
#include "platform/Cp1252.h"
#include "platform/MessageBoxes.h"
#include "records/SelectionBoxRules.h"
#include "records/SelectionControls.h"

namespace tavo::documents {

namespace {

constexpr int kMaxLineLength = 255;  // [characters] kept of a line read

std::string quoted(const std::string& path) { return "\"" + platform::fromQString(PathToText(path)) + "\""; }

std::string damageMessage(const std::string& path, const OptionsDamage& damage)
{
    const std::string line = std::to_string(damage.line);
    const std::string what = damage.kind == OptionsDamage::Kind::NotANumber
                                 ? "Line " + line + " of the options file " + quoted(path) + " is not a valid number."
                                 : "The options file " + quoted(path) + " ends before line " + line + ".";
    return what + "\r\nThe settings before that line were loaded; the rest are unchanged.";
}

// The Code Generation items of a command without windows: only their marks are kept.
class WindowlessItems : public selection::CodeGenerationItems {
public:
    bool itemChecked(selection::CodeGenerationItem item) const override { return checked_[static_cast<int>(item)]; }
    void setItemChecked(selection::CodeGenerationItem item, bool checked) override
    {
        checked_[static_cast<int>(item)] = checked;
    }

private:
    bool checked_[3] = {true, false, false};
};

}  // namespace

std::optional<std::string> ReadOptionsFile(const std::string& path, const OptionsTargets& targets, bool& opened)
{
    const FileRead read = ReadWholeFile(path);
    opened = read.status == FileRead::Status::Ok;
    if (!opened)
        return std::nullopt;
    const DecodedText text = DecodeTextFile(read.bytes, kMaxLineLength);
    OptionsReader reader(QStringList(text.lines.begin(), text.lines.end()), targets);
    std::optional<OptionsDamage> damage = reader.LoadOptionsFile();
    if (!damage && !reader.endedEarly())
        damage = reader.ReadSelectionLines();
    if (damage)
        return damageMessage(path, *damage);
    return std::nullopt;
}

OptionsCommands::OptionsCommands(TextDocument& document, const OptionsTargets& targets, platform::MessageBoxes& boxes)
    : document_(document), targets_(targets), boxes_(boxes)
{
}

void OptionsCommands::readFile(const std::string& path, bool silentWhenMissing)
{
    bool opened = false;
    const auto damage = ReadOptionsFile(path, targets_, opened);
    if (!opened && !silentWhenMissing)
        boxes_.error("Could not access file " + quoted(path) + ".");
    if (damage)
        boxes_.error(*damage);
}

void OptionsCommands::ReadStartupOptions() { readFile(kStartupOptionsFile, true); }

void OptionsCommands::LoadOptions1Click()
{
    if (!document_.ChooseOptionsFileToLoad())
        return;
    readFile(document_.OptionsFileName, false);
    selection::ApplyCheckOnStatusOfMenus(targets_.selection, targets_.items);
}

void OptionsCommands::SaveOptions1Click()
{
    document_.OptionsFileName = kStartupOptionsFile;
    if (!document_.ChooseOptionsFileToSave())
        return;
    const std::string& path = document_.OptionsFileName;
    if (const QString failure = WriteFileAtomically(path, SaveOptionsFile(targets_)); !failure.isEmpty())
        boxes_.error("Cannot create file " + quoted(path) + ".\r\n" + platform::fromQString(failure));
}

std::optional<std::string> ReadStartupOptionsWithoutWindows(engine::TimingState& timing,
                                                            selection::CharacterSelection& selection,
                                                            sessions::RunState& run)
{
    WindowlessOptions windows;
    selection::RecordSelectionBoxes boxes(selection);
    WindowlessItems items;
    bool opened = false;
    return ReadOptionsFile(kStartupOptionsFile, {timing, selection, run, windows, boxes, items}, opened);
}

}  // namespace tavo::documents
