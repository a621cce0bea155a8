/*
 * Puts load on the middleware server and measures it. RunLoad starts one thread per station: each
 * thread builds a Station with its own RemoteConnection and datasets, opens its note row, then
 * repeats a random mix of opens and note saves, timing each one, until a shared stop flag is set.
 * At the end each thread merges its latencies, error count and first error into the shared
 * LoadResult while holding a mutex. RunOtherAddressStation instead builds the HTTP open by hand
 * and sends each one on a new socket bound to another loopback address. SlowHeaderClients keeps
 * connections open that send a request head one byte per round, and percentileMs reads the figures
 * from a sorted copy.
 */
#include "bench/server_load/load_clients.h"

#include "platform/data/kvremoteconnection.h"
#include "tests/common/loopback.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <mutex>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The order screen's own queries (its print and movement datasets), one order each.
const char kOrderSql[] =
    "SELECT CADORC.*, C.*, V.nome AS VENDEDORA FROM CADORC INNER JOIN CADCLI C ON "
    "CADORC.cliente = C.numero INNER JOIN CADVEN V ON CADORC.vend = V.numero WHERE "
    "cadorc.loja = :LOJA and cadorc.id = :ORCAMENTO";
// Takes the same two parameters as kOrderSql, but under other names, so each open passes its own
// parameter names.
const char kItemsSql[] =
    "SELECT CADIORC.*, APROD.codcom, CADVAR.nome AS VARIACAO, CADORC.perdesc, "
    "CADIORC.valor_total / 100 * CADORC.perdesc as desconto, CADIORC.valor_total - "
    "(CADIORC.valor_total / 100 * CADORC.perdesc) AS valor_liquido FROM CADIORC, CADORC, APROD, "
    "CADVAR WHERE CADIORC.loja = CADORC.loja AND CADIORC.codigo_orcamento = CADORC.id AND "
    "CADIORC.cod = APROD.cod AND CADIORC.cor = CADVAR.numero AND CADIORC.loja = :LOJA AND "
    "CADIORC.codigo_orcamento = :CODIGO_ORCAMENTO ORDER BY CADIORC.num_item";
const char kStatusSql[] =
    "SELECT m.*,u.nome, case m.tipo when 1 then 'Pedido Pago' when 2 then 'Pedido Separado' "
    "when 3 then 'Pedido Faturado' when 4 then 'Pedido Enviado' when 5 then 'Pedido "
    "Finalizado' end as Status_ FROM kv_movorc m, kv_usuarios u WHERE U.idusuario = "
    "m.idusuario and m.loja = :loja and m.codigo_orcamento = :id ORDER by m.data_hora desc";
// Reads just the key and the note column; saveNote edits and applies this one row.
const char kNoteSql[] =
    "select loja, id, kv_obs_rapida from cadorc where loja = :loja and id = :id";

class Station {
public:
    // Station `index` saves notes on an order of its own, as two stations seldom save the
    // same order at once.
    Station(const LoadTarget& target, int index)
        : target_(target), random_(unsigned(1000 + index * 7919)),
          noteOrder_(target.orders[size_t(index) % target.orders.size()]) {
        // The connection is only configured here; the first open or apply uses it, so a server
        // that cannot be reached shows up as an error text later, not as a failure in the
        // constructor.
        connection_.setHost(QStringLiteral("127.0.0.1"));
        connection_.setPort(target.port);
        connection_.setLogin(target.login);
        connection_.setPassword(target.password);
        connection_.setWelcomeMessage(target.welcome);
        connection_.setRequestTimeoutMs(30000);
        // Names CADORC as the table that note_'s applied edits go to.
        note_.setUpdateTable(QStringLiteral("CADORC"));
    }

    // Opens the row the station saves notes on (before the timing starts).
    void prepare() { open(note_, kNoteSql, {{"loja", noteOrder_.loja}, {"id", noteOrder_.id}}); }

