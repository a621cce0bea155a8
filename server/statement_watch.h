#pragma once
// Keeps an eye on the database work of running requests from one thread of its own, and
// cancels it (FbAttachment::cancel) when its time limit passes, when its client hangs up, or
// when the server stops, so no statement runs on for nobody; and when the embedded engine's
// temporary files pass their bound, the work that has run the longest.
//
//   StatementWatch::Scope scope = watch.watch(db, deadline, clientGone);
//   ... statements on db ...
//   if (scope.finish() != StatementWatch::Reason::None) ... // it was cancelled
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

class FbAttachment;

class StatementWatch {
public:
    using Clock = std::chrono::steady_clock;
    enum class Reason { None, TimeLimit, ClientGone, Stopping, TempSpace };

    // `maxTempBytes`: the bound of the embedded engine's temporary files (EngineTempBytes).
    explicit StatementWatch(std::uint64_t maxTempBytes);
    ~StatementWatch();
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;

private:
    struct Entry {
        FbAttachment* db;
        Clock::time_point deadline;
        std::function<bool()> clientGone;
        Clock::time_point started = Clock::now();
        Reason reason = Reason::None;
    };

public:
    // The work counts as running (running()) until its scope goes, after what its end takes
    // (rolling back, detaching), which may be long after its last cancel.
    class Scope {
    public:
        Scope(StatementWatch& watch, std::shared_ptr<Entry> entry)
            : watch_(&watch), entry_(std::move(entry)) {}
        Scope(Scope&& other) noexcept
            : watch_(std::exchange(other.watch_, nullptr)), entry_(std::move(other.entry_)),
              reason_(other.reason_) {}
        Scope& operator=(Scope&&) = delete;
        ~Scope();
        // Stops watching (no cancel can come after it) and tells whether, and why, the work
        // was cancelled.
        Reason finish();
        // Whether, and why, the work has been cancelled so far (it goes on being watched).
        Reason reason();

    private:
        StatementWatch* watch_;
        std::shared_ptr<Entry> entry_;
        Reason reason_ = Reason::None;
    };

    // Watches the work about to run on db. clientGone (may be empty) is asked now and then.
    // Once stopAll() has run, the work is cancelled from the start.
    Scope watch(FbAttachment& db, Clock::time_point deadline, std::function<bool()> clientGone);
    // Cancels every watched work, and every work watched from now on.
    void stopAll();
    // Works under way now, watched or ending.
    std::size_t running();

private:
    void run();
    void cancel(Entry& entry, Reason reason);
    void boundTempSpace(std::unique_lock<std::mutex>& lock);

    const std::uint64_t maxTempBytes_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::list<std::shared_ptr<Entry>> entries_;
    std::size_t running_ = 0; // scopes alive
    bool stopping_ = false;
    bool quit_ = false;
    std::thread thread_;
};
