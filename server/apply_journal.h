#pragma once
// The applies this server committed lately, by the id their client chose, with their answer.
// When the answer of a committed apply is lost on the way back, the client sends the same
// changes again with the same id: the server answers what it answered then instead of
// writing twice. A failed apply wrote nothing, so it is not kept and its retry runs afresh.
//
//   ApplyJournal::Claim claim = journal.claim(key, fingerprint);
//   if (claim.done()) return *claim.done();   // applied before: the same answer
//   ... write and commit ...
//   claim.commit(answer);                      // without it, the claim is let go
#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

class ApplyJournal {
public:
    using Clock = std::chrono::steady_clock;

    explicit ApplyJournal(Clock::duration keep = std::chrono::minutes(10),
                          std::size_t maxEntries = 100000)
        : keep_(keep), maxEntries_(maxEntries) {}

    class Claim {
    public:
        Claim(ApplyJournal* journal, std::string key, std::optional<QByteArray> done)
            : journal_(journal), key_(std::move(key)), done_(std::move(done)) {}
        Claim(Claim&& other) noexcept;
        Claim& operator=(Claim&&) = delete;
        ~Claim();
        // The stored answer when this id was applied before.
        const std::optional<QByteArray>& done() const { return done_; }
        // Records the committed apply's answer.
        void commit(const QByteArray& answer);

    private:
        ApplyJournal* journal_; // null once committed, let go, or for a done claim
        std::string key_;
        std::optional<QByteArray> done_;
    };

    // Claims the id for one apply of these changes (fingerprint: a digest of the request).
    // While another request applies the same id, waits for it to end. Throws Exception when
    // the id was applied with other changes.
    Claim claim(const std::string& key, const QByteArray& fingerprint);

    std::size_t size() const;

private:
    struct Entry {
        bool running = true;
        QByteArray fingerprint;
        QByteArray answer;
    };
    void prune(Clock::time_point now);
    void finish(const std::string& key, const QByteArray* answer);

    const Clock::duration keep_;
    const std::size_t maxEntries_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::unordered_map<std::string, Entry> entries_;
    std::deque<std::pair<Clock::time_point, std::string>> committed_; // oldest first
};