    // One request of the mix; its error text, empty on success.
    QString request() {
        // target_.orders must not be empty. Two draws per request: one picks the order and one
        // picks the kind. pick runs from 0 to 99, so opens of the order are 35 %, items 30 %,
        // status 20 % and note saves 15 %. For example, a pick of 70 falls through to the status
        // open.
        const OrderKey& o = target_.orders[random_() % target_.orders.size()];
        const unsigned pick = random_() % 100;
        try {
            if (pick < 35)
                return open(order_, kOrderSql, {{"LOJA", o.loja}, {"ORCAMENTO", o.id}});
            if (pick < 65)
                return open(items_, kItemsSql, {{"LOJA", o.loja}, {"CODIGO_ORCAMENTO", o.id}});
            if (pick < 85)
                return open(status_, kStatusSql, {{"loja", o.loja}, {"id", o.id}});
            return saveNote();
        } catch (const Exception& e) {
            return e.message();
        }
    }

private:
    QString open(RemoteDataSet& ds, const char* sql,
                 std::initializer_list<std::pair<const char*, QVariant>> params) {
        // The SQL is set only on the dataset's first use. Later calls reuse the dataset and change
        // only the parameter values.
        if (ds.sql().isEmpty())
            ds.setSql(QString::fromLatin1(sql));
        // The dataset is closed before its parameters change, so open fetches again for the new
        // key and does not keep the previous row.
        ds.close();
        for (const auto& [name, value] : params)
            ds.paramByName(QString::fromLatin1(name)).setValue(value);
        ds.open();
        return {};
    }
    // One apply: the station's order row, opened once, gets a new note.
    QString saveNote() {
        // The note row is empty when prepare failed or found no order. Each save then reports that
        // order as not found instead of editing.
        if (note_.isEmpty())
            return QStringLiteral("pedido %1-%2 não encontrado")
                .arg(noteOrder_.loja)
                .arg(noteOrder_.id);
        note_.edit();
        note_.fieldByName(QStringLiteral("KV_OBS_RAPIDA"))
            .setAsString(QStringLiteral("carga %1").arg(random_() % 1000));
        note_.post();
        // applyUpdates' text is returned unchanged, and request treats an empty text as success.
        return connection_.applyUpdates(note_);
    }

    // The station holds a reference to the target, so the target must outlive the station; RunLoad
    // joins every thread before it returns.
    const LoadTarget& target_;
    std::minstd_rand random_;
    OrderKey noteOrder_;
    RemoteConnection connection_;
    // The datasets are declared after connection_, so they are built after it and destroyed before
    // it.
    RemoteDataSet order_{&connection_, QStringLiteral("qryPrintCADORC")};
    RemoteDataSet items_{&connection_, QStringLiteral("qryPrintCADIORC")};
    RemoteDataSet status_{&connection_, QStringLiteral("qryListaMovOrc")};
    RemoteDataSet note_{&connection_, QStringLiteral("qryCADORC")};
};

// The HTTP request of one order's open, as the program's client sends it.
QByteArray orderRequest(const LoadTarget& target, const OrderKey& order) {
    // Only ORCAMENTO carries a type, integer; LOJA is sent without one.
    const QJsonArray params{
        QJsonObject{{"name", "LOJA"}, {"value", order.loja}},
        QJsonObject{{"name", "ORCAMENTO"}, {"type", "integer"}, {"value", order.id}}};
    const QJsonObject open{
        {"welcome", target.welcome},
        {"datasets",
         QJsonArray{QJsonObject{{"sql", QString::fromLatin1(kOrderSql)}, {"params", params}}}}};
    const QByteArray body = QJsonDocument(open).toJson(QJsonDocument::Compact);
    // With "Connection: close" the end of the answer is the server closing the socket, and
    // exchangeFrom reads until that happens. Basic authorization is the base64 of login:password,
    // and Content-Length is the size of the compact JSON body.
    return "POST /TServerMethodDM.RESTDWPoolerDB1/OpenDatasets HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Connection: close\r\nContent-Type: application/json; charset=utf-8\r\n"
           "Authorization: Basic " +
           (target.login + u':' + target.password).toUtf8().toBase64() +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Sends the request on a connection of its own from `address` and reads the answer until the
// server closes; empty when none came.
QByteArray exchangeFrom(int port, const char* address, const QByteArray& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The local address is replaced with `address` before the bind, so the server sees the
    // connection come from that address rather than from 127.0.0.1.
    sockaddr_in from = LoopbackAddress(0);
    ::inet_pton(AF_INET, address, &from.sin_addr);
    QByteArray answer;
    // A bind or connect that fails, or a send that is short, leaves the answer empty. The whole
    // request must go out in one send. MSG_NOSIGNAL turns a closed peer into an error return
    // instead of SIGPIPE.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0 &&
        ConnectLoopback(fd, port) &&
        ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) ==
            ssize_t(request.size())) {
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            // The read stops after 30 s with no data, or on a poll error, and keeps whatever
            // arrived before that.
            if (::poll(&p, 1, 30000) <= 0)
                break;
            char buf[65536];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            // 0 means the server closed the connection, which is the normal end of an answer; a
            // negative value is an error and also ends the read.
            if (n <= 0)
                break;
            answer.append(buf, n);
        }
    }
    ::close(fd);
    return answer;
}

} // namespace

