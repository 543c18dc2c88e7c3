#include "platform/desktop/PixelFont.h"

#include <QFontInfo>
#include <QString>

namespace tavo::platform {

QFont pixelFont(const char* family, int pixels, bool bold)
{
    QFont f{QString::fromLatin1(family)};
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QFont shownFont(const QFont& requested)
{
    const QFontInfo info(requested);
    QFont f{info.family()};
    f.setPointSize(info.pointSize());
    f.setWeight(static_cast<QFont::Weight>(info.weight()));
    f.setItalic(info.italic());
    // The style by the face's own name ("Book"): a dialog that looks for the generic name of a weight
    // ("Normal") among the face's styles may settle on another ("Oblique").
    f.setStyleName(info.styleName());
    f.setUnderline(requested.underline());
    f.setStrikeOut(requested.strikeOut());
    return f;
}

bool sameShownFont(const QFont& chosen, const QFont& shown)
{
    const QFontInfo a(chosen);
    const QFontInfo b(shown);
    return chosen.family() == shown.family() && a.pointSize() == b.pointSize() && a.weight() == b.weight() &&
           a.italic() == b.italic() && chosen.underline() == shown.underline() &&
           chosen.strikeOut() == shown.strikeOut();
}

}  // namespace tavo::platform
