// zarazorede-demodb: creates a demo database (schema and deterministic data).
//
//   zarazorede-demodb DATABASE [--seed N] [--orders N] [--today YYYY-MM-DD] [--schema-only]
//                     [--fb-user USER] [--fb-password PASSWORD]
//
// DATABASE is a file path (embedded engine) or host[/port]:path for a Firebird server.
#include "server/demo_data.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

// Marked noreturn so the parser below can call it anywhere and the code after the call is never
// reached. Exit status 2 sets bad arguments apart from status 1, which means a failed build.
[[noreturn]] void usage() {
    std::fprintf(stderr, "uso: zarazorede-demodb BANCO [--seed N] [--orders N] "
                         "[--today AAAA-MM-DD] [--schema-only] [--fb-user U] "
                         "[--fb-password S]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string database;
    DemoOptions options;
    FbLogin login;
    bool schemaOnly = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // Consumes the word after an option as its value by advancing i, so the loop does not read
        // it again as an option. An option at the end with no value ends in usage().
        auto next = [&]() -> const char* {
            if (i + 1 >= argc)
                usage();
            return argv[++i];
        };
        if (!std::strcmp(a, "--seed"))
            options.seed = std::strtoull(next(), nullptr, 10);
        else if (!std::strcmp(a, "--orders"))
            options.orders = std::atoi(next());
        else if (!std::strcmp(a, "--today"))
            options.today = QDate::fromString(QString::fromLatin1(next()), Qt::ISODate);
        else if (!std::strcmp(a, "--schema-only"))
            schemaOnly = true;
        else if (!std::strcmp(a, "--fb-user"))
            login.user = next();
        else if (!std::strcmp(a, "--fb-password"))
            login.password = next();
        else if (a[0] == '-' || !database.empty())
            usage();
        else
            database = a;
    }
    // An order count of 0 passes: CreateDemoDatabase then gets orders 0.
    if (database.empty() || !options.today.isValid() || options.orders < 0)
        usage();
    // Only Exception is caught. Its message goes to stderr with exit status 1; success prints the
    // summary counts and returns 0.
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
