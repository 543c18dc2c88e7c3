#include "sessions/CopyScoring.h"

#include "platform/files/Cp1252.h"
#include "platform/desktop/MemoEdit.h"
#include "platform/desktop/MessageBoxes.h"
#include "sessions/CopyHistory.h"
#include "sessions/CopyHistoryForm.h"
#include "sessions/CopyScoreForm.h"
#include "sessions/KBForm.h"
#include "sessions/PractiseBar.h"
#include "sessions/TextRun.h"
#include "sessions/WeakCharacters.h"

namespace tavo::sessions {

namespace {

QString aboutRun(const SentText& sent, int characters)
{
    if (!sent.ended)
        return QObject::tr("Scored during the run: %1 characters sent so far.").arg(characters);
    if (sent.cancelled)
        return QObject::tr("The run was cancelled after %1 characters.").arg(characters);
    return QObject::tr("The run finished: %1 characters sent.").arg(characters);
}

}  // namespace

CopyScoring::CopyScoring(TextRun& run, TKBForm& copyWindow, CopyHistory& history, platform::MessageBoxes& boxes,
                         platform::HelpEngine& help, std::function<QDateTime()> now)
    : run_(run), copyWindow_(copyWindow), history_(history), boxes_(boxes), help_(help), now_(std::move(now))
{
}

CopyScoring::~CopyScoring()
{
    delete scoreForm_.data();
    delete historyForm_.data();
}

TCopyScoreForm* CopyScoring::scoreWindow() const { return scoreForm_.data(); }

TCopyHistoryForm* CopyScoring::historyWindow() const { return historyForm_.data(); }

void CopyScoring::setCustomSelection(ProposeCustom propose)
{
    proposeCustom_ = std::move(propose);
    PractiseBar* bars[] = {scoreForm_ ? scoreForm_->Buttons : nullptr, historyForm_ ? historyForm_->Buttons : nullptr};
    for (PractiseBar* bar : bars)
        if (bar != nullptr)
            bar->setPractise([this](int n) { PractiseWeakCharactersClick(n); });
}

void CopyScoring::setAnnounceScores(bool on)
{
    announceScores_ = on;
    if (scoreForm_)
        scoreForm_->announceScore = on;
}

TCopyScoreForm& CopyScoring::scoreForm()
{
    if (!scoreForm_) {
        scoreForm_ = new TCopyScoreForm(help_, copyWindow_.parentWidget());
        scoreForm_->announceScore = announceScores_;
        scoreForm_->Buttons->setOwn([this] { CopyHistoryClick(); });
        if (proposeCustom_)
            scoreForm_->Buttons->setPractise([this](int n) { PractiseWeakCharactersClick(n); });
    }
    return *scoreForm_;
}

TCopyHistoryForm& CopyScoring::historyForm()
{
    if (!historyForm_) {
        historyForm_ = new TCopyHistoryForm(help_, copyWindow_.parentWidget());
        historyForm_->Buttons->setOwn([this] { CopyHistoryClick(); });
        if (proposeCustom_)
            historyForm_->Buttons->setPractise([this](int n) { PractiseWeakCharactersClick(n); });
    }
    return *historyForm_;
}

void CopyScoring::RunEnded()
{
    const SentText& sent = run_.sentText();
    if (sent.run == 0 || !copyWindow_.isVisible() || SentSymbols(sent.codes).empty())
        return;
    score();
}

void CopyScoring::ScoreCopyClick()
{
    const SentText& sent = run_.sentText();
    if (sent.run == 0) {
        boxes_.information("No text has been sent yet. Check Options > Keyboard Copy, start Translate > Text and "
                           "type here what you hear; then the copy can be scored.");
        return;
    }
    if (SentSymbols(sent.codes).empty()) {
        boxes_.information("The latest run has not sounded a character: there is nothing to score the copy "
                           "against.");
        return;
    }
    score();
}

void CopyScoring::score()
{
    const SentText& sent = run_.sentText();
    // The copy as typed: toPlainText() would make a typed no-break space an ordinary one.
    const QString copy = copyWindow_.CpyWithKBMemo->wholeText();
    if (CopySymbols(copy).empty()) {
        boxes_.information("Nothing has been typed in the Keyboard Copy window: there is no copy to score. Type "
                           "there what you hear while the text sounds.");
        return;
    }
    const auto scored = ScoreCopy(sent.codes, copy);
    if (!scored) {
        boxes_.information("The copy is far longer or shorter than the text sent: it cannot be scored.");
        return;
    }
    if (sent.run != recordedRun_) {
        recordedRun_ = sent.run;
        recordedTime_ = now_();
    }
    const std::string notice = history_.record(HistoryEntryOf(*scored, recordedTime_));
    historyRead_ = true;
    if (sent.ended)
        run_.ShowTextForCopy();
    scoreForm().showScore(*scored, aboutRun(sent, scored->totals.sent));
    if (historyForm_ && historyForm_->isVisible())
        historyForm_->showHistory(history_.data());
    report(notice);
    if (scored_)
        scored_(*scored);
}

void CopyScoring::CopyHistoryClick()
{
    const std::string notice = history_.load();
    historyRead_ = true;
    historyForm().showHistory(history_.data());
    report(notice);
}

void CopyScoring::PractiseWeakCharactersClick(int n)
{
    if (!proposeCustom_)
        return;
    if (!historyRead_) {
        report(history_.load());
        historyRead_ = true;
    }
    const std::vector<Symbol> weakest = WeakestCharacters(RecentCounts(history_.entries()), n);
    if (weakest.empty()) {
        boxes_.information("No character of the Custom Selection dialog was missed or copied wrong in the latest "
                           "scored copies: there is nothing to practise.");
        return;
    }
    proposeCustom_(CustomCodes(weakest));
}

void CopyScoring::report(const std::string& notice)
{
    // A history that stays unwritable says so once, not after every run.
    if (notice.empty() || notice == lastNotice_)
        return;
    lastNotice_ = notice;
    boxes_.information(notice);
}

}  // namespace tavo::sessions
