#include "server/fbpool.h"

FbPool::Lease::~Lease() {
    if (attachment_)
        pool_.release(database_, std::move(attachment_));
}

void FbPool::Lease::discard() {
    attachment_.reset();
    pool_.distrustIdle(database_);
}

namespace {
// An attachment used this recently is taken as alive without asking its server.
constexpr auto kTrustedIdle = std::chrono::seconds(5);
} // namespace

FbPool::Lease FbPool::acquire(const std::string& database) {
    for (;;) {
        Idle taken;
        {
            std::lock_guard lock(mutex_);
            auto& idle = idle_[database];
            if (idle.empty())
                break;
            taken = std::move(idle.back());
            idle.pop_back();
        }
        // One idle for long, or one whose sibling failed, may have lost its server meanwhile
        // (a Firebird server that restarted is back in a fraction of a second).
        if ((!taken.suspect && std::chrono::steady_clock::now() - taken.since < kTrustedIdle) ||
            taken.attachment->alive())
            return Lease(*this, database, std::move(taken.attachment));
    }
    return Lease(*this, database, std::make_unique<FbAttachment>(database, login_));
}

void FbPool::release(const std::string& database, std::unique_ptr<FbAttachment> attachment) {
    std::lock_guard lock(mutex_);
    auto& idle = idle_[database];
    if (idle.size() < maxIdle_)
        idle.push_back({std::move(attachment), std::chrono::steady_clock::now()});
}

void FbPool::distrustIdle(const std::string& database) {
    std::lock_guard lock(mutex_);
    for (Idle& idle : idle_[database])
        idle.suspect = true;
}
