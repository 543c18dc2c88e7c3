#include "sessions/GenerateCommand.h"

#include "documents/TextFile.h"
#include "platform/files/FileSystem.h"
#include "platform/desktop/MessageBoxes.h"
#include "selection/NewText.h"
#include "selection/RandomText.h"
#include "sessions/RenderView.h"
#include "sessions/StartupRecords.h"

namespace tavo::sessions {

bool GeneratePracticeText(const std::string& path, std::uint32_t seed, StartupRecords& records,
                          platform::MessageBoxes& boxes)
{
    if (selection::NothingToGenerate(records.selection)) {
        boxes.error(selection::kNothingSelected);
        return false;
    }
    if (records.selection.RandomCharacters != 1) {
        boxes.error("The selection asks for characters from the keyboard: there is no practice text to generate.");
        return false;
    }
    selection::RandomTextGenerator(records.selection, records.memoFontName).GenerateRandomText(seed, records.buffer);
    QStringList lines;
    records::FillMemoFromTextBuffer(records.buffer, selection::kGeneratedLines,
                                    [&lines](const QString& line) { lines.append(line); });
    return WriteGeneratedLines(path, lines, boxes);
}

bool WriteGeneratedLines(const std::string& path, const QStringList& lines, platform::MessageBoxes& boxes)
{
    // The memo as New leaves it, and the file as Save would write it: each line followed by its line end.
    RenderView memo;
    for (const QString& line : lines)
        memo.addMemoText(line);
    documents::FileForm form;
    const QByteArray bytes = documents::EncodeTextFile(memo.memoWholeText(), form);
    if (const std::string failure = documents::WriteFileAtomically(path, bytes); !failure.empty()) {
        boxes.error(platform::WithReason("Cannot create file " + platform::QuotedName(path) + ".", failure));
        return false;
    }
    return true;
}

}  // namespace tavo::sessions
