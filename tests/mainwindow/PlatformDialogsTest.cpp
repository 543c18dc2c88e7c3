#include "platform/desktop/QtMessageBoxes.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tavo::platform {
namespace {

TEST(QtMessageBoxes, EveryKindOfLineBreakIsOneBreak)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"a\r\nb", "a\nb"},
        {"HEADING\n\r\r     usage", "HEADING\n\n     usage"},
        {"x\ry", "x\ny"},
        {"caf\xE9", "caf\xC3\xA9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtMessageBoxes::boxText(c.text), QString::fromUtf8(c.shown)) << c.text;
}

// Answers the modal boxes that come up, one step per box, until the script is done.
class BoxScript {
public:
    explicit BoxScript(std::vector<std::function<void(QMessageBox&)>> steps) : steps_(std::move(steps))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { step(); });
        timer_.start();
    }
    bool done() const { return next_ == steps_.size(); }

private:
    void step()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        if (done()) {  // an unexpected box: close it so the test cannot hang
            box->reject();
            return;
        }
        steps_[next_++](*box);
    }

    std::vector<std::function<void(QMessageBox&)>> steps_;
    std::size_t next_ = 0;
    QTimer timer_;
};

TEST(QtMessageBoxes, HelpOpensTheTopicAndTheBoxStaysForItsAnswer)
{
    test::FakeHelp help;
    QtMessageBoxes boxes(help);
    QString title;
    BoxScript script({
        [&](QMessageBox& b) {
            title = b.windowTitle();
            b.button(QMessageBox::Help)->click();
        },
        [&](QMessageBox& b) { b.button(QMessageBox::No)->click(); },
    });
    EXPECT_EQ(boxes.confirm("Save text?", 9), Answer::No);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(title, "Confirm");
    EXPECT_EQ(help.topics, std::vector<int>{9});
}

TEST(QtMessageBoxes, ErrorAndInformationHaveTheirTitlesAndAnOkButton)
{
    test::FakeHelp help;
    QtMessageBoxes boxes(help);
    std::vector<QString> titles;
    auto ok = [&](QMessageBox& b) {
        titles.push_back(b.windowTitle());
        EXPECT_EQ(b.button(QMessageBox::Help), nullptr);
        b.button(QMessageBox::Ok)->click();
    };
    BoxScript script({ok, ok});
    boxes.error("failed");
    boxes.information("note");
    EXPECT_EQ(titles, (std::vector<QString>{"Error", "Information"}));
}

// A box that comes up while the Keyboard Copy window (a window that stays on top) is shown is not hidden under
// it: it stays on top too. Without such a window it is an ordinary box.
TEST(QtMessageBoxes, ComeInFrontOfAWindowThatStaysOnTop)
{
    test::FakeHelp help;
    QtMessageBoxes boxes(help);
    QWidget onTop(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    std::vector<bool> above;
    auto ok = [&](QMessageBox& b) {
        above.push_back(b.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        b.button(QMessageBox::Ok)->click();
    };
    BoxScript script({ok, ok});
    onTop.show();
    boxes.information("over the copy window");
    onTop.hide();
    boxes.information("alone");
    EXPECT_TRUE(script.done());
    EXPECT_EQ(above, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace tavo::platform
