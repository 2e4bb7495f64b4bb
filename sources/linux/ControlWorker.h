#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The thread that makes every control transfer of the live source, so that none waits on the GUI
// thread. Jobs run one at a time in the order they are due; a job posted for a session that has
// since been retired is dropped unrun. Any thread may post; retire() and the destructor wait for a
// running job, which a transfer's own timeout bounds.
class ControlWorker
{
public:
    ControlWorker();
    ~ControlWorker();

    // The session that jobs posted from now on belong to.
    int session() const;
    void post(std::function<void()> job) { postAfter(0, std::move(job)); }
    void postAfter(int delayMs, std::function<void()> job);
    // Drops every waiting job and waits for the running one; a new session begins.
    void retire();

private:
    using Clock = std::chrono::steady_clock;
    struct Job
    {
        Clock::time_point due;
        int session;
        std::function<void()> run;
    };

    void loop();

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;
    int current = 0;
    bool running = false; // a job is being run
    int runningSession = 0;
    bool stopping = false;
    std::thread thread;
};
