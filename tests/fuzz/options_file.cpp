// The options file: any bytes, read as start-up and Load Options read them, into the start-up state.
// Checks: what was read, saved and read again into a fresh start-up state is read whole and saves the same
// bytes (nothing a file can say leaves the program in a state its own file cannot hold); every saved file has
// its 136 lines.
#include "FuzzInput.h"

#include "documents/OptionsCommands.h"
#include "documents/OptionsFile.h"
#include "records/CodeAttributes.h"
#include "records/RunState.h"
#include "records/SelectionBoxRules.h"

#include <sys/mman.h>
#include <unistd.h>

#include <string>

using namespace tavo;

namespace {

// The state the program starts in, and what the options file is read into.
struct State {
    State() { records::ResetCharacterSelection(selection); }

    documents::OptionsTargets targets() { return {timing, selection, run, windows, boxes, items}; }

    records::TimingState timing;
    records::CharacterSelection selection;
    records::RunState run;
    documents::WindowlessOptions windows;
    records::RecordSelectionBoxes boxes{selection};
    documents::WindowlessItems items;
};

// Reads `bytes` from a file, as the program reads one. False when the reading stopped at a damaged line.
bool readFrom(std::string_view bytes, State& state)
{
    const int fd = ::memfd_create("tavow.def", MFD_CLOEXEC);
    TAVO_FUZZ_CHECK(fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    std::string whyNotRead;
    bool missing = false;
    const auto damage =
        documents::ReadOptionsFile("/proc/self/fd/" + std::to_string(fd), state.targets(), whyNotRead, missing);
    ::close(fd);
    TAVO_FUZZ_CHECK(whyNotRead.empty());
    return !damage;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    State first;
    readFrom(fuzz::bytesOf(data, size), first);
    const QByteArray saved = documents::SaveOptionsFile(first.targets());
    TAVO_FUZZ_CHECK(saved.count("\r\n") == documents::kOptionsLines && saved.endsWith("\r\n"));

    State second;
    TAVO_FUZZ_CHECK(readFrom(std::string_view(saved.constData(), static_cast<std::size_t>(saved.size())), second));
    TAVO_FUZZ_CHECK(documents::SaveOptionsFile(second.targets()) == saved);
    return 0;
}
