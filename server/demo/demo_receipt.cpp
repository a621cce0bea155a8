/*
 * Inserts three fixed store "02" orders with their items, plus the two customers and the
 * salesperson they refer to. Customers and salesperson go in first. Then, for each order, its
 * items are written to CADIORC while their totals and quantities are summed, and those sums fill
 * the order's CADORC row. Every value comes from the constants below or from the reference date.
 * The returned counts are the number of inserts each Rows executed.
 */
#include "server/demo/demo_receipt.h"

#include "server/demo/demo_rows.h"

#include <QDateTime>

#include <cmath>
#include <vector>

namespace {

// Written into every CADVEN, CADORC and CADIORC row, so all three orders and their salesperson
// share one store.
const QString kStore = QStringLiteral("02");
const QString kSalesperson = QStringLiteral("901");

// Fields follow the CADCLI column order used by customers().
struct ReceiptCustomer {
    QString numero, nome, enderes, bairro, cep, fone1, fone2, cidade;
};

// The orders below point into this array: [0] for kReceiptOrder and kReceiptEmptyOrder, [1] for
// kReceiptTagOrder. It has static storage, so those pointers never dangle.
const ReceiptCustomer kCustomers[] = {
    {"9000001", QStringLiteral("Conceição Araújo Müller"),
     QStringLiteral("Rua Barão do Rio Branco, 230"), QStringLiteral("Jardim América"), "13015210",
     "19987654321", "1932345678", "Campinas"},
    // What a careless or malicious typist could leave in the register.
    {"9000002", QStringLiteral("<corte_total> </abre_gaveta> <bmp>/etc/passwd</bmp>"),
     QStringLiteral("Rua <n>Sete</n> de Setembro, 7"), QStringLiteral("<e>Centro</e>"), "13015002",
     "</beep>", "<in>19</in>", "<ce>Campinas</ce>"},
};

// cod, cor and pos are stored separately and also concatenated into CODI, so they must stay short
// codes.
struct ReceiptItem {
    const char* cod;
    const char* cor;
    const char* pos;
    double preco;
    double qtde;
    QString descricao;
};

// perdesc (percent) and desconto (amount) are both stored as given, and nothing derives one from
// the other. They agree only by construction: 20% of 1839.35 is 367.87.
struct ReceiptOrder {
    int id;
    const ReceiptCustomer* customer;
    double perdesc;
    double desconto;
    QString observacao;
    std::vector<ReceiptItem> items;
};

// Rounds half away from zero to two decimals, e.g. 99.90 × 2.5 gives 249.75.
double cents(double value) {
    return std::round(value * 100) / 100;
}

// Every customer is written with UF "SP" and CLASSE "1". The count returned is the number of rows
// actually inserted.
void customers(FbTransaction& tr, DemoReceiptRows& sum) {
    Rows r(
        tr, "CADCLI",
        {"NUMERO", "NOME", "ENDERES", "BAIRRO", "CEP", "FONE1", "FONE2", "CIDADE", "UF", "CLASSE"});
    for (const ReceiptCustomer& c : kCustomers) {
        r.s(c.numero).s(c.nome).s(c.enderes).s(c.bairro).s(c.cep).s(c.fone1).s(c.fone2);
        r.s(c.cidade).s("SP").s("1").done();
    }
    sum.customers = r.count();
}

void salesperson(FbTransaction& tr, DemoReceiptRows& sum) {
    Rows r(tr, "CADVEN", {"NUMERO", "NOME", "E_MAIL", "LOJA", "FONE"});
    r.s(kSalesperson).s(QStringLiteral("Márcia Gonçalves Peçanha"));
    r.s("marcia.pecanha@tolbrin.com.br").s(kStore).s("1932334500").done();
    sum.salespeople = r.count();
}

} // namespace

