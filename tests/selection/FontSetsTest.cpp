#include "selection/SelectionDialog.h"
#include "support/FontSets.h"

#include <QFont>
#include <QFontMetrics>
#include <gtest/gtest.h>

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

// The layout tests of the selection dialogs pass under every font set the tests know that the machine has: with
// URW base35, Courier is Nimbus Mono PS, whose line is taller than the buttons beside the pattern panel.
TEST(FontSets, TheSelectionDialogsFitUnderEverySet)
{
    const int ran = test::RunUnderEveryFontSet(QStringLiteral("SelectionDialogsFixture.EveryControlFitsItsDialog:"
                                                              "GroupSelectionFixture.EveryControlFitsTheDialog:"
                                                              "CharacterPanelSize.*"));
    EXPECT_GE(ran, 2);  // liberation and dejavu come with the quick start
}

}  // namespace
}  // namespace tavo::selection
