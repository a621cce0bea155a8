#include "server/statement_watch.h"

#include "server/engine_temp.h"
#include "server/fbclient.h"

#include <algorithm>

namespace {
// How often time limits and clients are looked at.
constexpr auto kLookEvery = std::chrono::milliseconds(100);
// The engine's temporary files are looked at while some work has run this long: work that
// fills them runs a while, and shorter work goes by without the look's cost.
constexpr auto kTempLookAfter = std::chrono::seconds(1);
} // namespace

StatementWatch::StatementWatch(std::uint64_t maxTempBytes)
    : maxTempBytes_(maxTempBytes), thread_([this] { run(); }) {}

StatementWatch::~StatementWatch() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

StatementWatch::Scope StatementWatch::watch(FbAttachment& db, Clock::time_point deadline,
                                            std::function<bool()> clientGone) {
    auto entry = std::make_shared<Entry>(Entry{&db, deadline, std::move(clientGone)});
    std::lock_guard lock(mutex_);
    if (stopping_)
        cancel(*entry, Reason::Stopping);
    entries_.push_back(entry);
    ++running_;
    return Scope(*this, entry);
}

StatementWatch::Scope::~Scope() {
    if (!watch_)
        return;
    finish();
    std::lock_guard lock(watch_->mutex_);
    --watch_->running_;
}

StatementWatch::Reason StatementWatch::Scope::finish() {
    if (entry_) {
        std::lock_guard lock(watch_->mutex_);
        watch_->entries_.remove(entry_);
        reason_ = entry_->reason;
        entry_.reset();
    }
    return reason_;
}

StatementWatch::Reason StatementWatch::Scope::reason() {
    if (!entry_)
        return reason_;
    std::lock_guard lock(watch_->mutex_);
    return entry_->reason;
}

void StatementWatch::stopAll() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (const auto& e : entries_)
        if (e->reason == Reason::None)
            cancel(*e, Reason::Stopping);
}

std::size_t StatementWatch::running() {
    std::lock_guard lock(mutex_);
    return running_;
}

// Called with the mutex held: the entry's attachment stays alive until its scope finishes,
// which takes the same mutex.
void StatementWatch::cancel(Entry& entry, Reason reason) {
    entry.reason = reason;
    entry.db->cancel();
}

void StatementWatch::run() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        wake_.wait_for(lock, kLookEvery);
        const auto now = Clock::now();
        for (const auto& e : entries_) {
            // Cancelled, but still at work: a cancel that came between two calls of the
            // request may have been spent on the one that was ending, so it is asked again.
            if (e->reason != Reason::None)
                e->db->cancel();
            else if (now >= e->deadline)
                cancel(*e, Reason::TimeLimit);
            else if (e->clientGone && e->clientGone())
                cancel(*e, Reason::ClientGone);
        }
        boundTempSpace(lock);
    }
}

// Past the bound of the engine's temporary files, the work that has run the longest is
// cancelled (a sort that fills them takes its time), one at a time: while one so cancelled is
// still at work, its files have yet to go. The files are counted without the mutex, which
// every request takes.
void StatementWatch::boundTempSpace(std::unique_lock<std::mutex>& lock) {
    std::shared_ptr<Entry> oldest;
    for (const auto& e : entries_) {
        if (e->reason == Reason::TempSpace)
            return;
        if (e->reason == Reason::None && (!oldest || e->started < oldest->started))
            oldest = e;
    }
    if (!oldest || Clock::now() - oldest->started < kTempLookAfter)
        return;
    lock.unlock();
    const bool over = EngineTempBytes() > maxTempBytes_;
    lock.lock();
    // Still watched (its attachment alive) and not cancelled meanwhile.
    if (over && oldest->reason == Reason::None &&
        std::find(entries_.begin(), entries_.end(), oldest) != entries_.end())
        cancel(*oldest, Reason::TempSpace);
}
