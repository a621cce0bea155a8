#include "server/fbpool.h"

FbPool::Lease::~Lease() {
    if (attachment_)
        pool_.release(database_, std::move(attachment_));
}

FbPool::Lease FbPool::acquire(const std::string& database) {
    for (;;) {
        std::unique_ptr<FbAttachment> a;
        {
            std::lock_guard lock(mutex_);
            auto& idle = idle_[database];
            if (idle.empty())
                break;
            a = std::move(idle.back());
            idle.pop_back();
        }
        // An idle attachment may have lost its server meanwhile.
        if (a->alive())
            return Lease(*this, database, std::move(a));
    }
    return Lease(*this, database, std::make_unique<FbAttachment>(database, login_));
}

void FbPool::release(const std::string& database, std::unique_ptr<FbAttachment> attachment) {
    std::lock_guard lock(mutex_);
    auto& idle = idle_[database];
    if (idle.size() < maxIdle_)
        idle.push_back(std::move(attachment));
}
