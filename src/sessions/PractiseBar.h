#pragma once

#include <QWidget>

#include <functional>

class QPushButton;
class QSpinBox;

namespace tavo::platform {
class HelpEngine;
}

namespace tavo::sessions {

// The row at the foot of the scoring windows: how many weak characters to practise, "Practise Weak
// Characters", a button of the window's own, Close and Help.
class PractiseBar : public QWidget {
    Q_OBJECT
public:
    PractiseBar(const QString& ownCaption, platform::HelpEngine& help, int helpTopic, QWidget* parent);

    // What Practise does with the count chosen; without it the button is disabled, with a hint saying why.
    void setPractise(std::function<void(int)> practise);
    void setOwn(std::function<void()> own) { own_ = std::move(own); }

    static constexpr int kDefaultCount = 6;

    QSpinBox* CountSpin = nullptr;
    QPushButton* PractiseBtn = nullptr;
    QPushButton* OwnBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

private:
    std::function<void(int)> practise_;
    std::function<void()> own_;
};

}  // namespace tavo::sessions
