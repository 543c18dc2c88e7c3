#pragma once

#include <QIcon>
#include <QPixmap>

namespace tavo::mainwindow {

// The program's pictures, drawn rather than loaded so that nothing can be missing at run time.
namespace pictures {

// The program's icon: a key sending "dit dah".
QIcon programIcon();
// The small picture of the main window's top left and of the about box.
QPixmap programPicture(int width, int height);
// Button glyphs; each icon has a greyed form for the disabled button.
QIcon startGlyph();
QIcon pauseGlyph();
QIcon cancelGlyph();
QIcon helpGlyph();
QIcon okGlyph();
QIcon mouseGlyph();

}  // namespace pictures

}  // namespace tavo::mainwindow
