/*
 * Records, per client key, whether an apply is running and what it answered once committed, so a
 * retry with the same key and changes gets the stored answer back. claim adds a running entry, or
 * waits on the condition variable while another request holds the key. The Claim it returns later
 * calls finish: a commit stores the answer and queues the key for pruning, and a dropped claim
 * erases the entry. Pruning runs only inside claim, under the same mutex.
 */
#include "server/apply_journal.h"

#include "posprinter/util/kvexception.h"

ApplyJournal::Claim::Claim(Claim&& other) noexcept
    : journal_(other.journal_), key_(std::move(other.key_)), done_(std::move(other.done_)) {
    // Nulling the source keeps the moved-from destructor from releasing the same key a second
    // time.
    other.journal_ = nullptr;
}

ApplyJournal::Claim::~Claim() {
    if (journal_)
        journal_->finish(key_, nullptr);
}

void ApplyJournal::Claim::commit(const QByteArray& answer) {
    if (journal_)
        journal_->finish(key_, &answer);
    journal_ = nullptr;
}

ApplyJournal::Claim ApplyJournal::claim(const std::string& key, const QByteArray& fingerprint) {
    std::unique_lock lock(mutex_);
    prune(Clock::now());
    for (;;) {
        auto it = entries_.find(key);
        if (it == entries_.end()) {
            entries_.emplace(key, Entry{true, fingerprint, {}});
            return Claim(this, key, std::nullopt);
        }
        if (it->second.running) {
            // wait releases the mutex while blocked. On waking, the loop looks the key up again
            // because a let-go claim erases the entry, and then this request claims it afresh.
            changed_.wait(lock);
            continue;
        }
        if (it->second.fingerprint != fingerprint)
            throw Exception(QStringLiteral("A gravação %1 já foi aplicada com outras alterações.")
                                .arg(QString::fromStdString(key.substr(key.rfind('\x1f') + 1))));
        return Claim(nullptr, key, it->second.answer);
    }
}

void ApplyJournal::finish(const std::string& key, const QByteArray* answer) {
    {
        std::lock_guard lock(mutex_);
        if (answer) {
            Entry& e = entries_[key];
            e.running = false;
            e.answer = *answer;
            committed_.emplace_back(Clock::now(), key);
        } else {
            entries_.erase(key);
        }
    }
    changed_.notify_all();
}

void ApplyJournal::prune(Clock::time_point now) {
    while (!committed_.empty() &&
           (now - committed_.front().first > keep_ || committed_.size() > maxEntries_)) {
        entries_.erase(committed_.front().second);
        committed_.pop_front();
    }
}

std::size_t ApplyJournal::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}
