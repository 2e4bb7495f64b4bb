#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// Rewrites finished fragmented movies into ordinary ones with their index up front, one at a time on
// a thread of its own, so that stopping a recording never waits for it. The file at a movie's path
// is a complete movie throughout: the ordinary copy is written under a hidden name next to it and
// renamed over the original only once complete, so a rewrite that is cut short loses nothing.
// One queue serves the whole process; all members are safe to call from any thread.
class MovieRewriter
{
public:
    // How long a normal exit waits for the rewrites still pending before it gives them up.
    static constexpr std::chrono::seconds exitTimeout { 60 };

    static MovieRewriter& instance();

    // Queues the rewrite of the movie at path; ignored after shutdown().
    void rewrite(const QString& path);
    // Drops a queued rewrite of path and stops a running one; returns once none runs.
    void cancel(const QString& path);
    bool isPending(const QString& path) const;
    // True once the queue is empty and no rewrite runs; false when the timeout came first.
    bool waitForIdle(std::chrono::milliseconds timeout = std::chrono::hours(24));
    // Waits at most timeout for the pending rewrites, gives up the rest, and stops the thread.
    void shutdown(std::chrono::milliseconds timeout = exitTimeout);

    // The hidden name the ordinary copy of path is written under.
    static QString partName(const QString& path);

private:
    MovieRewriter() = default;
    ~MovieRewriter();
    MovieRewriter(const MovieRewriter&) = delete;
    MovieRewriter& operator=(const MovieRewriter&) = delete;

    void run();

    mutable std::mutex mutex;
    std::condition_variable changed;
    // File names as bytes: deep copies, which share no reference count across threads.
    std::deque<std::string> queue;
    std::string current; // the file being rewritten, empty when none
    std::atomic<bool> stopCurrent { false };
    bool stopping = false;
    std::thread worker;
};
