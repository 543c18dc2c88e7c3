#include "documents/OptionsCommands.h"

#include "documents/TextDocument.h"
#include "documents/TextFile.h"
#include "platform/files/Cp1252.h"
#include "platform/files/FileSystem.h"
#include "platform/desktop/MessageBoxes.h"
#include "records/SelectionBoxRules.h"
#include "records/SelectionControls.h"

namespace tavo::documents {

using platform::QuotedName;

namespace {

constexpr int kMaxLineLength = 255;  // [characters] kept of a line read
constexpr int kMaxLinesRead = 200;   // the file has 136; what follows them is never read
constexpr int kFirstPlaceLine = 28;  // lines 28 to 33: the windows' places and the Keyboard Copy window's size
constexpr int kPlaceLines = 6;

std::string damageMessage(const std::string& path, const OptionsDamage& damage)
{
    const std::string line = "Line " + std::to_string(damage.line) + " of the options file " + QuotedName(path);
    std::string what;
    switch (damage.kind) {
    case OptionsDamage::Kind::NotANumber: what = line + " is not a valid number."; break;
    case OptionsDamage::Kind::OutOfRange: what = line + " is out of range. " + damage.rule; break;
    case OptionsDamage::Kind::EndsEarly:
        what = "The options file " + QuotedName(path) + " ends before line " + std::to_string(damage.line) + ".";
        break;
    }
    // The reader applies each value as it reads it, so the values before the damaged line are
    // already in force.
    return what + "\r\nThe settings before that line were loaded; the rest are unchanged.";
}

// An options file that is there but cannot be read (a folder, a device, a pipe, no permission): start-up
// goes on with the settings it has.
std::string notReadAtStartUp(const std::string& path, const std::string& why)
{
    return platform::WithReason("Could not read the options file " + QuotedName(path) + ".", why) +
           "\r\nThe program goes on with its own settings.";
}

}  // namespace

std::optional<std::string> ReadOptionsFile(const std::string& path, const OptionsTargets& targets,
                                           std::string& whyNotRead, bool& missing)
{
    // Save Options writes Windows-1252; a name it wrote must not come back as the UTF-8 its bytes may also spell.
    // Only a regular file: a pipe would hold start-up until somebody wrote to it.
    const TextRead read = ReadTextFile(path, kMaxLinesRead, kMaxLineLength, TextLineReader::Encoding::Windows1252,
                                       TextSource::RegularFileOnly);
    whyNotRead.clear();
    missing = read.missing;
    // A failure whose reason is empty still gets a sentence, because callers tell a failed read by
    // whyNotRead being non-empty.
    if (read.status != TextRead::Status::Ok) {
        whyNotRead = read.reason.empty() ? std::string("It could not be read.") : read.reason;
        return std::nullopt;
    }
    OptionsReader reader(QStringList(read.text.lines.begin(), read.text.lines.end()), targets);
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
    TakeOptionsSnapshot();
    // The lambda captures this, which is why the destructor clears the exit question again.
    document_.setExitQuestion([this] { return SaveOptionsIfWanted(); });
}

OptionsCommands::~OptionsCommands() { document_.setExitQuestion({}); }

QByteArray OptionsCommands::comparedOptions() const
{
    QList<QByteArray> lines = SaveOptionsFile(targets_).split('\n');
    lines.remove(kFirstPlaceLine - 1, kPlaceLines);
    return lines.join('\n');
}

void OptionsCommands::TakeOptionsSnapshot()
{
    snapshot_ = comparedOptions();
    declined_.clear();
}

bool OptionsCommands::OptionsChanged() const
{
    const QByteArray options = comparedOptions();
    // After a No, the same options raise no question again until they change once more.
    return options != snapshot_ && options != declined_;
}

bool OptionsCommands::SaveOptionsIfWanted()
{
    if (!OptionsChanged())
        return true;
    // Before any load or save, the options file in use is the start-up file in the current
    // directory.
    const std::string path =
        document_.OptionsFileName.empty() ? std::string(kStartupOptionsFile) : document_.OptionsFileName;
    switch (boxes_.confirm("The options have changed since they were last loaded or saved.\r\nSave them in " +
                           QuotedName(path) + "?")) {
    case platform::Answer::Yes:
        if (const std::string failure = WriteFileAtomically(path, SaveOptionsFile(targets_)); !failure.empty()) {
            boxes_.error(platform::WithReason("Cannot create file " + QuotedName(path) + ".", failure));
            // False keeps the program open, so the unsaved options are not lost.
            return false;
        }
        document_.OptionsFileName = path;
        TakeOptionsSnapshot();
        return true;
    // Later calls compare against these options, so the same question is not asked twice.
    case platform::Answer::No: declined_ = comparedOptions(); return true;
    default: return false;
    }
}

void OptionsCommands::readFile(const std::string& path, bool silentWhenMissing)
{
    std::string whyNotRead;
    bool missing = false;
    const auto damage = ReadOptionsFile(path, targets_, whyNotRead, missing);
    // A missing file is reported only for Load Options. At start-up it is no news, while a file
    // that is there but unreadable still gets the start-up wording.
    if (!whyNotRead.empty() && !(missing && silentWhenMissing))
        boxes_.error(silentWhenMissing
                         ? notReadAtStartUp(path, whyNotRead)
                         : platform::WithReason("Could not access file " + QuotedName(path) + ".", whyNotRead));
    if (damage)
        boxes_.error(*damage);
}

void OptionsCommands::ReadStartupOptions()
{
    readFile(kStartupOptionsFile, true);
    // The options just read become the baseline, so reading them is no change.
    TakeOptionsSnapshot();
}

void OptionsCommands::LoadOptions1Click()
{
    if (!document_.ChooseOptionsFileToLoad())
        return;
    readFile(document_.OptionsFileName, false);
    records::ApplyCheckOnStatusOfMenus(targets_.selection, targets_.items);
    TakeOptionsSnapshot();
}

void OptionsCommands::SaveOptions1Click()
{
    // The save dialog starts from the start-up file's name, and the chosen path is left in
    // OptionsFileName.
    document_.OptionsFileName = kStartupOptionsFile;
    if (!document_.ChooseOptionsFileToSave())
        return;
    const std::string& path = document_.OptionsFileName;
    if (const std::string failure = WriteFileAtomically(path, SaveOptionsFile(targets_)); !failure.empty())
        boxes_.error(platform::WithReason("Cannot create file " + QuotedName(path) + ".", failure));
    else
        TakeOptionsSnapshot();
}

std::optional<std::string> ReadStartupOptionsWithoutWindows(records::TimingState& timing,
                                                            records::CharacterSelection& selection,
                                                            records::RunState& run, std::string& memoFontName)
{
    WindowlessOptions windows;
    windows.setMemoFontName(OptionsWindows::Memo::Main, platform::toQString(memoFontName));
    records::RecordSelectionBoxes boxes(selection);
    WindowlessItems items;
    std::string whyNotRead;
    bool missing = false;
    auto damage =
        ReadOptionsFile(kStartupOptionsFile, {timing, selection, run, windows, boxes, items}, whyNotRead, missing);
    memoFontName = platform::fromQString(windows.memoFontName(OptionsWindows::Memo::Main));
    // As at start-up, a file that is not there is no news; one that is there and cannot be read is.
    if (!whyNotRead.empty() && !missing)
        return notReadAtStartUp(kStartupOptionsFile, whyNotRead);
    return damage;
}

}  // namespace tavo::documents
