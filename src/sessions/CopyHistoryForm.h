#pragma once

#include "sessions/CopyHistory.h"

#include <QWidget>

#include <vector>

class QBarCategoryAxis;
class QBarSet;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace tavo::platform {
class HelpEngine;
}

namespace tavo::sessions {

class PractiseBar;

// The copy history as two plots: the accuracy of every scored copy kept in full in turn, and the error rates of
// the weakest characters of the latest ones; older copies, kept as monthly totals, are counted in the summary
// line. Created once, then shown again.
class TCopyHistoryForm : public QWidget {
    Q_OBJECT
public:
    TCopyHistoryForm(platform::HelpEngine& help, QWidget* parent = nullptr);

    void showHistory(const HistoryData& history);

    static constexpr int kHelpTopic = 61;
    static constexpr int kWeakestShown = 10;
    static constexpr const char* kCaption = "Copy History";

    QLabel* SummaryLabel = nullptr;
    QChartView* AccuracyChart = nullptr;
    QChartView* WeakChart = nullptr;
    QLineSeries* AccuracySeries = nullptr;
    QScatterSeries* AccuracyPoints = nullptr;
    QBarSet* ErrorRates = nullptr;
    QBarCategoryAxis* WeakCharacters = nullptr;
    PractiseBar* Buttons = nullptr;

private:
    void plotAccuracy(const std::vector<HistoryEntry>& entries, bool older);
    void plotWeakest(const std::vector<HistoryEntry>& entries);

    QChart* accuracyChart_ = nullptr;
    QValueAxis* sessionAxis_ = nullptr;
    QValueAxis* accuracyAxis_ = nullptr;
    QValueAxis* rateAxis_ = nullptr;
};

}  // namespace tavo::sessions
