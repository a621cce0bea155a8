/*
 * Counts what requests hold against one server-wide byte total. Each buffer's MemoryHold sets its
 * size on a MemoryShare, and the share charges the budget only for bytes beyond its allowance.
 * MemoryBudget::take admits that charge under a mutex, or waits on a condition variable that
 * give() and changes to the blocked mark notify. Among shares that already hold charged bytes, at
 * most one is marked blocked: the oldest of those waiting. What it waits for is kept back from all
 * the others, and a younger charged share that cannot fit gives up instead of waiting. A
 * thread-local pointer, set by MemoryShare::Scope, gives each thread its current share.
 */
#include "server/memory_budget.h"

#include <algorithm>

namespace {

// Each thread's current share; nullptr until a Scope on that thread sets it. Being thread_local,
// it needs no lock.
thread_local MemoryShare* tCurrent = nullptr;

} // namespace

MemoryBudget::MemoryBudget(std::size_t bytes, std::size_t allowance)
    : total_(bytes), allowance_(allowance) {}

std::size_t MemoryBudget::used() const {
    std::lock_guard lock(mutex_);
    return used_;
}

// blockedNeed_ keeps its old value when blocked_ is cleared, so it is reported only while a share
// is marked blocked.
std::size_t MemoryBudget::awaited() const {
    std::lock_guard lock(mutex_);
    return blocked_ ? blockedNeed_ : 0;
}

// Called with mutex_ held. A share with no charged bytes never yields and just waits. A charged
// share yields only to an older blocked share, since tickets grow with creation and a smaller one
// is older.
bool MemoryBudget::yields(const MemoryShare& share) const {
    return share.chargedFor(share.held_) > 0 && blocked_ && blocked_ != &share &&
           blocked_->ticket_ < share.ticket_;
}

// Example: total 100, used 90, charged share A (ticket 1) asks for 20. It does not fit, so A is
// marked blocked with need 20. Charged share B (ticket 2) then asks for 5, and 90+5+20 exceeds
// 100. yields(B) is true, so B is refused at once instead of waiting.
bool MemoryBudget::take(MemoryShare& share, std::size_t bytes, Clock::time_point until) {
    std::unique_lock lock(mutex_);
    const bool holds = share.chargedFor(share.held_) > 0;
    // More than the whole budget could ever give it.
    if (bytes > total_ - share.chargedFor(share.held_))
        return false;
    for (;;) {
        // The blocked share's need is kept back from every other share, so bytes given back reach
        // it first. Its own reserve is not counted against itself.
        const std::size_t reserved = blocked_ && blocked_ != &share ? blockedNeed_ : 0;
        if (used_ + bytes + reserved <= total_) {
            used_ += bytes;
            break;
        }
        // A share that gives up while marked blocked clears the mark and wakes the waiters, so the
        // reserve no longer holds them back.
        if (yields(share) || Clock::now() >= until) {
            if (blocked_ != &share)
                return false;
            blocked_ = nullptr;
            changed_.notify_all();
            return false;
        }
        // Only a charged share can take the mark, and only from a younger one or when none is set.
        // The notify wakes the share that lost the mark, and its next yields() check refuses it.
        if (holds && (!blocked_ || share.ticket_ < blocked_->ticket_)) {
            // A younger share that waited gives up on the news.
            blocked_ = &share;
            blockedNeed_ = bytes;
            changed_.notify_all();
        }
        // Woken by give(), by a change of the blocked mark, or at `until`. A spurious wake only
        // loops back to check again.
        changed_.wait_until(lock, until);
    }
    // Once served, the share clears its own mark and wakes the others, since the bytes reserved
    // for it are no longer kept from them.
    if (blocked_ == &share) {
        blocked_ = nullptr;
        changed_.notify_all();
    }
    return true;
}

void MemoryBudget::takeAllocated(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    used_ += bytes;
}

// The notify comes after the lock is released, so woken waiters can take the mutex at once.
void MemoryBudget::give(std::size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        used_ -= bytes;
    }
    changed_.notify_all();
}

// The ticket is drawn under the budget's mutex, so each share of one budget gets a distinct,
// increasing ticket. Without a budget it stays 0.
MemoryShare::MemoryShare(MemoryBudget* budget) : budget_(budget) {
    if (budget_) {
        std::lock_guard lock(budget_->mutex_);
        ticket_ = budget_->nextTicket_++;
    }
}

