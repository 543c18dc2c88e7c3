#include "mainwindow/MainForm.h"
#include "records/RunState.h"
#include "support/FakeServices.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include <cstdlib>

namespace tavo::mainwindow {
namespace {

// The idle window as drawn: the colours where the layout puts its panels. With TAVO_SCREENSHOT naming a file,
// the whole window (menu bar included) is saved there as a PNG.
TEST(MainWindowPicture, TheIdleWindowShowsItsPanelsInTheirColours)
{
    records::RunState run;
    test::FakeHelp help;
    TMainForm form(run, help);
    form.show();
    QWidget* client = form.centralWidget();
    const QImage image = client->grab().toImage();
    ASSERT_EQ(image.deviceIndependentSize().toSize(), QSize(609, 401));
    // Read at the device pixel where the window's point lies, whatever the scale factor.
    auto at = [&](QWidget* w, int x, int y) {
        return QColor(image.pixel(w->mapTo(client, QPoint(x, y)) * image.devicePixelRatio()));
    };

    EXPECT_EQ(at(form.EditWindowBlankPanel, 266, 140), QColor(160, 160, 160));
    EXPECT_EQ(at(form.Panel3, 7, 150), QColor(255, 0, 0));      // the red band inside the 6-pixel bevel
    EXPECT_EQ(at(form.Panel3, 1, 150), QColor(128, 128, 128));  // the lowered bevel's shadow side
    EXPECT_EQ(at(form.Panel2, 10, 150), QColor(192, 192, 192));
    EXPECT_EQ(at(form.Panel2, 0, 200), QColor(0, 0, 0));        // the single border
    EXPECT_EQ(at(form.Panel1, 1, 200), QColor(255, 255, 255));  // Panel1's border lies just outside the client
    int ink = 0;                                                // the caption "TAVO" in black on silver
    for (int x = 100; x < 205; ++x)
        ink += at(form.Panel4, x, 12) == QColor(0, 0, 0) ? 1 : 0;
    EXPECT_GT(ink, 3);

    if (const char* file = std::getenv("TAVO_SCREENSHOT")) {
        EXPECT_TRUE(form.grab().save(QString::fromLocal8Bit(file), "PNG"));
    }
}

}  // namespace
}  // namespace tavo::mainwindow
