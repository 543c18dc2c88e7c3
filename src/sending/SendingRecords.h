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
    double unitMs = 0.0;  // [ms] the learner's dit as measured
};

// The learner's sending results in "sending.json" beside the copy history: the echo drill's prompts
// ("echo": {time, kind, prompt, answer, correct, wpm, speed}) and a summary of each Send Practice session's fist
// ("fist": {time, characters, wpm, speed, dahDit, elementSpace, characterSpace, wordSpace, speedVariation}).
// The measured speed is kept both ways: "wpm" by the PARIS standard (as the file has always held it), "speed" in
// the program's own measure, as the windows show it. Each list keeps its latest kMaxEntries. Kept through
// sessions::RecordsFile (lock, atomic replacement, a damaged file set aside).
class SendingRecords {
public:
    SendingRecords(QString path, std::function<QDateTime()> now);

    std::string load() { return file_.load(); }
    // A message for the user (Windows-1252), empty when the result was saved.
    std::string addEcho(const EchoResult& result);
    std::string addFist(const FistReport& report);
    // The program closes: what could not be saved before is tried once more (RecordsFile::saveBeforeClosing).
    std::string saveBeforeClosing() { return file_.saveBeforeClosing(); }
    const QJsonObject& root() const { return file_.root(); }

    static constexpr int kMaxEntries = 1000;
    static constexpr const char* kFileName = "sending.json";

private:
    sessions::RecordsFile file_;
    std::function<QDateTime()> now_;
};

}  // namespace tavo::sending
