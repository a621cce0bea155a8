#pragma once
// Orders of store "02" whose receipt is known to the byte: fixed rows of their own (customers
// "9000001" and "9000002", salesperson "901"), no random source, placed the day before the
// data's date and still at status 0, so they never move and every other row stays as it was.
#include <QDate>

#include "server/fbclient.h"

// Three items (one of quantity 2.5) with a 20% discount, accented names and a note of two
// lines.
inline constexpr int kReceiptOrder = 1000004;
// Tag text where users type: the customer's name, address, district, city and phones, the
// note, and an item's description.
inline constexpr int kReceiptTagOrder = 1000005;
// No items: totals of zero.
inline constexpr int kReceiptEmptyOrder = 1000006;

struct DemoReceiptRows {
    int customers = 0, salespeople = 0, orders = 0, items = 0;
};

DemoReceiptRows LoadReceiptOrders(FbTransaction& tr, const QDate& today);