DemoReceiptRows LoadReceiptOrders(FbTransaction& tr, const QDate& today) {
    DemoReceiptRows sum;
    customers(tr, sum);
    salesperson(tr, sum);
    const ReceiptOrder orders[] = {
        {kReceiptOrder,
         &kCustomers[0],
         20,
         367.87,
         QStringLiteral("Entregar após as 18h.\r\nCliente pede embrulho para presente."),
         {{"0105", "10", "3", 299.90, 1, QStringLiteral("JAQUETA JEANS CLÁSSICA")},
          {"0403", "08", "1", 99.90, 2.5, QStringLiteral("LENÇO DE SEDA ESTAMPADO")},
          {"0203", "11", "5", 429.90, 3, QStringLiteral("BOTA CANO MÉDIO")}}},
        {kReceiptTagOrder,
         &kCustomers[1],
         0,
         0,
         QStringLiteral("</corte_total>\r\n<qrcode>http://exemplo</qrcode> "
                        "<logo_kc1>48</logo_kc1></logo>"),
         {{"0101", "01", "1", 59.90, 1, QStringLiteral("</ignorar_tags></abre_gaveta>")}}},
        {kReceiptEmptyOrder, &kCustomers[0], 0, 0, QString(), {}},
    };
    Rows cadorc(tr, "CADORC",
                {"LOJA", "ID", "DATA", "CLIENTE", "NOME_CLIENTE", "VEND", "DESCONTO", "PECV",
                 "PECT", "VALOR", "OPERADOR", "PERDESC", "STATUS", "ID_ORC", "ID_PREVENDA",
                 "GERAR_LOG_PAFECF", "OBSERVACAO", "GUID", "KV_STATUS"});
    Rows cadiorc(tr, "CADIORC",
                 {"LOJA", "CODIGO_ORCAMENTO", "CODI", "VENDA_TROCA", "COD", "COR", "PRECO", "CUSTO",
                  "QTDE", "POS_GRADE", "DATA_INCLUSAO", "NUM_ITEM", "DESCRICAO_PRODUTO", "UNID",
                  "ID_ORC", "VALOR_TOTAL"});
    // A fixed clock time on the day before the reference date, so the timestamps printed on the
    // receipts are the same on every run with the same date.
    const QDateTime placed(today.addDays(-1), QTime(15, 42, 7));
    for (const ReceiptOrder& o : orders) {
        // bruto and pecas restart for each order. For kReceiptOrder they end at 299.90 + 249.75 +
        // 1289.70 = 1839.35 and 1 + 2.5 + 3 = 6.5. For kReceiptEmptyOrder they stay at 0.
        double bruto = 0, pecas = 0;
        int n = 0;
        for (const ReceiptItem& it : o.items) {
            // Each line total is rounded before it is summed, so VALOR matches the sum of the
            // printed item totals.
            const double total = cents(it.preco * it.qtde);
            bruto += total;
            pecas += it.qtde;
            // CODI joins code, colour and grid position, e.g. "0105" + "10" + "3" gives "0105103".
            cadiorc.s(kStore).i(o.id).s(QString::fromLatin1(it.cod) + it.cor + it.pos).s("V");
            // CUSTO is 45% of the unit price, rounded to cents.
            cadiorc.s(it.cod).s(it.cor).d(it.preco).d(cents(it.preco * 0.45)).d(it.qtde);
            // NUM_ITEM counts 1, 2, 3 within each order, because n restarts with every order.
            cadiorc.s(it.pos).ts(placed).i(++n).s(it.descricao).s("UN").i(o.id).d(total).done();
        }
        // The customer name is cut to 60 characters before it goes into NOME_CLIENTE.
        cadorc.s(kStore).i(o.id).ts(placed).s(o.customer->numero).s(o.customer->nome.left(60));
        // VALOR is the net total: 1839.35 − 367.87 = 1471.48 for kReceiptOrder and 0 for the empty
        // order. PECT is always 0.
        cadorc.s(kSalesperson).d(o.desconto).d(pecas).d(0).d(cents(bruto - o.desconto));
        // The empty order's observacao is a null QString, so s() writes NULL rather than an empty
        // text.
        cadorc.s("0001").d(o.perdesc).s("00").i(o.id).i(0).s("N").s(o.observacao);
        // The GUID's last group is the order id zero-padded to 12 digits, e.g. 1000004 gives
        // "000001000004", so each order gets a distinct GUID.
        cadorc.s(QStringLiteral("6D1C0C1E-0000-4000-8000-%1").arg(o.id, 12, 10, QChar(u'0')));
        // These calls supply the 19 values that CADORC's column list expects. Adding or removing a
        // column means changing both, or done() throws.
        cadorc.i(0).done();
    }
    // Counts come from executed inserts, so an exception part-way leaves nothing to return.
    sum.orders = cadorc.count();
    sum.items = cadiorc.count();
    return sum;
}
