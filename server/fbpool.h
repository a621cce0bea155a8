#pragma once
// Attachments kept open between requests, one pool per database: attaching costs far more
// than a small query. A lease gives one attachment to one request at a time.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/fbclient.h"

class FbPool {
public:
    explicit FbPool(FbLogin login) : login_(std::move(login)) {}

    class Lease {
    public:
        Lease(FbPool& pool, std::string database, std::unique_ptr<FbAttachment> attachment)
            : pool_(pool), database_(std::move(database)), attachment_(std::move(attachment)) {}
        Lease(Lease&&) = default;
        ~Lease();
        FbAttachment& operator*() { return *attachment_; }
        FbAttachment* operator->() { return attachment_.get(); }
        // Drops the attachment instead of returning it (it failed).
        void discard() { attachment_.reset(); }

    private:
        FbPool& pool_;
        std::string database_;
        std::unique_ptr<FbAttachment> attachment_;
    };

    Lease acquire(const std::string& database);

private:
    void release(const std::string& database, std::unique_ptr<FbAttachment> attachment);

    FbLogin login_;
    std::mutex mutex_;
    std::map<std::string, std::vector<std::unique_ptr<FbAttachment>>> idle_;
};