LoadResult RunOtherAddressStation(const LoadTarget& target, const char* address,
                                  std::chrono::milliseconds duration) {
    LoadResult result;
    result.clients = 1;
    // A fixed seed, so every run asks for the same sequence of orders.
    std::minstd_rand random(4242);
    QElapsedTimer wall;
    wall.start();
    // The clock is checked only between requests, so the last request can end after the duration;
    // seconds is read from the same clock afterwards.
    while (wall.elapsed() < duration.count()) {
        const OrderKey& o = target.orders[random() % target.orders.size()];
        const QByteArray request = orderRequest(target, o);
        QElapsedTimer t;
        t.start();
        const QByteArray answer = exchangeFrom(target.port, address, request);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        // Counts as a success only if the status line is 200 and the body ends with an empty error
        // field. Anything else is an error, including a refused connection, which gives an empty
        // answer.
        if (answer.startsWith("HTTP/1.1 200") && answer.endsWith(",\"error\":\"\"}")) {
            result.latenciesMs.push_back(ms);
        } else if (result.errors++ == 0) {
            result.firstError = QString::fromUtf8(answer.left(200));
        }
    }
    result.seconds = double(wall.nsecsElapsed()) / 1e9;
    return result;
}

// The index is min(n - 1, floor(fraction * n)). With n = 200, 0.99 gives 198, 0.5 gives 100, and 1
// gives 200, which is clamped to 199, the maximum. The copy leaves latenciesMs in its original
// order.
double LoadResult::percentileMs(double fraction) const {
    if (latenciesMs.empty())
        return 0;
    std::vector<double> sorted = latenciesMs;
    std::sort(sorted.begin(), sorted.end());
    const size_t at = std::min(sorted.size() - 1, size_t(fraction * double(sorted.size())));
    return sorted[at];
}

LoadResult RunLoad(const LoadTarget& target, int clients, std::chrono::milliseconds duration) {
    LoadResult result;
    result.clients = clients;
    std::mutex mutex;
    // Each thread captures result, mutex and stop by reference; they stay valid because every
    // thread is joined before the return.
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            // The station is built inside its own thread, so each thread uses only its own
            // connection and datasets.
            Station station(target, i);
            try {
                // A failed prepare is not counted here. It shows up later as the not-found text
                // from every note save.
                station.prepare();
            } catch (const Exception&) {
            }
            std::vector<double> mine;
            int errors = 0;
            QString firstError;
            // The flag is checked only between requests, so a request that is in flight when stop
            // is set still finishes and is counted.
            while (!stop) {
                QElapsedTimer t;
                t.start();
                const QString error = station.request();
                const double ms = double(t.nsecsElapsed()) / 1e6;
                if (error.isEmpty()) {
                    mine.push_back(ms);
                } else if (errors++ == 0) {
                    firstError = error;
                }
            }
            // The merge happens once per thread, under the lock. firstError is taken from the
            // first thread to merge that has a non-empty one.
            std::lock_guard lock(mutex);
            result.latenciesMs.insert(result.latenciesMs.end(), mine.begin(), mine.end());
            result.errors += errors;
            if (result.firstError.isEmpty())
                result.firstError = firstError;
        });
    // The calling thread just waits out the duration and then sets the flag. wall is read after
    // the joins, so seconds also covers thread start-up and the last requests.
    std::this_thread::sleep_for(duration);
    stop = true;
    for (std::thread& t : threads)
        t.join();
    result.seconds = double(wall.nsecsElapsed()) / 1e9;
    return result;
}

SlowHeaderClients::SlowHeaderClients(int port, int count) {
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ConnectLoopback(fd, port);
        fds_.push_back(fd);
    }
    // A single thread feeds every connection. Each round sends the next byte of the head on each
    // socket, then waits about a second in 100 ms steps, so the destructor waits at most about 100
    // ms for it.
    threads_.emplace_back([this] {
        const char head[] = "POST /TServerMethodDM.RESTDWPoolerDB1/OpenDatasets HTTP/1.1\r\n";
        // at cycles over the head without its terminating NUL. After the last byte it starts again
        // from the first, so no blank line ever ends the head.
        for (size_t at = 0; !stop_; at = (at + 1) % (sizeof head - 1)) {
            for (int fd : fds_)
                ::send(fd, head + at, 1, MSG_NOSIGNAL);
            for (int i = 0; i < 10 && !stop_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
}

// The thread is stopped and joined before the sockets close, so it never sends on a closed
// descriptor.
SlowHeaderClients::~SlowHeaderClients() {
    stop_ = true;
    for (std::thread& t : threads_)
        t.join();
    for (int fd : fds_)
        ::close(fd);
}
