#pragma once

#include <QDateTime>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavo::platform {
class HelpEngine;
class MessageBoxes;
}  // namespace tavo::platform

namespace tavo::sessions {

struct CopyScore;
class CopyHistory;
class TCopyHistoryForm;
class TCopyScoreForm;
class TKBForm;
class TextRun;

// Scores what the user typed in the Keyboard Copy window against what the latest text run sent, keeps the
// score in the copy history and shows it; shows the history; and turns the weakest characters into the next
// lesson in the Custom Selection dialog.
class CopyScoring {
public:
    // `now` is the time of day that the history records. The Copy Score and Copy History windows belong to the
    // Keyboard Copy window's parent (the main window).
    CopyScoring(TextRun& run, TKBForm& copyWindow, CopyHistory& history, platform::MessageBoxes& boxes,
                platform::HelpEngine& help, std::function<QDateTime()> now);
    ~CopyScoring();

    // After a text run: scores the copy when the Keyboard Copy window is open and holds something typed. A
    // scored copy of a run that has ended lets the main window show the text it kept from sight.
    void RunEnded();
    // "Score Copy" of the Keyboard Copy window: the copy as it stands, against the latest run (so far, during
    // one). Scoring the same run again replaces its entry in the history.
    void ScoreCopyClick();
    // "Copy History": the plots of the history.
    void CopyHistoryClick();
    // "Practise Weak Characters": proposes to the Custom Selection dialog the n characters most often missed
    // or copied wrong in the latest scored copies, as its only ticks; the dialog opens on them for the user to
    // confirm with OK, or to take back with Cancel, which returns the user's own ticks.
    void PractiseWeakCharactersClick(int n);

    // Proposes a set of custom characters (codes as CustomSet holds them) in the Custom Selection dialog
    // (TCustomSelectForm::ProposeBoxes). Until it is given, practising is not offered.
    using ProposeCustom = std::function<void(const std::vector<std::uint8_t>& codes)>;
    void setCustomSelection(ProposeCustom propose);
    // Whether the Copy Score window also says each score to a screen reader.
    void setAnnounceScores(bool on);

    // Told of every copy scored and kept in the history (a course lesson takes its result from it).
    void setScoredHook(std::function<void(const CopyScore&)> scored) { scored_ = std::move(scored); }

    // The windows, once shown.
    TCopyScoreForm* scoreWindow() const;
    TCopyHistoryForm* historyWindow() const;

private:
    void score();
    void report(const std::string& notice);
    TCopyScoreForm& scoreForm();
    TCopyHistoryForm& historyForm();

    TextRun& run_;
    TKBForm& copyWindow_;
    CopyHistory& history_;
    platform::MessageBoxes& boxes_;
    platform::HelpEngine& help_;
    std::function<QDateTime()> now_;
    ProposeCustom proposeCustom_;
    std::function<void(const CopyScore&)> scored_;
    QPointer<TCopyScoreForm> scoreForm_;
    bool announceScores_ = false;
    QPointer<TCopyHistoryForm> historyForm_;
    int recordedRun_ = 0;  // the run whose entry the history holds from this program, and its time
    QDateTime recordedTime_;
    bool historyRead_ = false;
    std::string lastNotice_;
};

}  // namespace tavo::sessions
