#include <QApplication>
#include <QFont>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The tests lay windows out with a known set of fonts, whatever else the machine holds: the desktop's own
// fontconfig set-up, with only the folders of one set accepted. TAVO_TEST_FONTS names the set; "system" takes
// whatever is installed.
struct FontSet {
    const char* name;
    const char* package;  // what installs the folders
    QStringList folders;  // under /usr/share/fonts; the first must exist for the set to be used
};

const FontSet kFontSets[] = {
    // The default: what the quick start installs. Courier and Courier New are Liberation Mono.
    {"liberation", "fonts-liberation", {"truetype/liberation", "truetype/liberation2", "truetype/dejavu"}},
    // DejaVu alone: Courier falls to DejaVu Sans Mono.
    {"dejavu", "fonts-dejavu-core", {"truetype/dejavu"}},
    // URW base35 (with ghostscript on most desktops): Courier is Nimbus Mono PS, a taller line for its size.
    {"urw", "fonts-urw-base35", {"opentype/urw-base35", "type1/urw-base35", "truetype/dejavu"}},
    {"noto", "fonts-noto-core", {"truetype/noto", "opentype/noto", "truetype/dejavu"}},
};

// Writes a fontconfig file into `dir` that accepts only the set's folders and points FONTCONFIG_FILE at it,
// before Qt reads the fonts. False, with the reason in `why`, when the set is unknown or not installed.
bool pinFonts(const char* name, const QTemporaryDir& dir, QString& why)
{
    for (const FontSet& set : kFontSets) {
        if (std::strcmp(set.name, name) != 0)
            continue;
        if (!QDir(QStringLiteral("/usr/share/fonts/") + set.folders.front()).exists()) {
            why = QStringLiteral("font set %1 is not installed (package %2)").arg(set.name, set.package);
            return false;
        }
        // Globs filter the folders fontconfig scans as well as the files: "*" would reject /usr/share/fonts
        // itself, so every name with a dot (every font file, and hidden folders such as ~/.fonts) is rejected
        // unless the set accepts it.
        QString accept;
        for (const QString& folder : set.folders)
            accept += QStringLiteral("<glob>/usr/share/fonts/%1/*</glob>").arg(folder);
        const QString conf =
            QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                           "<fontconfig>\n<include ignore_missing=\"no\">/etc/fonts/fonts.conf</include>\n"
                           "<selectfont><rejectfont><glob>*.*</glob></rejectfont>"
                           "<acceptfont>%1</acceptfont></selectfont>\n</fontconfig>\n")
                .arg(accept);
        QFile file(dir.filePath(QStringLiteral("fonts.conf")));
        if (!file.open(QIODevice::WriteOnly) || file.write(conf.toUtf8()) < 0) {
            why = QStringLiteral("cannot write %1").arg(file.fileName());
            return false;
        }
        file.close();
        setenv("FONTCONFIG_FILE", file.fileName().toLocal8Bit().constData(), 1);
        return true;
    }
    why = QStringLiteral("no font set is called %1").arg(QString::fromLocal8Bit(name));
    return false;
}

// Qt's offscreen platform has one screen of 800 x 600 device pixels, whatever the scale factor: at
// QT_SCALE_FACTOR 2 a window of 500 pixels no longer fits its 400 x 300, and the window system clamps where it
// may be placed. Under a scale factor the tests get a screen of the same 800 x 600 logical pixels instead (an
// offscreen configuration file), so that they lay out and place windows alike at every scale.
bool keepScreenSizeAtScale(const QTemporaryDir& dir)
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const double scale =
        qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
    if (platform == nullptr || std::strcmp(platform, "offscreen") != 0 || scale <= 0.0 || scale == 1.0)
        return true;
    const QString conf = QStringLiteral("{\"screens\": [{\"name\": \"tests\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                        "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n")
                             .arg(std::ceil(800 * scale))
                             .arg(std::ceil(600 * scale));
    QFile file(dir.filePath(QStringLiteral("screen.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(conf.toUtf8()) < 0)
        return false;
    file.close();
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file.fileName()).toLocal8Bit().constData(), 1);
    return true;
}

// Every test is skipped, with the reason, when the font set asked for cannot be had.
class MissingFonts : public ::testing::Environment {
public:
    explicit MissingFonts(QString why) : why_(std::move(why)) {}
    void SetUp() override { GTEST_SKIP() << why_.toStdString(); }

private:
    QString why_;
};

}  // namespace

// Widget tests need an application object; without a display they run on Qt's offscreen platform.
int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The user's data folder (the copy history) is a temporary one, so no test writes into the real home.
    QTemporaryDir dataHome;
    if (!dataHome.isValid())
        return 1;
    setenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit().constData(), 1);
    // The user's configuration file too (zarelo.conf).
    setenv("XDG_CONFIG_HOME", (dataHome.path() + QStringLiteral("/config")).toLocal8Bit().constData(), 1);

    const char* asked = std::getenv("TAVO_TEST_FONTS");
    const char* fonts = asked != nullptr && *asked != '\0' ? asked : "liberation";
    QString why;
    const bool pinned = std::strcmp(fonts, "system") == 0 || pinFonts(fonts, dataHome, why);
    if (!pinned && asked == nullptr) {
        // Without the default set the tests still run, on the machine's fonts, and say so.
        std::fprintf(stderr, "%s: %s; the tests use the fonts installed\n", argv[0], qPrintable(why));
    }

    if (!keepScreenSizeAtScale(dataHome))
        return 1;
    QApplication app(argc, argv);
    // A large system font, as a desktop set for low vision gives every window: TAVO_TEST_FONT_SCALE times the
    // default font (points), for the layout tests to run under.
    if (qEnvironmentVariableIsSet("TAVO_TEST_FONT_SCALE")) {
        QFont large = QApplication::font();
        large.setPointSizeF(large.pointSizeF() * qEnvironmentVariable("TAVO_TEST_FONT_SCALE").toDouble());
        QApplication::setFont(large);
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (!pinned && asked != nullptr)
        ::testing::AddGlobalTestEnvironment(new MissingFonts(why));
    return RUN_ALL_TESTS();
}
