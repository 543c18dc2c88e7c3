#pragma once

#include <QDialog>

class QLabel;
class QTimer;

namespace tavo::mainwindow {

class BevelPanel;

// The splash shown at start-up when the command line is empty: the program's name and version on a framed
// panel. It closes after 8 s, or at once when clicked anywhere.
class TTitleForm : public QDialog {
    Q_OBJECT
public:
    explicit TTitleForm(QWidget* parent = nullptr);

    static constexpr int kClientWidth = 357;
    static constexpr int kClientHeight = 268;
    static constexpr int kShowMs = 8000;  // [ms]

    BevelPanel* Panel1 = nullptr;
    BevelPanel* Panel2 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label1 = nullptr;
    QTimer* HiTime1 = nullptr;  // the periodic timer that ends the showing

    void FormCreate();
    void HiTime1Timer();
    void ClickAnywhere();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

}  // namespace tavo::mainwindow
