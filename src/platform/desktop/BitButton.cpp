/*
 * Builds a push button from a Latin-1 caption and hint, with a glyph, a bold copy of its own font
 * and the hint as its tool tip.
 */
#include "platform/desktop/BitButton.h"

#include <QIcon>
#include <QPushButton>

namespace tavo::platform {

QPushButton* makeBitButton(const char* caption, const char* hint, const QIcon& glyph, QWidget* parent)
{
    auto* button = new QPushButton(glyph, QString::fromLatin1(caption), parent);
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    button->setToolTip(QString::fromLatin1(hint));
    return button;
}

}  // namespace tavo::platform
