/*
 * Drives the Band Conditions window through BandConditionsCommand as a user would and checks what
 * it commits, applies, saves and previews. The fixture replaces the command's hooks: previews and
 * applied conditions are recorded, and each settings request gets an INI file inside a temporary
 * directory. FakeWorld captures message boxes and help topics. Tests open the window with the menu
 * handler, then type into fields, click buttons and choose list entries. They check start-up
 * loading, OK/Apply/Cancel, refusals of bad entries, preview re-entry, fist profiles, damaged or
 * unwritable settings, help and layout.
 */
#include "conditions/BandConditionsForm.h"

#include "conditions/ConditionsSettings.h"
#include "support/FakeServices.h"
#include "support/FontSets.h"
#include "support/LayoutChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavo::conditions {
namespace {

// The record as text, field by field, so that two records compare whole and a difference names its field.
std::vector<std::string> Values(const BandConditions& c)
{
    // Each string carries its field's name, so a failed EXPECT_EQ between two lists points
    // straight at the differing field.
    std::vector<std::string> out{
        "noise " + std::to_string(c.noise.on),    "fading " + std::to_string(c.fading.on),
        "static " + std::to_string(c.statics.on), "interference " + std::to_string(c.interference.on),
        "fist " + std::to_string(c.fist.on),      "profile " + std::to_string(static_cast<int>(c.fist.profile))};
    // Every numeric setting is read through its own getter and formatted with ValueText, so this
    // list grows with NumberSettings without changes here.
    for (const NumberSetting& s : NumberSettings())
        out.push_back(std::string(s.name) + " " + ValueText(s.get(c)));
    // Every station's text is listed, including stations beyond the chosen count, because those
    // are kept too.
    for (const InterferingStation& s : c.interference.station)
        out.push_back("text " + std::to_string(static_cast<int>(s.text)));
    return out;
}

struct FormFixture : ::testing::Test {
    FormFixture()
    {
        // Besides recording what is previewed, the hook checks whether Preview is disabled while
        // it sounds. It can also click Preview again from inside the preview, to show that a
        // nested click starts no second preview.
        hooks.preview = [this](const BandConditions& c) {
            previewed.push_back(c);
            previewEnabledWhileSounding = form().PreviewBitBtn->isEnabled();
            if (clickPreviewWhileSounding)
                form().PreviewBitBtn->click();
        };
        hooks.apply = [this](const BandConditions& c) { applied.push_back(c); };
        // Each call opens the temporary file afresh, so saved() and save() read and write the same
        // file the command uses.
        hooks.settings = [this] { return std::make_unique<QSettings>(settingsFile, QSettings::IniFormat); };
        // The command is built last because it takes the hooks. Tests that change a hook emplace
        // the command again so the new hook is in force.
        command.emplace(world.boxes, world.help, hooks, nullptr);
    }

