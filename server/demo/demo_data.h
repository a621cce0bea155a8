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
// Two placed orders of store "01" for the A4 print: one of many items (its item lines run over
// several pages) and one without items.
inline constexpr int kManyItemsOrder = 1000004;
inline constexpr int kManyItemsCount = 150;
inline constexpr int kNoItemsOrder = 1000005;

// CRM contacts made for the CRM screen's cases, on days no other contact falls on (the others
// lie within 120 days before the data's date). Day D is kCrmCaseDaysBack days before it. The
// first salesperson has seven contacts from D to D+2 (three done, the last at D+2 23:59:00),
// one at D+3 00:00:00 and one at D+3 00:00:01; the second has two on D+1, one done.
inline constexpr int kCrmCaseDaysBack = 200;
inline constexpr int kCrmCaseFirstSeller = 0;  // index into the salespeople, code "001"
inline constexpr int kCrmCaseSecondSeller = 1; // code "002"
inline constexpr int kCrmCaseCount = 10;

// The demo's users (login and password): an administrator with every right, users with
// some rights, and an inactive user.
inline constexpr char kDemoAdminLogin[] = "ADMIN";
inline constexpr char kDemoAdminPassword[] = "admin";
