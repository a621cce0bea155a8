// read_rule_bench: what the server's read rule costs an open. The program's reads that the
// order screen opens by key (an order, its items, its status history, the row it saves a note
// on) and its longest (the movements of 1,000 orders shown) are checked by the rule, over the
// vocabulary the server reads from the database's catalog, and opened through the server, on
// a demo database of 100,000 orders; for each read the two sides alternate which goes first,
// after a warm-up round of each. Each round gives the rule's time per check over the open's
// time per open; each read's median and minimum of these ratios are printed, with the times
// and the process's peak memory.
//
// Goal: for every read the rule costs at most 2% of its open (median). Exits 1 when missed.
//
//   read_rule_bench [--orders N] [--dir FOLDER] [--rounds R]
#include "bench/common/benchfigures.h"
#include "bench/common/benchserver.h"
#include "platform/data/kvremoteconnection.h"
#include "platform/data/protocol/kvsqlparams.h"
#include "server/fbclient.h"
#include "server/read_rule.h"
#include "server/remote_service.h"
#include "server/server_settings.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr double kRatioGoal = 0.02;
// The rule is timed over many checks a round, the open over one open of each read.
constexpr int kChecksPerOpen = 200;

struct Read {
    const char* name;
    QString sql;
};

QString movementsOfOrdersShown() {
    QStringList ids;
    for (int id = 1; id <= 1000; ++id)
        ids.append(QString::number(id));
    return QStringLiteral(
               "SELECT m.*,u.nome, case m.tipo when 1 then 'Pedido Pago' when 2 then 'Pedido "
               "Separado' when 3 then 'Pedido Faturado' when 4 then 'Pedido Enviado' when 5 "
               "then 'Pedido Finalizado' end as Status_ FROM kv_movorc m inner join cadorc o on "
               "m.loja = o.loja and m.codigo_orcamento = o.id, kv_usuarios u WHERE U.idusuario "
               "= m.idusuario and o.kv_status like :status and ((m.loja = :loja and "
               "m.codigo_orcamento in (") +
           ids.join(u',') + QStringLiteral("))) ORDER by m.codigo_orcamento,m.data_hora desc");
}

// Every read takes the order's store as :loja and its key as :id; :status reads them all.
std::vector<Read> programReads() {
    return {
        {"order",
         QStringLiteral("SELECT CADORC.*, C.*, V.nome AS VENDEDORA FROM CADORC INNER JOIN CADCLI "
                        "C ON CADORC.cliente = C.numero INNER JOIN CADVEN V ON CADORC.vend = "
                        "V.numero WHERE cadorc.loja = :loja and cadorc.id = :id")},
        {"items",
         QStringLiteral(
             "SELECT CADIORC.*, APROD.codcom, CADVAR.nome AS VARIACAO, CADORC.perdesc, "
             "CADIORC.valor_total / 100 * CADORC.perdesc as desconto, CADIORC.valor_total - "
             "(CADIORC.valor_total / 100 * CADORC.perdesc) AS valor_liquido FROM CADIORC, "
             "CADORC, APROD, CADVAR WHERE CADIORC.loja = CADORC.loja AND "
             "CADIORC.codigo_orcamento = CADORC.id AND CADIORC.cod = APROD.cod AND CADIORC.cor "
             "= CADVAR.numero AND CADIORC.loja = :loja AND CADIORC.codigo_orcamento = :id "
             "ORDER BY CADIORC.num_item")},
        {"status_history",
         QStringLiteral("SELECT m.*,u.nome, case m.tipo when 1 then 'Pedido Pago' when 2 then "
                        "'Pedido Separado' when 3 then 'Pedido Faturado' when 4 then 'Pedido "
                        "Enviado' when 5 then 'Pedido Finalizado' end as Status_ FROM kv_movorc "
                        "m, kv_usuarios u WHERE U.idusuario = m.idusuario and m.loja = :loja "
                        "and m.codigo_orcamento = :id ORDER by m.data_hora desc")},
        {"note_row",
         QStringLiteral("select loja, id, kv_obs_rapida from cadorc where loja = :loja and id = "
                        ":id")},
        {"movements_of_1000_orders", movementsOfOrdersShown()},
    };
}

