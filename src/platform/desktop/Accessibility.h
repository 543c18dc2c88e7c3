#pragma once

#include <QString>

#include <string_view>

class QAbstractScrollArea;
class QWidget;

namespace tavo::platform {

// A pattern as a screen reader should say it: '.' "dit", '-' "dah", separated by spaces ("dah dit dah").
QString SpokenPattern(std::string_view pattern);

// Names the scroll bars of a scroll area (a memo, a list, a table) by what they scroll, for a screen reader
// meets them once the content overflows.
void NameScrollBars(QAbstractScrollArea& area, const QString& what);

// Tells assistive technology (a screen reader) that `text` has appeared in `where`: the control's accessible
// name becomes the text, and a notification with the text appears in its window, which a screen reader
// (Orca) says wherever the focus is. Qt 6.4 has no announcement event of its own.
void Announce(QWidget& where, const QString& text);

}  // namespace tavo::platform
