#include "documents/TextDocument.h"

#include "documents/DocumentView.h"
#include "records/TextBuffer.h"
#include "platform/Cp1252.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"

#include <QFile>

namespace tavo::documents {

namespace {

constexpr int kMaxMemoLines = 300;
constexpr int kOpenLineLength = 255;  // [characters] kept of a line read by Open
constexpr const char* kFileTooLarge = "File too large!\r\nOnly the first 300 lines loaded.";
constexpr const char* kTooManyLines = "You are exceeding the 300 line maximum!\r\nThe excess will be truncated.";

std::string saveTitle(const std::string& path)
{
    return "Save " + FileNamePart(path) + " As";
}

}  // namespace

TextDocument::TextDocument(DocumentView& view, TextBuffer& buffer, platform::MessageBoxes& boxes,
                           platform::FileDialogs& files)
    : view_(view), buffer_(buffer), boxes_(boxes), files_(files)
{
}

std::string TextDocument::boxName(const std::string& path) const
{
    return platform::fromQString(PathToText(path));
}

platform::Answer TextDocument::ConfirmSaveText()
{
    return boxes_.confirm("Save text?", 0);
}

bool TextDocument::SaveTextIfWanted()
{
    if (!view_.memoModified())
        return true;
    switch (ConfirmSaveText()) {
    case platform::Answer::Yes:
        return save() != Saved::Failed;
    case platform::Answer::No:
        return true;
    default:
        return false;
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

    const FileRead read = ReadWholeFile(*chosen);
    if (read.status == FileRead::Status::NotOpened) {
        boxes_.error("Could not access file \"" + boxName(*chosen) + "\".");
        return;
    }
    if (read.status == FileRead::Status::ReadFailed) {
        boxes_.error("Read error on file \"" + boxName(*chosen) + "\".\r\n" + platform::fromQString(read.error));
        return;
    }
    const DecodedText text = DecodeTextFile(read.bytes, kOpenLineLength);

    CurrentFileName = *chosen;
    Form = text.form;
    view_.setBlankPanelVisible(true);
    view_.clearMemo();
    std::size_t taken = 0;
    while (taken < text.lines.size() && view_.memoLineCount() < kMaxMemoLines)
        view_.addMemoText(text.lines[taken++]);
    // A freshly opened file is unchanged, whatever the question before it was answered.
    view_.setMemoModified(false);
    ShowFileNameInCaption();
    if (taken < text.lines.size())
        boxes_.information(kFileTooLarge);

    CopyMemoToTextBuffer(
        view_.memoLineCount(), [this](int i) { return MemoLine{view_.memoText(i), view_.memoLineContinues(i)}; },
        buffer_);
    view_.setMemoVisible(true);
    view_.focusMemoAtStart();
    view_.setMemoVisible(false);
}

bool TextDocument::LoadTextFile(const std::string& fileName)
{
    const FileRead read = ReadWholeFile(fileName);
    if (read.status != FileRead::Status::Ok) {
        boxes_.error("Could not access file \"" + boxName(fileName) + "\".");
        return false;
    }
    const DecodedText text = DecodeTextFile(read.bytes, kMaxBufferLineLength);
    Form = text.form;
    std::size_t taken = 0;
    while (taken < text.lines.size() && view_.memoLineCount() < kMaxMemoLines)
        view_.addMemoText(text.lines[taken++]);
    if (taken < text.lines.size())
        boxes_.information(kFileTooLarge);
    return true;
}

void TextDocument::Save1Click()
{
    save();
}

void TextDocument::SaveAs1Click()
{
    saveAs();
}

TextDocument::Saved TextDocument::save()
{
    if (NeedsName(CurrentFileName))
        return saveAs();
    return writeMemoTo(CurrentFileName) ? Saved::Yes : Saved::Failed;
}

TextDocument::Saved TextDocument::saveAs()
{
    platform::FileDialogRequest request{saveTitle(CurrentFileName), kFileFilter, CurrentFileName, {},
                                        kTextFilesEntry};
    const auto chosen = files_.saveFileName(request);
    if (!chosen)
        return Saved::Cancelled;
    CurrentFileName = *chosen;
    ShowFileNameInCaption();
    return writeMemoTo(CurrentFileName) ? Saved::Yes : Saved::Failed;
}

bool TextDocument::writeMemoTo(const std::string& path)
{
    FileForm form = Form;
    const QByteArray bytes = EncodeTextFile(view_.memoWholeText(), form);
    const QString failure = WriteFileAtomically(path, bytes);
    if (!failure.isEmpty()) {
        boxes_.error("Cannot create file \"" + boxName(path) + "\".\r\n" + platform::fromQString(failure));
        return false;
    }
    Form = form;
    view_.setMemoModified(false);
    return true;
}

void TextDocument::Exit1Click()
{
    if (!SaveTextIfWanted())
        return;
    QFile::remove(QString::fromLatin1(kScratchFileName));
    view_.closeMainWindow();
}

void TextDocument::Memo1Change()
{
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
    platform::FileDialogRequest request{saveTitle(OptionsFileName), kFileFilter, OptionsFileName, {},
                                        kOptionsFilesEntry};
    const auto chosen = files_.saveFileName(request);
    if (!chosen)
        return false;
    OptionsFileName = *chosen;
    return true;
}

void TextDocument::NameNewText()
{
    CurrentFileName = DirectoryPart(CurrentFileName) + std::string(kUntitled);
    Form = FileForm{};
}

void TextDocument::ShowFileNameInCaption()
{
    view_.setWindowCaption(PathToText(CurrentFileName));
}

}  // namespace tavo::documents
