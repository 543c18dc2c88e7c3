#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tavo::mainwindow {

class BevelPanel;

// Help > About: the program's picture, name and version over the maker's lines, with an OK button. A new box
// is made for each showing.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    static constexpr int kClientWidth = 269;
    static constexpr int kClientHeight = 146;

    BevelPanel* Panel2 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* BitBtn1 = nullptr;

    void OKButtonClick();
};

}  // namespace tavo::mainwindow
