#pragma once

#include <QFont>

namespace tavo::platform {

// A font sized in pixels, as the windows were laid out: the family as the options file and the font dialog
// name it ("MS Sans Serif", "Courier"...), which fontconfig substitutes.
QFont pixelFont(const char* family, int pixels, bool bold = false);

}  // namespace tavo::platform
