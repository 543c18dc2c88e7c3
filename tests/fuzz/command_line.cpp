// The start-up command line: any words (separated by NUL bytes), applied to fresh records, in a folder that
// holds a text file "lesson.txt".
// Checks: the command line ends the program, asks for help, or leaves the timing within the ranges the
// options allow, derived as the speeds say; an invalid line says which parameter was wrong.
#include "FuzzInput.h"

#include "documents/CommandLine.h"
#include "documents/DocumentView.h"
#include "documents/TextDocument.h"
#include "platform/desktop/FileDialogs.h"
#include "platform/desktop/MessageBoxes.h"
#include "records/CharacterSelection.h"
#include "records/CodeAttributes.h"
#include "records/TextBuffer.h"

#include <QStringList>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

using namespace tavo;

namespace {

// A memo held as a plain list of lines, so the checks can count what the command line wrote into
// it. The window, focus, caption and modified-flag calls do nothing, and it always reports itself
// unmodified.
class Memo : public documents::DocumentView {
public:
    int memoLineCount() const override { return static_cast<int>(lines.size()); }
    std::vector<records::MemoLine> memoLines() const override
    {
        std::vector<records::MemoLine> out;
        for (const QString& line : lines)
            out.push_back({line});
        return out;
    }
    void addMemoText(const QString& text) override { lines.append(text); }
    void clearMemo() override { lines.clear(); }
    QString memoWholeText() const override { return lines.join(u'\n'); }
    bool memoModified() const override { return false; }
    void setMemoModified(bool) override {}
    void setMemoVisible(bool) override {}
    void setBlankPanelVisible(bool) override {}
    void focusMemoAtStart() override {}
    void setWindowCaption(const QString&) override {}
    void closeMainWindow() override {}
    QStringList lines;
};

// Counts errors instead of showing them, and answers every confirmation with Cancel.
class Boxes : public platform::MessageBoxes {
public:
    void error(const std::string&, int) override { ++errors; }
    void information(const std::string&, int) override {}
    platform::Answer confirm(const std::string&, int) override { return platform::Answer::Cancel; }
    void beep() override {}
    int errors = 0;
};

// Every open or save dialog returns no file name.
class NoDialogs : public platform::FileDialogs {
public:
    std::optional<std::string> openFileName(const platform::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> saveFileName(const platform::FileDialogRequest&) override { return std::nullopt; }
};

}  // namespace

// Runs once before any input. It moves the process into a new temporary folder and writes
// lesson.txt there, so that words naming that file can find it. If the folder cannot be made or
// entered, the run aborts.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // mkdtemp replaces the trailing XXXXXX in this array in place, which is why it is a writable
    // array and not a literal pointer.
    char folder[] = "/tmp/tavo-fuzz-XXXXXX";
    if (::mkdtemp(folder) == nullptr || ::chdir(folder) != 0)
        std::abort();
    std::ofstream("lesson.txt", std::ios::binary) << "PARIS\r\nE T\r\n";
    return 0;
}

// Each input builds its own records, views and command line, so nothing one input sets can reach
// the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const documents::Parameters words = fuzz::wordsOf(fuzz::bytesOf(data, size));
    records::TimingState timing;
    records::CharacterSelection selection;
    records::TextBuffer buffer;
    Memo memo;
    Boxes boxes;
    NoDialogs dialogs;
    documents::TextDocument document(memo, buffer, boxes, dialogs);
    documents::CommandLine commandLine(timing, selection, document, boxes);

    // An EndProgram outcome must name the invalid parameter and leave AutoTranslate off; every
    // other outcome goes on to the timing checks.
    const auto outcome = commandLine.ApplyCommandLine(words);
    if (outcome == documents::CommandLine::Outcome::EndProgram) {
        TAVO_FUZZ_CHECK(!commandLine.Invalid.empty());
        TAVO_FUZZ_CHECK(!commandLine.AutoTranslate);
        return 0;
    }
    const records::CodeAttributes& a = timing.Live;
    // Whatever the words asked for, both the code speed and the tone frequency must lie within
    // their allowed ranges.
    TAVO_FUZZ_CHECK(a.CodeSpeed >= 3 && a.CodeSpeed <= 50);
    TAVO_FUZZ_CHECK(a.FreqOfTone >= 100 && a.FreqOfTone <= 1000);
    // The live timing is recomputed from its own two speeds into a copy. If any field differs, the
    // command line left timing that the speeds do not give.
    records::CodeAttributes derived = a;
    bool edited = false;
    records::Update_Code_Attributes(a.CodeSpeed, a.CharSpeed, derived, edited);
    TAVO_FUZZ_CHECK(derived == a);
    // The memo holds at most 300 lines, and it holds text only when AutoTranslate is on.
    TAVO_FUZZ_CHECK(memo.lines.size() <= 300);
    TAVO_FUZZ_CHECK(commandLine.AutoTranslate || memo.lines.isEmpty());
    return 0;
}
