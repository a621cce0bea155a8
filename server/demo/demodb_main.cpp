// zarazorede-demodb: creates a demo database (schema and deterministic data).
//
//   zarazorede-demodb DATABASE [--seed N] [--orders N] [--today YYYY-MM-DD] [--schema-only]
//                     [--fb-user USER] [--fb-password PASSWORD]
//
// DATABASE is a file path (embedded engine) or host[/port]:path for a Firebird server.
#include "server/command_line.h"
#include "server/demo/demo_data.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Passed to CommandLine, which shows it whenever the arguments cannot be used.
const char kUso[] = "uso: zarazorede-demodb BANCO [--seed N] [--orders N] [--today AAAA-MM-DD] "
                    "[--schema-only] [--fb-user U] [--fb-password S]";

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string database;
    DemoOptions options;
    FbLogin login;
    bool schemaOnly = false;
    CommandLine args(argc, argv, kUso);
    while (args.next()) {
        // Each option takes the following word as its value. The text is not checked: for a
        // non-number, strtoull and atoi give 0.
        if (args.is("--seed"))
            options.seed = std::strtoull(args.value(), nullptr, 10);
        else if (args.is("--orders"))
            options.orders = std::atoi(args.value());
        else if (args.is("--today"))
            options.today = QDate::fromString(QString::fromLatin1(args.value()), Qt::ISODate);
        else if (args.is("--schema-only"))
            schemaOnly = true;
        else if (args.is("--fb-user"))
            login.user = args.value();
        else if (args.is("--fb-password"))
            login.password = args.value();
        else if (args.word()[0] == '-' || !database.empty())
            args.usage();
        else
            database = args.word();
    }
    // An order count of 0 is accepted; only negative counts, a missing database or an invalid date
    // are refused.
    if (database.empty() || !options.today.isValid() || options.orders < 0)
        args.usage();
    // Engine and data errors arrive as Exception: the message goes to stderr and the exit status
    // is 1. On success the summary counts go to stdout and the status is 0.
    try {
        const DemoSummary s = CreateDemoDatabase(database, login, options, schemaOnly);
        std::printf("%s: %d lojas, %d vendedores, %d clientes, %d produtos, %d pedidos, "
                    "%d itens, %d movimentos, %d NF-e, %d CRM, %d notas, %d usuários\n",
                    database.c_str(), s.stores, s.salespeople, s.customers, s.products, s.orders,
                    s.items, s.movements, s.invoices, s.crm, s.notes, s.users);
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
