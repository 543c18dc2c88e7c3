/*
 * Passes clock and tone calls straight through until shut() runs; after that, toneOn, toneOff, cut
 * and newSchedule are dropped, and each clock reading jumps ahead so any pending wait ends.
 */
#include "mainwindow/Shutdown.h"

namespace tavo::mainwindow {

void Shutdown::shut()
{
    if (shut_)
        return;
    shut_ = true;
    tone_.cut(clock_.now());
    if (platform::ToneOutput& keying = tone_.keying(); &keying != &tone_)
        keying.cut(clock_.now());  // the sidetone's own stream, while a sending window has one
}

double Shutdown::now() const
{
    // Each reading after the switch is thrown grows leap_ by 1e7 s, so the first reading adds 1e7
    // s and the second 2e7 s.
    if (shut_)
        leap_ += kLeapSeconds;
    return clock_.now() + leap_;
}

void Shutdown::toneOn(double frequencyHz, double stamp)
{
    if (!shut_)
        tone_.toneOn(frequencyHz, stamp);
}

void Shutdown::toneOff(double stamp)
{
    if (!shut_)
        tone_.toneOff(stamp);
}

void Shutdown::cut(double stamp)
{
    if (!shut_)
        tone_.cut(stamp);
}

void Shutdown::newSchedule()
{
    if (!shut_)
        tone_.newSchedule();
}

}  // namespace tavo::mainwindow
