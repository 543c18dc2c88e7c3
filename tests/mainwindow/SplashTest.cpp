/*
 * Checks the splash window's layout and texts, and each way it closes: its eight-second timer, a
 * click on any panel or label, and a click while it is shown modally.
 */
#include "mainwindow/BevelPanel.h"
#include "mainwindow/TitleForm.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace tavo::mainwindow {
namespace {

TEST(Splash, HasItsSizeAndTextsAndItsTimerRunsForEightSeconds)
{
    TTitleForm splash;
    EXPECT_EQ(splash.size(), QSize(357, 268));
    // Panel1 leaves one pixel on each side of the form: 357 − 2 = 355 and 268 − 2 = 266.
    EXPECT_EQ(splash.Panel1->geometry(), QRect(1, 1, 355, 266));
    EXPECT_EQ(splash.Panel2->geometry(), QRect(17, 17, 321, 231));
    EXPECT_EQ(splash.Label1->text(), "Version 3.13");
    EXPECT_EQ(splash.Label6->text() + ' ' + splash.Label7->text(), "Zarelo Morse Code Trainer");
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(splash.HiTime1->isActive());
    EXPECT_EQ(splash.HiTime1->interval(), 8000);
}

TEST(Splash, ClosesWhenItsTimerFires)
{
    TTitleForm splash;
    splash.show();
    // The timer as it fires after 8 s, without the wait.
    ASSERT_TRUE(QMetaObject::invokeMethod(splash.HiTime1, "timeout", Qt::DirectConnection));
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(splash.HiTime1->isActive());
}

TEST(Splash, ClosesAtOnceWhenClickedAnywhere)
{
    using Target = std::function<QWidget*(TTitleForm&)>;
    // The targets cover both panels and three labels, so a click is handled wherever it lands.
    const Target targets[] = {
        [](TTitleForm& s) { return s.Panel1; }, [](TTitleForm& s) { return s.Panel2; },
        [](TTitleForm& s) { return s.Label6; }, [](TTitleForm& s) { return s.Label7; },
        [](TTitleForm& s) { return s.Label1; },
    };
    for (const auto& target : targets) {
        // A new splash is made for each target because a clicked one is already closed.
        TTitleForm splash;
        splash.show();
        QWidget* w = target(splash);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_FALSE(splash.isVisible()) << w->metaObject()->className();
    }
}

TEST(Splash, ShownModallyItReturnsWhenClicked)
{
    TTitleForm splash;
    // With a zero delay, the click runs only once `exec` has started its event loop, so it arrives
    // inside the modal showing.
    QTimer::singleShot(0, &splash, [&] { QTest::mouseClick(splash.Label1, Qt::LeftButton); });
    splash.HiTime1->setInterval(2000);  // should the click miss, the timer still ends the showing
    int timerEnded = 0;
    // Counting timeouts shows whether the timer or the click ended `exec`.
    QObject::connect(splash.HiTime1, &QTimer::timeout, [&timerEnded] { ++timerEnded; });
    splash.exec();
    EXPECT_EQ(timerEnded, 0) << "the click, not the timer, ended the showing";
    EXPECT_FALSE(splash.isVisible());
}

}  // namespace
}  // namespace tavo::mainwindow
