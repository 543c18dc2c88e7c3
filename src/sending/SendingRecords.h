#pragma once

#include "sending/FistAnalysis.h"
#include "sessions/RecordsFile.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <string>

namespace tavo::sending {

// One prompt of the echo drill as the learner keyed it back.
struct EchoResult {
    QDateTime when;
    std::string kind;    // "character", "group" or "word"
    std::string prompt;  // Windows-1252
    std::string answer;  // the decoded answer, Windows-1252
    bool correct = false;
    double speedWpm = 0.0;  // the learner's measured speed
};

// The learner's sending results in "sending.json" beside the copy history: the echo drill's prompts
// ("echo": {time, kind, prompt, answer, correct, wpm}) and a summary of each Send Practice session's fist
// ("fist": {time, characters, wpm, dahDit, elementSpace, characterSpace, wordSpace, speedVariation}). Each list
// keeps its latest kMaxEntries. Kept through sessions::RecordsFile (lock, atomic replacement, a damaged file
// set aside).
class SendingRecords {
public:
    SendingRecords(QString path, std::function<QDateTime()> now);

    std::string load() { return file_.load(); }
    // A message for the user (Windows-1252), empty when the result was saved.
    std::string addEcho(const EchoResult& result);
    std::string addFist(const FistReport& report);
    const QJsonObject& root() const { return file_.root(); }

    static constexpr int kMaxEntries = 1000;
    static constexpr const char* kFileName = "sending.json";

private:
    sessions::RecordsFile file_;
    std::function<QDateTime()> now_;
};

}  // namespace tavo::sending
