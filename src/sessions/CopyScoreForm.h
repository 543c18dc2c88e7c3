#pragma once

#include "sessions/CopyScore.h"

#include <QWidget>

class QLabel;
class QTableWidget;
class QTextBrowser;

namespace tavo::platform {
class HelpEngine;
}

namespace tavo::sessions {

class PractiseBar;

// The result of scoring a copy: the accuracy, the totals, the copy aligned under the text sent with every
// difference marked, and a table of the characters sent, the weakest first. Created once, then shown again
// for each score.
class TCopyScoreForm : public QWidget {
    Q_OBJECT
public:
    TCopyScoreForm(platform::HelpEngine& help, QWidget* parent = nullptr);

    // `about` says which run was scored and how it ended.
    void showScore(const CopyScore& score, const QString& about);
    // The score is also said to a screen reader as the window shows it (Train > Screen Reader Speech).
    bool announceScore = false;

    static constexpr int kHelpTopic = 60;
    static constexpr const char* kCaption = "Copy Score";

    QLabel* AccuracyLabel = nullptr;
    QLabel* AboutLabel = nullptr;
    QLabel* TotalsLabel = nullptr;
    QTextBrowser* AlignmentView = nullptr;
    QTableWidget* CharacterTable = nullptr;
    PractiseBar* Buttons = nullptr;

    // The alignment as the view shows it (HTML).
    static QString AlignmentHtml(const std::vector<AlignedRow>& rows);

private:
    void fillTable(const CopyScore& score);
};

}  // namespace tavo::sessions
