#include "ProgramFixture.h"
#include "course/SpeedDrillForm.h"

#include <QComboBox>
#include <QPushButton>

#include <cstdlib>

namespace tavo::mainwindow {
namespace {

// A signal's handlers (QObject::receivers is protected; a pointer to it taken through a class that makes it public
// reads it from any object).
struct SignalPeek : QObject {
    using QObject::receivers;
};
int handlersOf(const QObject* object, const char* signal) { return (object->*(&SignalPeek::receivers))(signal); }

// The program with the user's configuration in the fixture's folder, so that no test reads the real one.
struct SpeedDrillMenuTest : ProgramFixture {
    SpeedDrillMenuTest()
    {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadConfig = old != nullptr;
        oldConfig = hadConfig ? old : "";
        setenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))).constData(), 1);
        program.run({});
    }
    ~SpeedDrillMenuTest() override
    {
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    bool hadConfig = false;
    std::string oldConfig;
};

TEST_F(SpeedDrillMenuTest, TrainSpeedDrillAndItsPopupTwinOpenTheOneWindowWhoseButtonsAllWork)
{
    EXPECT_EQ(program.speedDrillWindow(), nullptr) << "made when first opened";
    form().menus().item("SpeedDrill1")->trigger();
    course::TSpeedDrillForm* window = program.speedDrillWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Speed Drill");
    EXPECT_TRUE(world.boxes.shown.empty());
    for (const QPushButton* b : window->findChildren<QPushButton*>())
        EXPECT_GT(handlersOf(b, SIGNAL(clicked(bool))), 0) << b->text().toStdString();

    window->close();
    EXPECT_FALSE(window->isVisible());
    form().menus().twin("SpeedDrill1")->trigger();
    EXPECT_EQ(program.speedDrillWindow(), window);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SpeedDrillMenuTest, TheDrillSoundsWhateverTheRunsCancelFlagSaysAndStopsWhenTheProgramCloses)
{
    form().menus().item("SpeedDrill1")->trigger();
    course::TSpeedDrillForm& window = *program.speedDrillWindow();
    program.records().run.Cancelled = true;  // as Cancel and the Edit menu leave it while the program is idle
    window.ListBox->setCurrentIndex(window.ListBox->findText(QStringLiteral("Callsigns")));
    const records::CodeAttributes user = program.records().timing.Live;
    window.StartClick();
    EXPECT_TRUE(window.run().running());
    EXPECT_TRUE(soundedAfter(-1.0)) << "the first callsign sounded";
    EXPECT_EQ(program.records().timing.Live, user);

    form().close();
    EXPECT_FALSE(window.run().running()) << "no item comes after the program has closed";
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace tavo::mainwindow
