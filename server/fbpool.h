#pragma once
// Attachments kept open between requests, one pool per database: attaching costs far more
// than a small query. A lease gives one attachment to one request at a time.
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/fbclient.h"

class FbPool {
public:
    // Keeps at most maxIdle idle attachments per database: as many as requests run at once,
    // so a busy server does not attach and detach all the time.
    explicit FbPool(FbLogin login, std::size_t maxIdle = 8)
        : login_(std::move(login)), maxIdle_(maxIdle) {}

    class Lease {
    public:
        Lease(FbPool& pool, std::string database, std::unique_ptr<FbAttachment> attachment)
            : pool_(pool), database_(std::move(database)), attachment_(std::move(attachment)) {}
        Lease(Lease&&) = default;
        ~Lease();
        FbAttachment& operator*() { return *attachment_; }
        FbAttachment* operator->() { return attachment_.get(); }
        // Drops the attachment instead of returning it (it failed). The idle attachments of
        // its database are asked whether they still answer before their next use: they may
        // have lost the same server.
        void discard();

    private:
        FbPool& pool_;
        std::string database_;
        std::unique_ptr<FbAttachment> attachment_;
    };

    Lease acquire(const std::string& database);

private:
    void release(const std::string& database, std::unique_ptr<FbAttachment> attachment);
    void distrustIdle(const std::string& database);

    struct Idle {
        std::unique_ptr<FbAttachment> attachment;
        std::chrono::steady_clock::time_point since;
        bool suspect = false; // another attachment of its database failed meanwhile
    };

    FbLogin login_;
    std::size_t maxIdle_;
    std::mutex mutex_;
    std::map<std::string, std::vector<Idle>> idle_;
};
