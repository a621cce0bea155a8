#pragma once
// The demo database: schema plus deterministic data from a seed. The same seed, size and
// reference date give the same rows everywhere.
#include <QDate>

#include <cstdint>
#include <string>

#include "server/fbclient.h"

struct DemoOptions {
    std::uint64_t seed = 20240501;
    int orders = 3000;
    QDate today = QDate::currentDate(); // the data's "now": every date lies before it
};

struct DemoSummary {
    int stores = 0, salespeople = 0, customers = 0, products = 0, orders = 0, items = 0,
        movements = 0, invoices = 0, crm = 0, notes = 0, users = 0;
};

// Creates the database file (which must not exist) with the schema and, unless orders is 0
// and schemaOnly is set, the demo rows.
DemoSummary CreateDemoDatabase(const std::string& database, const FbLogin& login,
                               const DemoOptions& options, bool schemaOnly = false);

// Two orders of store "01" made for the edge cases: one with a NULL status, and one (at
// step 1) whose customer does not exist.
inline constexpr int kNullStatusOrder = 1000001;
inline constexpr int kOrphanOrder = 1000002;
// An order of store "01" (placed, 10% discount) whose items the print query must cope with:
// a plain item, two at grid positions where their grid has no size, and three that lack
// their product, their colour or their product's grid.
inline constexpr int kItemEdgeOrder = 1000003;

// The demo's users (login and password): an administrator with every right, users with
// some rights, and an inactive user.
inline constexpr char kDemoAdminLogin[] = "ADMIN";
inline constexpr char kDemoAdminPassword[] = "admin";
