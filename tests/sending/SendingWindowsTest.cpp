// The sending results kept through a failed save and through the program's closing, and the sending windows'
// size and place: as their content needs on a screen with room, as the user left them, always within the screen.
#include "engine/CodeEngine.h"
#include "records/CharacterSelection.h"
#include "records/RunState.h"
#include "sending/EchoDrillForm.h"
#include "sending/SendPracticeForm.h"
#include "sending/SendingRecords.h"
#include "sending/SendingRig.h"
#include "sending/SendingWindows.h"
#include "support/LayoutChecks.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace tavo::sending {
namespace {

const QDateTime kNow(QDate(2026, 12, 13), QTime(16, 0));

EchoResult Echo(const char* prompt) { return {kNow, "character", prompt, prompt, true, 60.0}; }

QStringList Prompts(const QString& path)
{
    SendingRecords read(path, [] { return kNow; });
    EXPECT_EQ(read.load(), "");
    QStringList prompts;
    for (const auto& entry : read.root().value("echo").toArray())
        prompts << entry.toObject().value("prompt").toString();
    return prompts;
}

// A save that fails keeps its result and saves it with the next: the very result that failed, not whatever the
// next one is.
TEST(SendingRecordsTest, AResultThatCouldNotBeSavedIsSavedAsItWasWithTheNext)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sending.json");
    SendingRecords records(path, [] { return kNow; });
    ASSERT_EQ(records.load(), "");
    ASSERT_EQ(records.addEcho(Echo("K")), "");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));  // refused even for the superuser
    EXPECT_NE(records.addEcho(Echo("M")).find("saved with the next one"), std::string::npos);
    FistReport fist;
    fist.characters = 7;
    EXPECT_NE(records.addFist(fist).find("saved with the next one"), std::string::npos);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_EQ(records.addEcho(Echo("U")), "");
    EXPECT_EQ(Prompts(path), (QStringList{"K", "M", "U"}));
    SendingRecords read(path, [] { return kNow; });
    ASSERT_EQ(read.load(), "");
    const QJsonArray fists = read.root().value("fist").toArray();
    ASSERT_EQ(fists.size(), 1);
    EXPECT_EQ(fists[0].toObject().value("characters").toInt(), 7);
}

// At the program's close what waits is tried once more; when it still cannot be saved the user is told it is
// lost, not promised a next change.
TEST(SendingRecordsTest, WhatWaitsIsTriedAgainBeforeClosingAndToldWhenLost)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sending.json");
    SendingRecords records(path, [] { return kNow; });
    ASSERT_EQ(records.load(), "");
    EXPECT_EQ(records.saveBeforeClosing(), "") << "nothing waits";
    ASSERT_EQ(records.addEcho(Echo("K")), "");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    EXPECT_NE(records.addEcho(Echo("M")).find("saved with the next one"), std::string::npos);
    const std::string lost = records.saveBeforeClosing();
    EXPECT_NE(lost.find("is lost: the program is closing."), std::string::npos) << lost;
    EXPECT_EQ(lost.find("next one"), std::string::npos) << lost;
    EXPECT_EQ(records.root().value("echo").toArray().size(), 2) << "the result once, as before the retry";
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(records.saveBeforeClosing(), "");
    EXPECT_EQ(Prompts(path), (QStringList{"K", "M"}));
}

// Both sending windows as the program makes them, on virtual time.
struct SendingWindowsWorld {
    test::SendingWorld w;
    records::RunState run;
    records::CharacterSelection selection;
    engine::CodeEngine engine{w.clock, w.pump, w.tone, w.live};
    engine::CharacterSender sender{engine, run, selection};
    std::unique_ptr<SendingWindows> windows = make();

    std::unique_ptr<SendingWindows> make()
    {
        return std::make_unique<SendingWindows>(w.services, w.live, engine, sender, run,
                                                EchoSources{[] { return std::string("KMUR"); }, {}}, w.openSettings,
                                                nullptr);
    }
    // Keys `text` with the straight key on Send Practice's pad from now on and runs until well after it.
    void key(const std::string& text)
    {
        TSendPracticeForm& form = *windows->sendPractice();
        std::vector<test::Press> presses;
        const double end = test::StraightKeying(text, 60.0, w.clock.now() * 1000.0 + 500.0, presses);
        for (const test::Press& p : presses)
            w.pump.atMs(p.ms, [&form, p] {
                test::SendKey(*form.PadLabel, p.closed ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift,
                              test::kShiftL);
            });
        w.pump.waitUntil((end + 3000.0) / 1000.0);
    }
};

// Closing the program with Send Practice open: the session's fist summary is kept as the window's Close keeps
// it, and a summary whose save failed earlier is saved then, as no next change will bring it.
TEST(SendingWindowsTest, ClosingTheProgramKeepsTheOpenSessionAndWhatCouldNotBeSaved)
{
    const QString path = sessions::RecordsPath(QString::fromLatin1(SendingRecords::kFileName));
    ASSERT_FALSE(path.isEmpty());
    QFile::remove(path);
    SendingWindowsWorld world;
    world.windows->SendPractice1Click();
    TSendPracticeForm& form = *world.windows->sendPractice();
    form.Settings->ModeBox->setCurrentIndex(0);  // straight key
    world.key("PARIS PARIS");
    form.ClearClick();
    ASSERT_TRUE(QFileInfo::exists(path));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    world.key("TEST TEST TEST");
    form.ClearClick();
    ASSERT_EQ(world.w.boxes.shown.size(), 1u);
    EXPECT_NE(world.w.boxes.shown[0].text.find("saved with the next one"), std::string::npos);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    world.key("CQ CQ DE K");
    world.windows.reset();  // the program closes with the window open, in mid-session

    EXPECT_EQ(world.w.boxes.shown.size(), 1u) << "everything was saved: nothing more to say";
    SendingRecords read(path, [] { return kNow; });
    ASSERT_EQ(read.load(), "");
    std::vector<int> characters;
    for (const auto& fist : read.root().value("fist").toArray())
        characters.push_back(fist.toObject().value("characters").toInt());
    EXPECT_EQ(characters, (std::vector<int>{10, 12, 7}));
}