    // The first click creates the form and later clicks reuse it, so form() is only valid after
    // open().
    TBandConditionsForm& open()
    {
        command->BandConditions1Click();
        return *command->form();
    }
    TBandConditionsForm& form() const { return *command->form(); }
    QLineEdit* edit(const char* name) const
    {
        // Number fields are found by objectName, which is the setting's name followed by "Edit".
        auto* e = form().findChild<QLineEdit*>(QString::fromLatin1(name) + "Edit");
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    template <typename Widget>
    Widget* control(const char* name) const
    {
        auto* w = form().findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Replaces the field's text as the user would: select everything and type over it.
    void type(const char* name, const char* text) const
    {
        QLineEdit* e = edit(name);
        e->setFocus();
        e->selectAll();
        // Backspace over the full selection empties the field first, so typing an empty string
        // leaves the field empty; the empty-entry refusal relies on this.
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, QString::fromLatin1(text));
    }
    void choose(const char* list, int index) const
    {
        auto* box = control<QComboBox>(list);
        box->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which is the signal for a user's choice,
        // so it is emitted by hand to trigger the form's reaction.
        Q_EMIT box->activated(index);  // as a choice of the user's
    }
    BandConditions saved() const
    {
        QSettings settings(settingsFile, QSettings::IniFormat);
        return LoadBandConditions(settings).conditions;
    }
    void save(const BandConditions& c) const
    {
        QSettings settings(settingsFile, QSettings::IniFormat);
        SaveBandConditions(settings, c);
    }

    QTemporaryDir dir;
    // The file sits in a subfolder, so a test can make that subfolder's name a plain file and
    // block every write.
    QString settingsFile = dir.filePath(QStringLiteral("zarelo/zarelo.conf"));
    test::FakeWorld world;
    BandConditionsHooks hooks;
    std::vector<BandConditions> previewed;
    std::vector<BandConditions> applied;
    bool previewEnabledWhileSounding = true;
    bool clickPreviewWhileSounding = false;
    // Held in an optional so that tests can rebuild the command with changed hooks.
    std::optional<BandConditionsCommand> command;
};

// Some of everything changed from the defaults.
BandConditions Edited()
{
    BandConditions c;
    c.noise = {true, -3.5, 250.0};
    c.statics = {true, 45.0, 6.0};
    c.interference.on = true;
    c.interference.stations = 2;
    c.interference.station[1] = {-120.0, -20.0, 30, InterferingStation::Text::Words};
    // The checks after OK show that straight key uses 15 and 3 for the first two timing values,
    // matching the profile's fill-in.
    c.fist = {true, FistSettings::Profile::StraightKey, 15.0, 3.0, 25.0};
    return c;
}

TEST_F(FormFixture, OpensWithTheSavedConditions)
{
    save(Edited());
    // Loading at start-up applies the saved conditions once and raises no message when they are
    // valid.
    command->Load();
    EXPECT_TRUE(world.boxes.shown.empty());
    ASSERT_EQ(applied.size(), 1u) << "start-up hands the saved conditions to live sounding";
    EXPECT_EQ(Values(applied[0]), Values(Edited()));

    // No form exists until the window is first opened.
    EXPECT_EQ(command->form(), nullptr);
    TBandConditionsForm& f = open();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), "Band Conditions");
    EXPECT_EQ(edit("NoiseSnr")->text(), "-3.5");
    EXPECT_EQ(edit("NoiseBandwidth")->text(), "250");
    // Fading was not edited, so its field shows the default rate.
    EXPECT_EQ(edit("FadingRate")->text(), "0.2");
    EXPECT_EQ(edit("Station2Offset")->text(), "-120");
    EXPECT_EQ(edit("Station2Speed")->text(), "30");
    EXPECT_TRUE(control<QCheckBox>("NoiseOn")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("FadingOn")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("FistOn")->isChecked());
    EXPECT_EQ(control<QComboBox>("FistProfile")->currentText(), "Straight key");
    EXPECT_EQ(control<QComboBox>("Station2Text")->currentText(), "Words");
    EXPECT_EQ(control<QComboBox>("Station1Text")->currentText(), "CQ calls");
    // Two stations chosen: the third is kept but greyed; it comes back when the number grows.
    EXPECT_TRUE(edit("Station2Level")->isEnabled());
    EXPECT_FALSE(edit("Station3Level")->isEnabled());
    EXPECT_FALSE(control<QComboBox>("Station3Text")->isEnabled());
    // Raising the station count enables station 3's fields at once, before anything is committed.
    type("InterferenceStations", "3");
    EXPECT_TRUE(edit("Station3Level")->isEnabled());

    open();
    EXPECT_EQ(command->form(), &f) << "created once and kept";
    // Reopening refills the fields from the committed conditions and drops uncommitted text.
    EXPECT_EQ(edit("InterferenceStations")->text(), "2") << "opening again drops what was typed";
}

TEST_F(FormFixture, OkCommitsAppliesAndSaves)
{
    open();
    // A leading plus sign is accepted and stored as 12.5.
    type("NoiseSnr", "+12.5");
    control<QCheckBox>("NoiseOn")->click();
    control<QCheckBox>("FadingOn")->click();
    type("FadingRate", "1.5");
    type("FadingDepth", "30");
    type("Station1Offset", "-800");
    // Index 1 of a station's text list is Callsigns, as the expected record below shows.
    choose("Station1Text", 1);
    form().OKBitBtn->click();

    EXPECT_TRUE(world.boxes.shown.empty());
    EXPECT_FALSE(form().isVisible());
    BandConditions expected;
    expected.noise.on = true;
    expected.noise.snrDb = 12.5;
    expected.fading = {true, 1.5, 30.0};
    expected.interference.station[0].offsetHz = -800;
    expected.interference.station[0].text = InterferingStation::Text::Callsigns;
    EXPECT_EQ(Values(command->conditions()), Values(expected));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(Values(applied[0]), Values(expected)) << "live sounding takes them at once";
    EXPECT_EQ(Values(saved()), Values(expected)) << "and the configuration keeps them";
    EXPECT_TRUE(previewed.empty());
}

