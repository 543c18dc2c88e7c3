#pragma once

namespace tavo::platform {
class Clock;
}

namespace tavo::engine {

// A stopwatch on the program clock. It accumulates finished spans until Reset; Elapsed while running reads
// the clock without stopping it.
class TStopWatch {
public:
    explicit TStopWatch(const platform::Clock& clock) : clock_(clock) {}
    virtual ~TStopWatch() = default;

    virtual bool GetRunning() const { return Running; }
    virtual void Start();
    virtual void Stop();
    virtual void Reset();
    virtual double Elapsed();  // [s]

    bool Running = false;
    double StartTime = 0.0;
    double StopTime = 0.0;
    double Accumulated = 0.0;

private:
    const platform::Clock& clock_;
};

}  // namespace tavo::engine
