/*
 * Carries out the File menu's commands on the main memo. Open reads a text file through
 * ReadTextFile into the memo and copies the memo into the run's text buffer; Save encodes the memo
 * in the document's FileForm and replaces the file as a whole. Open and Exit first call
 * SaveTextIfWanted, so unsaved edits are offered for saving. CurrentFileName, OptionsFileName and
 * Form are the state these commands share. Form follows each file read, and it becomes UTF-8 when
 * a save finds characters that Windows-1252 cannot hold.
 */
#include "documents/TextDocument.h"

#include "documents/DocumentView.h"
#include "records/TextBuffer.h"
#include "platform/desktop/FileDialogs.h"
#include "platform/files/FileSystem.h"
#include "platform/desktop/MessageBoxes.h"

#include <QFile>

namespace tavo::documents {

using records::CopyMemoToTextBuffer;
using records::kMaxBufferLineLength;
using records::TextBuffer;

namespace {

constexpr int kMaxMemoLines = 300;
// Open keeps up to 255 characters of a line, while LoadTextFile keeps only kMaxBufferLineLength.
constexpr int kOpenLineLength = 255;  // [characters] kept of a line read by Open
constexpr const char* kFileTooLarge = "File too large!\r\nOnly the first 300 lines loaded.";
constexpr const char* kTooManyLines = "You are exceeding the 300 line maximum!\r\nThe excess will be truncated.";

std::string saveTitle(const std::string& path) { return "Save " + FileNamePart(path) + " As"; }

}  // namespace

TextDocument::TextDocument(DocumentView& view, TextBuffer& buffer, platform::MessageBoxes& boxes,
                           platform::FileDialogs& files)
    : view_(view), buffer_(buffer), boxes_(boxes), files_(files)
{
}

platform::Answer TextDocument::ConfirmSaveText() { return boxes_.confirm("Save text?", 0); }

bool TextDocument::SaveTextIfWanted()
{
    if (!view_.memoModified())
        return true;
    switch (ConfirmSaveText()) {
    // Only a failed save stops the command; a cancelled Save As dialog still returns true.
    case platform::Answer::Yes: return save() != Saved::Failed;
    case platform::Answer::No: return true;
    // Cancel, or any other answer, stops the command.
    default: return false;
    }
}

void TextDocument::Open1Click()
{
    if (!SaveTextIfWanted())
        return;
    platform::FileDialogRequest request{"Open File", kFileFilter, {}, {}, kTextFilesEntry};
    const auto chosen = files_.openFileName(request);
    if (!chosen)
        return;

    // The reader stops after 300 lines; text.more then says the file holds more than it returned.
    const TextRead read = ReadTextFile(*chosen, kMaxMemoLines, kOpenLineLength);
    if (read.status == TextRead::Status::NotOpened) {
        boxes_.error(platform::WithReason("Could not access file " + platform::QuotedName(*chosen) + ".", read.reason));
        return;
    }
    if (read.status == TextRead::Status::ReadFailed) {
        boxes_.error(platform::WithReason("Read error on file " + platform::QuotedName(*chosen) + ".", read.reason));
        return;
    }
    const DecodedText& text = read.text;

    // The name and the form change only once the read has succeeded, so a failed Open leaves the
    // document as it was.
    CurrentFileName = *chosen;
    Form = text.form;
    view_.setBlankPanelVisible(true);
    view_.clearMemo();
    std::size_t taken = 0;
    // Each decoded line is added to the memo until the memo holds 300 lines; a leftover line, or
    // text.more, brings the too-large notice.
    while (taken < text.lines.size() && view_.memoLineCount() < kMaxMemoLines)
        view_.addMemoText(text.lines[taken++]);
    // A freshly opened file is unchanged, whatever the question before it was answered.
    view_.setMemoModified(false);
    ShowFileNameInCaption();
    if (taken < text.lines.size() || text.more)
        boxes_.information(kFileTooLarge);

    // The buffer is filled from the memo after loading, so a run sounds what the memo holds, cut
    // to the buffer's limits.
    CopyMemoToTextBuffer(view_.memoLines(), buffer_);
    view_.setMemoVisible(true);
    view_.focusMemoAtStart();
    view_.setMemoVisible(false);
}

bool TextDocument::LoadTextFile(const std::string& fileName)
{
    // Unlike Open, every failure is reported as "Could not access", and the memo is not cleared:
    // the lines are appended to it.
    const TextRead read = ReadTextFile(fileName, kMaxMemoLines, kMaxBufferLineLength);
    if (read.status != TextRead::Status::Ok) {
        const std::string name = platform::QuotedName(fileName);
        boxes_.error(platform::WithReason("Could not access file " + name + ".", read.reason));
        return false;
    }
    Form = read.text.form;
    const std::vector<QString>& lines = read.text.lines;
    std::size_t taken = 0;
    while (taken < lines.size() && view_.memoLineCount() < kMaxMemoLines)
        view_.addMemoText(lines[taken++]);
    if (taken < lines.size() || read.text.more)
        boxes_.information(kFileTooLarge);
    return true;
}

void TextDocument::Save1Click() { save(); }

void TextDocument::SaveAs1Click() { saveAs(); }

TextDocument::Saved TextDocument::save()
{
    // When the current name cannot be written as it stands, Save becomes Save As.
    if (NeedsName(CurrentFileName))
        return saveAs();
    return writeMemoTo(CurrentFileName) ? Saved::Yes : Saved::Failed;
}

TextDocument::Saved TextDocument::saveAs()
{
    platform::FileDialogRequest request{saveTitle(CurrentFileName), kFileFilter, CurrentFileName, {}, kTextFilesEntry};
    const auto chosen = files_.saveFileName(request);
    if (!chosen)
        return Saved::Cancelled;
    // The new name and caption are set before the write, so they stay even when the write then
    // fails.
    CurrentFileName = *chosen;
    ShowFileNameInCaption();
    return writeMemoTo(CurrentFileName) ? Saved::Yes : Saved::Failed;
}

bool TextDocument::writeMemoTo(const std::string& path)
{
    // The write uses a copy of Form, because EncodeTextFile may switch it to UTF-8; only a
    // successful write keeps that change.
    FileForm form = Form;
    const QByteArray bytes = EncodeTextFile(view_.memoWholeText(), form);
    const std::string failure = WriteFileAtomically(path, bytes);
    if (!failure.empty()) {
        boxes_.error(platform::WithReason("Cannot create file " + platform::QuotedName(path) + ".", failure));
        return false;
    }
    Form = form;
    view_.setMemoModified(false);
    return true;
}

void TextDocument::Exit1Click()
{
    // Exit stops when "Save text?" is cancelled or its save fails, or when a set exit question
    // returns false.
    if (!SaveTextIfWanted() || (exitQuestion_ && !exitQuestion_()))
        return;
    // The scratch file is removed before the window closes, whether or not it exists.
    QFile::remove(QString::fromLatin1(kScratchFileName));
    view_.closeMainWindow();
}

void TextDocument::Memo1Change()
{
    // This only warns, on every change while the memo holds more than 300 lines; nothing is cut
    // here.
    if (view_.memoLineCount() > kMaxMemoLines)
        boxes_.information(kTooManyLines);
}

bool TextDocument::ChooseOptionsFileToLoad()
{
    platform::FileDialogRequest request{"Open File", kFileFilter, {}, {}, kOptionsFilesEntry};
    const auto chosen = files_.openFileName(request);
    if (!chosen)
        return false;
    OptionsFileName = *chosen;
    return true;
}

bool TextDocument::ChooseOptionsFileToSave()
{
    platform::FileDialogRequest request{
        saveTitle(OptionsFileName), kFileFilter, OptionsFileName, {}, kOptionsFilesEntry};
    const auto chosen = files_.saveFileName(request);
    if (!chosen)
        return false;
    OptionsFileName = *chosen;
    return true;
}

void TextDocument::NameNewText()
{
    // The directory is kept and the name becomes kUntitled; Form goes back to its default.
    CurrentFileName = DirectoryPart(CurrentFileName) + std::string(kUntitled);
    Form = FileForm{};
}

void TextDocument::ShowFileNameInCaption() { view_.setWindowCaption(PathToText(CurrentFileName)); }

}  // namespace tavo::documents
