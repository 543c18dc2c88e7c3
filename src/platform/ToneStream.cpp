#include "platform/ToneStream.h"

#include "platform/Clock.h"

namespace tavo::platform {

double ToneStream::positionOf(double programTime, double origin) const
{
    return programToRealSeconds(programTime - origin) * renderer_.sampleRate();
}

void ToneStream::fill(float* out, std::size_t frames, double origin, double latency)
{
    // An edge stays queued while the renderer is full; it is taken on a later fill.
    while (renderer_.canAccept()) {
        const ToneEdge* edge = queue_.front();
        if (edge == nullptr)
            break;
        const double at = positionOf(edge->stamp + latency, origin);
        if (edge->frequency > 0.0)
            renderer_.toneOn(edge->frequency, at);
        else
            renderer_.toneOff(at);
        queue_.pop();
    }
    renderer_.render(out, frames);
}

}  // namespace tavo::platform
