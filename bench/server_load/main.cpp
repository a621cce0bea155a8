// server_load_bench: the middleware server under load. Stations (threads, each with its own
// connection, as the program's stations have) open an order by key, its items and its status
// history and save notes, in a random mix, against a demo database of 100,000 orders; by 1, 8,
// 32, 64, 128 and 256 stations at once, and by 64 while 16 more connections send request
// heads a byte a second. The sides run in alternating rounds (the machine is shared); each
// line gives a side's median over the rounds. The stations all come from 127.0.0.1, as they
// do behind a reverse proxy, so the server gets the proxy's settings: one address may hold
// every connection and worker.
//
//   server_load_bench [--orders N] [--dir FOLDER] [--seconds S] [--rounds R]
//
// Then, with the shipped settings (one address may hold 64 connections and 8 of the 32
// workers), a station of another address opens orders by key alone, and beside 48 and 64
// stations of one address (a shop behind NAT), every request on a connection of its own as the
// program's client sends it.
//
// Goals: no errors; throughput at 32 stations at least 4 times that of one; no request over
// 1 s at 64 stations; a p99 under 1 s at 256; the p99 at 64 stations holds (at most 1.5
// times, or 50 ms more) while the slow connections are open; with the shipped settings no
// station of the one address refused, and the other address's p99 beside the 64 at most
// twice (or 20 ms more than) its p99 alone. Exits 1 when a goal is missed.
#include "bench/common/benchserver.h"
#include "bench/server_load/load_clients.h"
#include "platform/data/kvremoteconnection.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <map>
#include <thread>

