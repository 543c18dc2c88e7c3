/*
 * Maps a program time to a fractional sample position: real seconds since origin times sample
 * rate.
 */
#include "platform/ToneStream.h"

#include "platform/Clock.h"

namespace tavo::platform {

double ToneStream::positionOf(double programTime, double origin) const
{
    return programToRealSeconds(programTime - origin) * renderer_.sampleRate();
}

}  // namespace tavo::platform