// The same, the save failing at the close too: the user is told what is lost, once.
TEST(SendingWindowsTest, ClosingTheProgramSaysWhatCouldNotBeSaved)
{
    const QString path = sessions::RecordsPath(QString::fromLatin1(SendingRecords::kFileName));
    QFile::remove(path);
    SendingWindowsWorld world;
    world.windows->SendPractice1Click();
    TSendPracticeForm& form = *world.windows->sendPractice();
    form.Settings->ModeBox->setCurrentIndex(0);
    world.key("PARIS PARIS");
    form.ClearClick();
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    world.key("CQ CQ DE K");
    world.windows.reset();
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_EQ(world.w.boxes.shown.size(), 1u);
    EXPECT_EQ(world.w.boxes.shown[0].kind, "error");
    EXPECT_NE(world.w.boxes.shown[0].text.find("is lost: the program is closing."), std::string::npos)
        << world.w.boxes.shown[0].text;
}

// On a screen with room (1600 x 1000) both windows open whole: at the size their content needs, with no scroll
// bar, every text shown. (Run in a child of this program on a screen of that size.)
TEST(SendingWindowsPlace, OnAScreenWithRoomTheWindowsOpenAtTheSizeTheirContentNeeds)
{
    const QSize screen(1600, 1000);
    if (!qEnvironmentVariableIsSet("TAVO_TEST_SCREEN")) {
        test::RunOnScreen(screen, QStringLiteral("SendingWindowsPlace.OnAScreenWithRoom*"));
        return;
    }
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), screen);
    for (const char* name : {"Send Practice", "Echo Drill"}) {
        SCOPED_TRACE(name);
        SendingWindowsWorld world;
        QWidget* window = nullptr;
        if (std::string(name) == "Send Practice") {
            world.windows->SendPractice1Click();
            window = world.windows->sendPractice();
        } else {
            world.windows->EchoDrill1Click();
            window = world.windows->echoDrill();
        }
        QApplication::processEvents();
        const auto* scroller = window->findChild<QScrollArea*>(QStringLiteral("ContentScroller"));
        ASSERT_NE(scroller, nullptr);
        EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible())
            << window->width() << " x " << window->height() << " for content of "
            << scroller->widget()->sizeHint().width() << " x " << scroller->widget()->sizeHint().height();
        EXPECT_FALSE(scroller->verticalScrollBar()->isVisible())
            << window->width() << " x " << window->height() << " for content of "
            << scroller->widget()->sizeHint().width() << " x " << scroller->widget()->sizeHint().height();
        EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(window->frameGeometry()));
        EXPECT_EQ(test::ClippedText(*window), std::vector<std::string>{});
    }
}

// A window opens where the user left it and at the size the user gave it, and a place kept from a larger
// screen (or damaged) is brought within this one (800 x 600 here).
TEST(SendingWindowsPlace, AWindowOpensWhereTheUserLeftItWithinTheScreen)
{
    for (const char* name : {"SendPractice", "EchoDrill"}) {
        SCOPED_TRACE(name);
        SendingWindowsWorld world;
        const auto open = [&world, name]() -> QWidget& {
            if (std::string(name) == "SendPractice") {
                world.windows->SendPractice1Click();
                return *world.windows->sendPractice();
            }
            world.windows->EchoDrill1Click();
            return *world.windows->echoDrill();
        };
        QWidget& first = open();
        first.resize(520, 380);
        first.move(40, 30);
        first.close();
        world.windows = world.make();
        QWidget& second = open();
        EXPECT_EQ(second.size(), QSize(520, 380));
        EXPECT_EQ(second.pos(), QPoint(40, 30));
        world.windows = world.make();  // left open at the program's close: kept as well
        QWidget& third = open();
        third.move(60, 50);
        world.windows = world.make();
        EXPECT_EQ(open().pos(), QPoint(60, 50));

        world.windows.reset();  // the program closes, keeping the place; then the place is changed outside it
        {
            auto settings = world.w.openSettings();
            settings->beginGroup(QStringLiteral("SendingWindows"));
            settings->setValue(QString::fromLatin1(name) + "/Size", QSize(3000, 2000));
            settings->setValue(QString::fromLatin1(name) + "/Position", QPoint(-2500, 4000));
            settings->endGroup();
        }
        world.windows = world.make();
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(free.contains(open().frameGeometry())) << name;
        world.windows.reset();
        {
            auto settings = world.w.openSettings();
            settings->beginGroup(QStringLiteral("SendingWindows"));
            settings->setValue(QString::fromLatin1(name) + "/Size", QStringLiteral("large"));
            settings->setValue(QString::fromLatin1(name) + "/Position", QStringLiteral("there"));
            settings->endGroup();
        }
        world.windows = world.make();
        QWidget& damaged = open();
        EXPECT_TRUE(free.contains(damaged.frameGeometry())) << name;
        EXPECT_GT(damaged.width(), 520) << "opened as if nothing was kept";
    }
}

}  // namespace
}  // namespace tavo::sending
