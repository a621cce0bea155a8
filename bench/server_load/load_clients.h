#pragma once
// The stations of the load benchmark: each a thread with its own connection to the server,
// doing what the orders screen does (an order by key, its items, its status history, saving
// a note on it) in a random mix, and timing every request.
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

struct OrderKey {
    QString loja;
    int id = 0;
};

struct LoadTarget {
    int port = 0;
    QString login;
    QString password;
    QString welcome;
    std::vector<OrderKey> orders; // the orders the stations pick from
};

struct LoadResult {
    int clients = 0;
    double seconds = 0;
    std::vector<double> latenciesMs; // one per request that got an answer
    int errors = 0;
    QString firstError;

    double requestsPerSecond() const { return double(latenciesMs.size()) / seconds; }
    // The latency below which this fraction of the requests fell (0.5, 0.99, 1).
    double percentileMs(double fraction) const;
};

// Runs `clients` stations against the target for the given time.
LoadResult RunLoad(const LoadTarget& target, int clients, std::chrono::milliseconds duration);

// A station of another address (`address`, any of 127/8) that opens one order by key on a
// connection of its own for each request, as the program's client does, timing each, for the
// given time. Errors are answers other than a whole open.
LoadResult RunOtherAddressStation(const LoadTarget& target, const char* address,
                                  std::chrono::milliseconds duration);

// Connections that send a request head one byte a second and never finish it, held open
// while they live.
class SlowHeaderClients {
public:
    SlowHeaderClients(int port, int count);
    ~SlowHeaderClients();

private:
    std::vector<int> fds_;
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};