// Gives back everything still held, so the budget stays charged for nothing of a destroyed share.
MemoryShare::~MemoryShare() {
    shrink(held_);
}

// Example: with a 64 KiB allowance, holding 100 KiB charges 36 KiB and holding 50 KiB charges 0.
std::size_t MemoryShare::chargedFor(std::size_t held) const {
    const std::size_t allowance = budget_ ? budget_->allowance_ : 0;
    return held > allowance ? held - allowance : 0;
}

// Only the change in charge is taken. With a 64 KiB allowance, growing from 60 KiB by 10 KiB takes
// 6 KiB from the budget while held_ rises by 10 KiB. When the budget refuses, held_ is left
// unchanged.
bool MemoryShare::grow(std::size_t bytes, std::chrono::milliseconds wait) {
    if (budget_) {
        const std::size_t more = chargedFor(held_ + bytes) - chargedFor(held_);
        if (more > 0 && !budget_->take(*this, more, MemoryBudget::Clock::now() + wait))
            return false;
    }
    held_ += bytes;
    return true;
}

void MemoryShare::growAllocated(std::size_t bytes) {
    const std::size_t more = chargedFor(held_ + bytes) - chargedFor(held_);
    if (budget_ && more > 0)
        budget_->takeAllocated(more);
    held_ += bytes;
}

// `less` is worked out before held_ changes, so it is the charge actually dropped. `bytes` is
// expected not to exceed held_.
void MemoryShare::shrink(std::size_t bytes) {
    const std::size_t less = chargedFor(held_) - chargedFor(held_ - bytes);
    held_ -= bytes;
    if (budget_ && less > 0)
        budget_->give(less);
}

MemoryShare* MemoryShare::current() {
    return tCurrent;
}

// Scopes nest: each restores the share it replaced, so they must end in the reverse order of their
// creation.
MemoryShare::Scope::Scope(MemoryShare* share) : previous_(tCurrent) {
    tCurrent = share;
}

MemoryShare::Scope::~Scope() {
    tCurrent = previous_;
}

// bytes_ changes only after the share has accepted the growth, so a refusal leaves both the hold
// and the share as they were. The shrinking branch always returns true.
bool MemoryHold::set(std::size_t bytes, std::chrono::milliseconds wait) {
    if (bytes > bytes_) {
        if (share_ && !share_->grow(bytes - bytes_, wait))
            return false;
    } else if (share_) {
        share_->shrink(bytes_ - bytes);
    }
    bytes_ = bytes;
    return true;
}

void MemoryHold::setAllocated(std::size_t bytes) {
    if (share_ && bytes > bytes_)
        share_->growAllocated(bytes - bytes_);
    else if (share_)
        share_->shrink(bytes_ - bytes);
    bytes_ = bytes;
}

// Example: capacity 100, needed 150, most 1000. room = max(150, 200) = 200, and the cap leaves it
// at 200. The hold is raised to 300 while both buffers exist, then lowered to the new capacity.
bool ReserveHeld(std::string& s, MemoryHold& hold, std::size_t needed, std::size_t most,
                 std::chrono::milliseconds wait) {
    if (needed <= s.capacity())
        return true;
    std::size_t room = std::max(needed, 2 * s.capacity());
    // When `most` is 0 this test fails, because needed exceeds the capacity here and so is at
    // least 1; room then stays unbounded.
    if (most >= needed)
        room = std::min(room, most);
    // While the bytes move, the old room and the new are both taken.
    if (!hold.set(std::max(room + s.capacity(), hold.bytes()), wait))
        return false;
    {
        // Reserved on a new string the room is exact: growing one rounds up to twice its room.
        std::string grown;
        grown.reserve(room);
        grown.append(s);
        s.swap(grown);
    }
    // The old buffer went with `grown` at the end of the block, so the hold comes down to what `s`
    // now occupies.
    hold.set(s.capacity());
    return true;
}

QString MemoryBudgetRefusalText() {
    return QStringLiteral("O servidor está sem memória livre para esta requisição agora "
                          "(MEMORIA_MB). Tente de novo em instantes.");
}