TEST_F(FormFixture, ApplyCommitsAndKeepsTheWindowOpenAndCancelKeepsWhatWasCommitted)
{
    open();
    type("StaticRate", "120");
    control<QCheckBox>("StaticOn")->click();
    form().ApplyBitBtn->click();
    EXPECT_TRUE(form().isVisible());
    ASSERT_EQ(applied.size(), 1u);
    // Apply saves the settings as well as applying them.
    EXPECT_EQ(saved().statics.crashesPerMinute, 120.0);

    // Edits after Apply, then Cancel: nothing of them counts.
    type("StaticRate", "300");
    control<QCheckBox>("NoiseOn")->click();
    form().CancelBitBtn->click();
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(applied.size(), 1u);
    EXPECT_EQ(command->conditions().statics.crashesPerMinute, 120.0);
    EXPECT_FALSE(command->conditions().noise.on);
    // After Cancel the file still holds exactly what was last committed.
    EXPECT_EQ(Values(saved()), Values(command->conditions()));

    // Escape is Cancel as well; the window opens again with what was committed.
    open();
    type("StaticRate", "7");
    QTest::keyClick(&form(), Qt::Key_Escape);
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(command->conditions().statics.crashesPerMinute, 120.0);
    open();
    EXPECT_EQ(edit("StaticRate")->text(), "120");
    EXPECT_FALSE(control<QCheckBox>("NoiseOn")->isChecked());
}

// Every field refuses a value outside its range, or no number, naming itself and its range; nothing is committed,
// applied, saved or previewed, and the cursor waits in the field.
TEST_F(FormFixture, AnEntryOutOfRangeIsRefusedWithAMessageNamingTheFieldAndItsRange)
{
    open();
    // With three stations chosen, every station field is enabled and can be checked.
    type("InterferenceStations", "3");  // every station's fields can be edited
    for (const NumberSetting& s : NumberSettings()) {
        for (const std::string& wrong :
             {ValueText(s.maximum + 1), ValueText(s.minimum - 0.01), std::string("abc"), std::string()}) {
            SCOPED_TRACE(std::string(s.name) + " \"" + wrong + "\"");
            // The form must be the active window for focus checks to mean anything.
            QApplication::setActiveWindow(&form());
            const QString before = edit(s.name)->text();
            type(s.name, wrong.c_str());
            for (QPushButton* button : {form().OKBitBtn, form().ApplyBitBtn, form().PreviewBitBtn}) {
                world.boxes.shown.clear();
                button->click();
                ASSERT_EQ(world.boxes.shown.size(), 1u);
                EXPECT_EQ(world.boxes.shown[0].kind, "error");
                EXPECT_EQ(world.boxes.shown[0].text, std::string(s.caption) + " must be " +
                                                         (s.whole ? "a whole number" : "a number") + " from " +
                                                         RangeText(s) + ".");
                EXPECT_EQ(world.boxes.shown[0].helpTopic, TBandConditionsForm::kHelpTopic);
                EXPECT_TRUE(form().isVisible());
                // After the refusal the cursor is back in the offending field.
                EXPECT_EQ(QApplication::focusWidget(), edit(s.name));
            }
            // The valid text is restored directly, so that the next entry tested fails only on its
            // own field.
            edit(s.name)->setText(before);
        }
    }
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(previewed.empty());
    // No refusal wrote anything, so the settings file was never created.
    EXPECT_FALSE(QFile::exists(settingsFile));
    // A fraction in a whole-number field is refused too.
    world.boxes.shown.clear();
    type("Station3Speed", "20.5");
    form().OKBitBtn->click();
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    // Station 3's speed range, 5 to 40 wpm, shows the message format for a whole-number field.
    EXPECT_EQ(world.boxes.shown[0].text, "Interference: station 3 speed must be a whole number from 5 to 40 wpm.");
}

