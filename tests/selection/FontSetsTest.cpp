#include "selection/SelectionDialog.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tavo::selection {
namespace {

// A panel drawn for a 28-pixel square grows to the line and the text of a font that needs more, as the Courier
// of another desktop may; it keeps its drawn size where the font fits.
TEST(CharacterPanelSize, GrowsToTheFontActuallyUsed)
{
    struct Case {
        const char* name;
        int pixels;
        QString text;
    };
    const Case cases[] = {
        {"fits", 12, QStringLiteral("K")},
        {"a taller line", 40, QStringLiteral("K")},
        {"a wider prosign", 20, QStringLiteral("<AR>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFont font{QStringLiteral("DejaVu Sans")};
        font.setPixelSize(c.pixels);
        font.setBold(true);
        CharacterPanel panel(c.text, font, QSize(28, 28));
        const QFontMetrics metrics(panel.font());
        EXPECT_GE(panel.contentsRect().height(), metrics.height());
        EXPECT_GE(panel.contentsRect().width(), metrics.horizontalAdvance(c.text));
        EXPECT_EQ(panel.size(), QSize(28, 28).expandedTo(panel.size()));  // never below the drawn size
        if (std::string(c.name) == "fits") {
            EXPECT_EQ(panel.size(), QSize(28, 28));
        }
        EXPECT_EQ(panel.minimumSize(), panel.maximumSize());  // fixed
    }
}

// The layout tests of the selection dialogs pass under every font set the tests know that the machine has (the
// program runs them again in a child with TAVO_TEST_FONTS set, for fontconfig is read once per process): with
// URW base35, Courier is Nimbus Mono PS, whose line is taller than the buttons beside the pattern panel.
TEST(FontSets, TheSelectionDialogsFitUnderEverySet)
{
    const QString filter =
        QStringLiteral("--gtest_filter=SelectionDialogsFixture.EveryControlFitsItsDialog:"
                       "GroupSelectionFixture.EveryControlFitsTheDialog:CharacterPanelSize.*");
    int ran = 0;
    for (const char* set : {"liberation", "dejavu", "urw", "noto"}) {
        SCOPED_TRACE(set);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVO_TEST_FONTS"), QString::fromLatin1(set));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {filter});
        ASSERT_TRUE(child.waitForFinished(120'000)) << "the child did not end within 120 s";
        const QString output = QString::fromLocal8Bit(child.readAll());
        if (output.contains(QStringLiteral("is not installed"))) {
            std::printf("font set %s: not installed here, not checked\n", set);
            continue;
        }
        ++ran;
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    }
    EXPECT_GE(ran, 2);  // liberation and dejavu come with the quick start
}

}  // namespace
}  // namespace tavo::selection
