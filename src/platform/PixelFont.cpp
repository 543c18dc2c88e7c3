/*
 * Builds a QFont from a Latin-1 family name, sized in pixels, optionally bold.
 */
#include "platform/PixelFont.h"

#include <QString>

namespace tavo::platform {

QFont pixelFont(const char* family, int pixels, bool bold)
{
    QFont f{QString::fromLatin1(family)};
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

}  // namespace tavo::platform
