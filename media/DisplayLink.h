#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A thread of ours that calls back at the display's refresh rate while started, standing in for the
// display's own vertical-blank callback. The caller finds the rate (media/ knows no screens).
class DisplayLink
{
public:
    using Callback = std::function<void()>;

    // A rate that is not positive (the screen did not say) means 60 Hz.
    DisplayLink(double refreshRate, Callback callback);
    ~DisplayLink(); // stops
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    double refreshRate() const;
    // Both are idempotent. stop() returns once no callback runs any more; never call it from the callback.
    void start();
    void stop();
    bool isRunning() const;

private:
    void run();

    const double rate;
    const Callback callback;
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool running = false;
    std::thread thread;
};