TEST_F(FormFixture, PreviewSoundsTheWindowsSettingsOnceAndCommitsNothing)
{
    open();
    control<QCheckBox>("NoiseOn")->click();
    type("NoiseSnr", "0");
    // The hook will click Preview from inside the running preview; the count of one below shows
    // that click was ignored.
    clickPreviewWhileSounding = true;  // a second click inside the preview's waits nests no second preview
    form().PreviewBitBtn->click();
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_TRUE(previewed[0].noise.on);
    EXPECT_EQ(previewed[0].noise.snrDb, 0.0);
    EXPECT_FALSE(previewEnabledWhileSounding);
    // Preview is enabled again once the preview returns.
    EXPECT_TRUE(form().PreviewBitBtn->isEnabled()) << "and can be clicked again afterwards";
    EXPECT_TRUE(applied.empty());
    EXPECT_FALSE(command->conditions().noise.on);
    EXPECT_FALSE(QFile::exists(settingsFile));
    EXPECT_TRUE(form().isVisible());
}

// While something else sounds (the preview would nest inside its waits) Preview says so and sounds nothing.
TEST_F(FormFixture, PreviewWaitsUntilNothingElseSounds)
{
    bool sounding = true;
    // The command is rebuilt so it sees this sounding hook; while the hook reports true, Preview
    // only shows an information box.
    hooks.sounding = [&sounding] { return sounding; };
    command.emplace(world.boxes, world.help, hooks, nullptr);
    open();
    form().PreviewBitBtn->click();
    EXPECT_TRUE(previewed.empty());
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].kind, "information");
    sounding = false;
    form().PreviewBitBtn->click();
    EXPECT_EQ(previewed.size(), 1u);
}

TEST_F(FormFixture, ANamedProfileFillsInItsTimingAndCustomKeepsTheFields)
{
    open();
    type("FistJitter", "33");
    // Index 2 is Bug, whose timing replaces the typed jitter of 33 with 5, 4 and 15.
    choose("FistProfile", 2);
    EXPECT_EQ(control<QComboBox>("FistProfile")->currentText(), "Bug");
    EXPECT_EQ(edit("FistJitter")->text(), "5");
    EXPECT_EQ(edit("FistDahWeight")->text(), "4");
    EXPECT_EQ(edit("FistSpaceVariance")->text(), "15");
    type("FistDahWeight", "4.5");  // adjusted further: still the bug
    // Index 0 is Custom: choosing it leaves the fields as typed, so the adjusted 4.5 stays.
    choose("FistProfile", 0);
    EXPECT_EQ(edit("FistDahWeight")->text(), "4.5");
    choose("FistProfile", 1);
    // Index 1, straight key, fills in its own timing, and OK commits that profile with dah weight
    // 3.
    EXPECT_EQ(edit("FistJitter")->text(), "15");
    form().OKBitBtn->click();
    EXPECT_EQ(command->conditions().fist.profile, FistSettings::Profile::StraightKey);
    EXPECT_EQ(command->conditions().fist.dahWeight, 3.0);
}

TEST_F(FormFixture, DamagedSavedConditionsStartEverythingOffWithOneMessage)
{
    save(Edited());
    {
        QSettings settings(settingsFile, QSettings::IniFormat);
        // A fading depth of 45 lies outside 0 to 30 dB, so loading rejects the saved record.
        settings.setValue(QStringLiteral("BandConditions/Fading/DepthDb"), QStringLiteral("45"));
    }
    command->Load();
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].kind, "error");
    EXPECT_NE(world.boxes.shown[0].text.find("Fading/DepthDb is \"45\", not a number from 0 to 30 dB"),
              std::string::npos)
        << world.boxes.shown[0].text;
    // One bad value discards the whole saved record: every part is off, and the defaults are
    // applied and shown.
    EXPECT_FALSE(command->conditions().anyOn());
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_FALSE(applied[0].anyOn()) << "live sounding starts clean";
    open();
    EXPECT_FALSE(control<QCheckBox>("NoiseOn")->isChecked());
    EXPECT_EQ(edit("FadingDepth")->text(), "10");
}

