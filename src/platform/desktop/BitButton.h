#pragma once

class QIcon;
class QPushButton;
class QWidget;

namespace tavo::platform {

// A dialog button in the program's style: a glyph, a bold caption (with its '&' access key) and a hint shown
// on hover.
QPushButton* makeBitButton(const char* caption, const char* hint, const QIcon& glyph, QWidget* parent);

}  // namespace tavo::platform
