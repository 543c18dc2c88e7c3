#pragma once

#include <QFont>

namespace tavo::platform {

// A font sized in pixels, as the windows were laid out: the family as the options file and the font dialog
// name it ("MS Sans Serif", "Courier"...), which fontconfig substitutes.
QFont pixelFont(const char* family, int pixels, bool bold = false);

// The font `requested` is drawn in, as a font dialog lists it: the family fontconfig substituted (a dialog does
// not list "Courier" when Liberation Mono stands in for it), its size in points and its style.
QFont shownFont(const QFont& requested);
// True when a font dialog handed `shown` (a shownFont) gave `chosen` back as it was: the same family, size
// and style.
bool sameShownFont(const QFont& chosen, const QFont& shown);

}  // namespace tavo::platform