TEST_F(FormFixture, ASaveThatFailsIsReportedAndTheConditionsStillApply)
{
    // The configuration's folder is a file: nothing can be written there.
    QFile blocker(dir.filePath(QStringLiteral("zarelo")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    open();
    control<QCheckBox>("FistOn")->click();
    form().OKBitBtn->click();
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].kind, "error");
    EXPECT_NE(world.boxes.shown[0].text.find("could not be saved in " + settingsFile.toStdString()), std::string::npos)
        << world.boxes.shown[0].text;
    // Even though the save failed, the conditions are committed and applied.
    EXPECT_TRUE(command->conditions().fist.on);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_TRUE(applied[0].fist.on);
}

TEST_F(FormFixture, WithoutAPreviewThePreviewButtonSaysWhy)
{
    // Without a preview hook the command is rebuilt, and Preview explains itself with an
    // information box.
    hooks.preview = nullptr;
    command.emplace(world.boxes, world.help, hooks, nullptr);
    open();
    form().PreviewBitBtn->click();
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].kind, "information");
}

TEST_F(FormFixture, HelpAndF1OpenTheWindowsTopic)
{
    open();
    form().activateWindow();
    // Key presses reach the form's F1 handling only while the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    form().HelpBitBtn->click();
    QTest::keyClick(control<QCheckBox>("NoiseOn"), Qt::Key_F1);
    QTest::keyClick(edit("NoiseSnr"), Qt::Key_F1);
    // The Help button, F1 on a check box and F1 on a field each open topic 132, so three entries
    // are recorded.
    EXPECT_EQ(world.help.topics, (std::vector<int>{132, 132, 132}));
}

// Each field has a label that names it with its range and takes the cursor to it by its access key.
TEST_F(FormFixture, EveryFieldHasALabelWithItsRange)
{
    open();
    for (const NumberSetting& s : NumberSettings()) {
        SCOPED_TRACE(s.name);
        const QLabel* label = nullptr;
        // A field's label is the QLabel whose buddy is that field; this buddy link is what makes
        // the access key move the cursor.
        for (const QLabel* l : form().findChildren<QLabel*>())
            if (l->buddy() == edit(s.name))
                label = l;
        // Stations 2 and 3 share the table headers that label station 1, so they are skipped after
        // the search.
        if (std::string(s.name).starts_with("Station2") || std::string(s.name).starts_with("Station3"))
            continue;  // under the table's headers, which name station 1's fields
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text().simplified().contains(QString::fromStdString("(" + RangeText(s) + ")")))
            << label->text().toStdString();
    }
}

// Every control shows whole inside the window; with TAVO_SCREENSHOT_DIR set the window is also saved as
// band-conditions.png there.
TEST_F(FormFixture, EveryControlFitsTheWindow)
{
    save(Edited());
    command->Load();
    TBandConditionsForm& f = open();
    // Pending layout events are processed so that geometry is final before it is measured.
    QApplication::processEvents();
    const QRect client = f.rect();
    for (QWidget* w : f.findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        // The widget's rectangle is mapped into form coordinates so it can be checked against the
        // form's own rectangle.
        const QRect r(w->mapTo(&f, QPoint(0, 0)), w->size());
        EXPECT_TRUE(client.contains(r)) << w->metaObject()->className() << ' ' << w->objectName().toStdString();
        if (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QCheckBox*>(w) ||
            qobject_cast<QComboBox*>(w)) {  // its text shows whole
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->metaObject()->className();
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->metaObject()->className();
        }
        // The longest value a field takes shows whole.
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // "-10.25" is taken as the widest value text any field shows.
            EXPECT_GE(e->contentsRect().width(), e->fontMetrics().horizontalAdvance(QStringLiteral("-10.25")))
                << e->objectName().toStdString();
        }
    }
    EXPECT_EQ(test::ClippedText(f), std::vector<std::string>{});
    // The screenshot is taken only when the environment variable names a directory.
    if (const char* shots = std::getenv("TAVO_SCREENSHOT_DIR")) {
        EXPECT_TRUE(f.grab().save(QString::fromLocal8Bit(shots) + "/band-conditions.png"));
    }
}

// The same under every font set the tests know that the machine has.
TEST(FontSets, TheBandConditionsWindowFitsUnderEverySet)
{
    // Reruns the layout test under each font set the machine has, and requires the returned count
    // to be at least two.
    EXPECT_GE(test::RunUnderEveryFontSet(QStringLiteral("FormFixture.EveryControlFitsTheWindow")), 2);
}

}  // namespace
}  // namespace tavo::conditions
