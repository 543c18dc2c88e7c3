#include "ProgramFixture.h"
#include "conditions/BandConditionsForm.h"
#include "conditions/ConditionsSettings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

namespace tavo::mainwindow {
namespace {

// The program with a configuration folder of its own ($XDG_CONFIG_HOME), as the user's would be.
struct BandConditionsProgramTest : ProgramFixture {
    BandConditionsProgramTest() { qputenv("XDG_CONFIG_HOME", config.toLocal8Bit()); }
    ~BandConditionsProgramTest() override { qputenv("XDG_CONFIG_HOME", previousConfig); }

    QString settingsFile() const { return config + QStringLiteral("/zarelo/zarelo.conf"); }
    conditions::BandConditions saved() const
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        return conditions::LoadBandConditions(settings).conditions;
    }
    conditions::TBandConditionsForm& window() { return *program.bandConditions()->form(); }

    QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    QString config = dir.filePath(QStringLiteral("config"));
};

// The live output behind the shutdown switch, as the real program has it: records the band it is given (built
// at its own rate, as a live output builds it) and whether each tone-on sounded through one.
class BandRecordingTone : public test::RecordingTone {
public:
    using RecordingTone::RecordingTone;
    void setMixer(const platform::SignalMixerFactory& make) override { mixer = make ? make(48000.0) : nullptr; }
    void toneOn(double frequencyHz, double stamp) override
    {
        RecordingTone::toneOn(frequencyHz, stamp);
        (mixer ? withBand : clean) += 1;
    }
    std::unique_ptr<platform::SignalMixer> mixer;
    int withBand = 0;
    int clean = 0;
};

// A program of its own on that output, sharing the fixture's configuration folder.
struct BandProgram {
    explicit BandProgram(Program::Hooks hooks) : program{services, shutdown, dialogs, std::move(hooks)} {}
    test::FakeWorld world;
    BandRecordingTone tone{world.clock};
    Shutdown shutdown{world.clock, tone};
    platform::Services services{shutdown.clock(), world.pump, shutdown.tone(), world.boxes,
                                world.files,      world.help, world.shell,     world.printer};
    test::FakeDisplayDialogs dialogs;
    Program program;
};

TEST_F(BandConditionsProgramTest, TrainBandConditionsOpensTheWindowAndOkKeepsTheConditions)
{
    program.run({});
    for (const char* item : {"BandConditions1", "BandConditions2"}) {
        SCOPED_TRACE(item);
        ASSERT_TRUE(form().menus().handled(item));
        form().menus().item(item)->trigger();
        ASSERT_NE(program.bandConditions()->form(), nullptr);
        EXPECT_TRUE(window().isVisible());
        window().CancelBitBtn->click();
    }
    form().menus().item("BandConditions1")->trigger();
    window().findChild<QCheckBox*>(QStringLiteral("NoiseOn"))->click();
    window().findChild<QLineEdit*>(QStringLiteral("NoiseSnrEdit"))->setText(QStringLiteral("6"));
    window().OKBitBtn->click();
    EXPECT_TRUE(world.boxes.shown.empty());
    EXPECT_TRUE(saved().noise.on);
    EXPECT_EQ(saved().noise.snrDb, 6.0);
}

TEST_F(BandConditionsProgramTest, StartUpTakesTheSavedConditionsAndNamesADamagedValueOnce)
{
    conditions::BandConditions c;
    c.fading.on = true;
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        conditions::SaveBandConditions(settings, c);
    }
    {
        test::FakeWorld w;
        Shutdown sd{w.clock, w.tone};
        platform::Services s{sd.clock(), w.pump, sd.tone(), w.boxes, w.files, w.help, w.shell, w.printer};
        test::FakeDisplayDialogs d;
        Program p{s, sd, d, hooks()};
        p.run({});
        EXPECT_TRUE(w.boxes.shown.empty());
        EXPECT_TRUE(p.bandConditions()->conditions().fading.on);
    }
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("BandConditions/Noise/BandwidthHz"), QStringLiteral("3000"));
    }
    program.run({});
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_NE(world.boxes.shown[0].text.find("Noise/BandwidthHz is \"3000\", not a number from 100 to 2400 Hz"),
              std::string::npos)
        << world.boxes.shown[0].text;
    EXPECT_FALSE(program.bandConditions()->conditions().anyOn());
}

// The options file keeps its 136 lines, band conditions or not: they live in the user's configuration.
TEST_F(BandConditionsProgramTest, SaveOptionsLeavesTheConditionsOutOfTheOptionsFile)
{
    program.run({});
    form().menus().item("BandConditions1")->trigger();
    for (const char* name : {"NoiseOn", "FadingOn", "StaticOn", "InterferenceOn", "FistOn"})
        window().findChild<QCheckBox*>(QString::fromLatin1(name))->click();
    window().OKBitBtn->click();
    ASSERT_TRUE(saved().anyOn());

    const QString file = dir.filePath(QStringLiteral("tavow.def"));
    world.files.saveAnswers.push_back(file.toStdString());
    form().menus().item("SaveOptions1")->trigger();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_EQ(text.count("\r\n"), 136);
    EXPECT_TRUE(text.endsWith("\r\n"));
}

// Until a mixer adds the conditions, Preview sounds the call through the engine as the tone alone.
TEST_F(BandConditionsProgramTest, PreviewSoundsTheCallThroughTheEngine)
{
    program.run({});
    form().menus().item("BandConditions1")->trigger();
    world.tone.edges.clear();
    window().PreviewBitBtn->click();
    int marks = 0;
    for (const auto& e : world.tone.edges)
        marks += e.on ? 1 : 0;
    EXPECT_EQ(marks, 40) << "the elements of CQ CQ DE K7ZAR K";
    EXPECT_TRUE(world.boxes.shown.empty());
}

// The live output hears the band that is in force: the one kept at start-up, the one committed with OK (none
// once everything is off again), and the edited one while Preview sounds.
TEST_F(BandConditionsProgramTest, TheBandInForceReachesTheLiveOutputThroughTheShutdownSwitch)
{
    conditions::BandConditions kept;
    kept.noise.on = true;
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        conditions::SaveBandConditions(settings, kept);
    }
    {
        BandProgram started(hooks());
        started.program.run({});
        EXPECT_NE(started.tone.mixer, nullptr) << "kept in the configuration: in force from start-up";
    }
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        conditions::SaveBandConditions(settings, conditions::BandConditions{});
    }
    BandProgram p(hooks());
    p.program.run({});
    EXPECT_EQ(p.tone.mixer, nullptr);
    const auto window = [&p]() -> conditions::TBandConditionsForm& { return *p.program.bandConditions()->form(); };
    const auto noiseOn = [&window] { return window().findChild<QCheckBox*>(QStringLiteral("NoiseOn")); };

    p.program.mainForm()->menus().item("BandConditions1")->trigger();
    noiseOn()->click();
    window().PreviewBitBtn->click();
    EXPECT_GT(p.tone.withBand, 0);
    EXPECT_EQ(p.tone.clean, 0) << "Preview sounds through the edited band";
    EXPECT_EQ(p.tone.mixer, nullptr) << "and hands the committed one back";
    window().OKBitBtn->click();
    EXPECT_NE(p.tone.mixer, nullptr) << "committed with OK";

    p.program.mainForm()->menus().item("BandConditions1")->trigger();
    noiseOn()->click();
    window().OKBitBtn->click();
    EXPECT_EQ(p.tone.mixer, nullptr) << "everything off: the clean tone";
}

}  // namespace
}  // namespace tavo::mainwindow
