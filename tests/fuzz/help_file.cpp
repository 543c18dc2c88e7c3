// The help file: any bytes, read as the help window reads it, every topic turned into what it shows.
// Checks: a title is one line; reading is the same every time.
#include "FuzzInput.h"

#include "platform/desktop/QtHelpEngine.h"

using namespace tavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString content = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const platform::HelpFile file = platform::HelpFile::parse(content);
    for (const auto& [number, topic] : file.topics()) {
        TAVO_FUZZ_CHECK(!topic.title.contains(u'\n'));
        TAVO_FUZZ_CHECK(!file.topicHtml(number).isEmpty());
        TAVO_FUZZ_CHECK(file.topic(number) == &topic);
    }
    const platform::HelpFile again = platform::HelpFile::parse(content);
    TAVO_FUZZ_CHECK(again.topics().size() == file.topics().size());
    return 0;
}