// The vocabulary the server reads for the database (before the server holds it: the embedded
// engine lets one process at a time open it).
ReadVocabulary vocabularyOf(const BenchDatabase& database) {
    FbAttachment db(database.path().toStdString(), FbLogin());
    FbTransaction tr(db, FbTransaction::Mode::ReadSnapshot);
    return RemoteService::readVocabulary(tr, {});
}

class Opener {
public:
    explicit Opener(const BenchServer& server) {
        connection_.setHost(QStringLiteral("127.0.0.1"));
        connection_.setPort(server.port());
        connection_.setLogin(BenchServer::login());
        connection_.setPassword(BenchServer::password());
        connection_.setWelcomeMessage(server.welcome());
        RemoteDataSet order(&connection_, QStringLiteral("qryFiredac"));
        // An order with a status history, so every read brings rows.
        order.setSql(QStringLiteral("select first 1 o.loja, o.id from cadorc o where exists "
                                    "(select 1 from kv_movorc m where m.loja = o.loja and "
                                    "m.codigo_orcamento = o.id)"));
        order.open();
        if (order.isEmpty())
            throw Exception(QStringLiteral("nenhum pedido com histórico na base"));
        loja_ = order.field(0).asString();
        id_ = order.field(1).asInteger();
    }

    void open(const Read& read) {
        RemoteDataSet ds(&connection_, QString::fromLatin1(read.name));
        ds.setSql(read.sql);
        ds.paramByName(QStringLiteral("loja")).setAsString(loja_);
        if (read.sql.contains(QStringLiteral(":id")))
            ds.paramByName(QStringLiteral("id")).setAsInteger(id_);
        if (read.sql.contains(QStringLiteral(":status")))
            ds.paramByName(QStringLiteral("status")).setAsString(QStringLiteral("%"));
        ds.open();
        if (ds.isEmpty())
            throw Exception(QStringLiteral("a leitura %1 não trouxe linhas")
                                .arg(QString::fromLatin1(read.name)));
    }

private:
    RemoteConnection connection_;
    QString loja_;
    int id_ = 0;
};

// The read's rounds; its median ratio of the rule's time per check to the open's.
double compare(const Read& read, const ReadVocabulary& vocabulary, Opener& opener, int rounds) {
    const QueryLimits limits;
    // The rule reads the text the engine gets: parameters as "?".
    const QString text = ScanSqlParams(read.sql).sql;
    const auto check = [&] {
        for (int i = 0; i < kChecksPerOpen; ++i)
            CheckReadStatement(text, limits, vocabulary);
    };
    const BenchRatios f = BenchAlternate(rounds, check, [&] { opener.open(read); });
    std::printf("%s check_us %.1f\n", read.name, f.sideMs * 1000 / kChecksPerOpen);
    std::printf("%s open_us %.1f\n", read.name, f.yardstickMs * 1000);
    std::printf("%s rule_over_open_median %.4f\n", read.name, f.median / kChecksPerOpen);
    std::printf("%s rule_over_open_min %.4f\n", read.name, f.minimum / kChecksPerOpen);
    return f.median / kChecksPerOpen;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rounds = 7;
    for (int i = 1; i + 1 < argc; i += 2)
        if (!qstrcmp(argv[i], "--rounds"))
            rounds = std::max(3, std::atoi(argv[i + 1]));
    const BenchDatabase database(ParseBenchOptions(argc, argv));
    const ReadVocabulary vocabulary = vocabularyOf(database);

    BenchServer server(database);
    double worst = 0;
    try {
        Opener opener(server);
        for (const Read& read : programReads())
            worst = std::max(worst, compare(read, vocabulary, opener, rounds));
    } catch (const Exception& e) {
        BenchFail(e.message());
    }
    std::printf("peak_memory_MiB %.1f\n", BenchPeakMemoryMiB());
    server.stop();
    return CheckGoal("worst_rule_over_open_median", worst, kRatioGoal) ? 0 : 1;
}