namespace {

struct Side {
    const char* name;
    int clients;
    int slowHeaders;
};
const Side kSides[] = {
    {"1", 1, 0},     {"8", 8, 0},     {"32", 32, 0},          {"64", 64, 0},
    {"128", 128, 0}, {"256", 256, 0}, {"64+16 slow", 64, 16},
};

// As behind a reverse proxy (see the README): the one address holds everything.
const QString kProxySettings =
    QStringLiteral("CONEXOES_POR_ENDERECO=1000\nTRABALHADORES_POR_ENDERECO=32");

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The server process' peak resident memory in MB, from the kernel.
double peakMemoryMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Stations behind one address with the shipped settings, and a station of another address.
struct NatSide {
    const char* name;
    int stations; // of the one address
};
const NatSide kNatSides[] = {{"alone", 0}, {"+48", 48}, {"+64", 64}};
constexpr char kOtherAddress[] = "127.0.0.2";

struct NatRound {
    LoadResult crowd; // the one address's stations
    LoadResult other; // the station of another address
};

NatRound runNatSide(const LoadTarget& target, int stations, std::chrono::seconds duration) {
    NatRound round;
    std::thread crowd;
    if (stations > 0)
        crowd = std::thread([&] { round.crowd = RunLoad(target, stations, duration); });
    round.other = RunOtherAddressStation(target, kOtherAddress, duration);
    if (crowd.joinable())
        crowd.join();
    return round;
}

// The shipped settings' side: a line per side, then whether its goals were met.
bool runShippedSettings(const BenchDatabase& database, LoadTarget target, int seconds, int rounds) {
    BenchServer server(database);
    target.port = server.port();
    runNatSide(target, 64, std::chrono::seconds(3)); // warm-up
    std::map<std::string, std::vector<NatRound>> results;
    for (int r = 0; r < rounds; ++r)
        for (const NatSide& side : kNatSides)
            results[side.name].push_back(
                runNatSide(target, side.stations, std::chrono::seconds(seconds)));
    int errors = 0;
    for (const NatSide& side : kNatSides) {
        std::vector<double> rate, otherP50, otherP99;
        int crowdErrors = 0, otherErrors = 0;
        QString firstError;
        for (const NatRound& r : results[side.name]) {
            rate.push_back(r.crowd.requestsPerSecond());
            otherP50.push_back(r.other.percentileMs(0.5));
            otherP99.push_back(r.other.percentileMs(0.99));
            crowdErrors += r.crowd.errors;
            otherErrors += r.other.errors;
            for (const QString& e : {r.crowd.firstError, r.other.firstError})
                if (firstError.isEmpty())
                    firstError = e;
        }
        errors += crowdErrors + otherErrors;
        std::printf("shipped settings, other address %-6s one address requests/s %8.1f  other "
                    "p50 %7.1f ms  p99 %7.1f ms  errors %d + %d%s%s\n",
                    side.name, median(rate), median(otherP50), median(otherP99), crowdErrors,
                    otherErrors,
                    firstError.isEmpty() ? "" : "  first: ", qPrintable(firstError.left(120)));
    }
    std::vector<double> ratio, added;
    for (int r = 0; r < rounds; ++r) {
        const double alone = results["alone"][size_t(r)].other.percentileMs(0.99);
        const double beside = results["+64"][size_t(r)].other.percentileMs(0.99);
        ratio.push_back(beside / std::max(alone, 0.001));
        added.push_back(beside - alone);
    }
    const double ratioMedian = median(ratio);
    std::printf("other address's p99 beside 64 of one address / alone: median %.2f, min %.2f, "
                "median added %.1f ms (goal <= 2 or within 20 ms)\n",
                ratioMedian, *std::min_element(ratio.begin(), ratio.end()), median(added));
    std::printf("errors with the shipped settings: %d (goal 0)\n", errors);
    server.stop();
    return errors == 0 && (ratioMedian <= 2 || median(added) <= 20);
}

LoadTarget targetFor(const BenchServer& server) {
    LoadTarget t;
    t.port = server.port();
    t.login = BenchServer::login();
    t.password = BenchServer::password();
    t.welcome = server.welcome();
    RemoteConnection c;
    c.setHost(QStringLiteral("127.0.0.1"));
    c.setPort(t.port);
    c.setLogin(t.login);
    c.setPassword(t.password);
    c.setWelcomeMessage(t.welcome);
    RemoteDataSet keys(&c, QStringLiteral("keys"));
    // A spread of orders over the whole table.
    keys.setSql(QStringLiteral("select loja, id from cadorc where mod(id, 47) = 0"));
    try {
        keys.open();
    } catch (const Exception& e) {
        BenchFail(e.message());
    }
    for (keys.first(); !keys.eof(); keys.next())
        t.orders.push_back({keys.field(0).asString(), keys.field(1).asInteger()});
    if (t.orders.size() < 64)
        BenchFail(QStringLiteral("pedidos de menos na base"));
    return t;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int seconds = 5, rounds = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!qstrcmp(argv[i], "--seconds"))
            seconds = std::max(1, std::atoi(argv[i + 1]));
        else if (!qstrcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    const BenchDatabase database(ParseBenchOptions(argc, argv));
    BenchServer server(database, {}, QStringLiteral("127.0.0.1"), 0, kProxySettings);
    const LoadTarget target = targetFor(server);

    // Warm-up: the database's pages and the server's attachments.
    RunLoad(target, 64, std::chrono::seconds(3));

    std::map<std::string, std::vector<LoadResult>> results;
    for (int r = 0; r < rounds; ++r)
        for (const Side& side : kSides) {
            std::unique_ptr<SlowHeaderClients> slow;
            if (side.slowHeaders > 0)
                slow = std::make_unique<SlowHeaderClients>(target.port, side.slowHeaders);
            results[side.name].push_back(
                RunLoad(target, side.clients, std::chrono::seconds(seconds)));
        }

    bool met = true;
    int errors = 0;
    double worstMs = 0;
    auto medianOf = [&](const char* side, auto figure) {
        std::vector<double> v;
        for (const LoadResult& r : results[side])
            v.push_back(figure(r));
        return median(v);
    };
    for (const Side& side : kSides) {
        int sideErrors = 0;
        QString firstError;
        for (const LoadResult& r : results[side.name]) {
            sideErrors += r.errors;
            if (firstError.isEmpty())
                firstError = r.firstError;
            if (side.clients == 64)
                worstMs = std::max(worstMs, r.percentileMs(1.0));
        }
        errors += sideErrors;
        std::printf("clients %-10s requests/s %8.1f  p50 %7.1f ms  p99 %7.1f ms  max %7.1f ms  "
                    "errors %d%s%s\n",
                    side.name,
                    medianOf(side.name, [](const LoadResult& r) { return r.requestsPerSecond(); }),
                    medianOf(side.name, [](const LoadResult& r) { return r.percentileMs(0.5); }),
                    medianOf(side.name, [](const LoadResult& r) { return r.percentileMs(0.99); }),
                    medianOf(side.name, [](const LoadResult& r) { return r.percentileMs(1.0); }),
                    sideErrors,
                    firstError.isEmpty() ? "" : "  first: ", qPrintable(firstError.left(120)));
    }

    // Ratios per round against the single station, and of the slow side against plain 64.
    std::vector<double> scale, slowP99;
    for (int r = 0; r < rounds; ++r) {
        const auto& one = results["1"][size_t(r)];
        const auto& many = results["32"][size_t(r)];
        scale.push_back(many.requestsPerSecond() / one.requestsPerSecond());
        const double plain = results["64"][size_t(r)].percentileMs(0.99);
        const double slow = results["64+16 slow"][size_t(r)].percentileMs(0.99);
        slowP99.push_back(slow / std::max(plain, 1.0));
    }
    const double scaleMedian = median(scale);
    const double scaleMin = *std::min_element(scale.begin(), scale.end());
    std::printf("throughput 32/1: median %.2f, min %.2f (goal >= 4)\n", scaleMedian, scaleMin);
    const double slowMedian = median(slowP99);
    const double slowMax = *std::max_element(slowP99.begin(), slowP99.end());
    const double plainP99 =
        medianOf("64", [](const LoadResult& r) { return r.percentileMs(0.99); });
    const double slowP99Ms =
        medianOf("64+16 slow", [](const LoadResult& r) { return r.percentileMs(0.99); });
    std::printf("p99 at 64 with/without 16 slow heads: median %.2f, max %.2f (goal <= 1.5 or "
                "within 50 ms)\n",
                slowMedian, slowMax);
    std::printf("slowest request at 64: %.1f ms (goal < 1000)\n", worstMs);
    const double p99At256 =
        medianOf("256", [](const LoadResult& r) { return r.percentileMs(0.99); });
    std::printf("p99 at 256: %.1f ms (goal < 1000)\n", p99At256);
    std::printf("errors: %d (goal 0)\n", errors);
    std::printf("server peak memory MB: %.1f\n", peakMemoryMb(server.pid()));
    met = errors == 0 && scaleMedian >= 4 && worstMs < 1000 && p99At256 < 1000 &&
          (slowMedian <= 1.5 || slowP99Ms - plainP99 <= 50);
    // One server at a time: the embedded engine opens a database for one process.
    server.stop();
    met = runShippedSettings(database, target, seconds, rounds) && met;
    std::printf("%s\n", met ? "goals met" : "GOALS MISSED");
    return met ? 0 : 1;
}
