/*
 * Fills a newly created Firebird database with reproducible demo data. The Loader writes stores,
 * salespeople, customers, catalogue, users, orders with their items and status movements, receipt
 * orders, notes and CRM rows, all inside one write transaction and all drawn from one seeded
 * DemoRandom. Edge-case rows are written without the random source or from a separate one, so they
 * leave the main rows as they are. CreateDemoDatabase creates the tables, runs the load and
 * commits it, and restarts the user sequence with the number of users written. It then builds
 * indexes and rules and enlarges the page cache.
 */
#include "server/demo/demo_data.h"

#include "server/demo/demo_catalog.h"
#include "server/demo/demo_nfe.h"
#include "server/demo/demo_receipt.h"
#include "server/demo/demo_rows.h"
#include "server/demo/demo_schema.h"

#include <QStringList>

#include <array>
#include <cmath>
#include <set>

namespace {

// users() writes one character of rights per right column in order, so the string must hold
// exactly eight characters, S or N.
struct User {
    int id;
    const char* nome;
    const char* senha;
    // CRM, PEDIDOS, PED_FINANCEIRO, PED_SEPARACAO, PED_FATURAMENTO, PED_EXPEDICAO,
    // PED_FINALIZAR, USUARIOS
    const char* rights;
    bool inactive;
};

// Ids 1..5 in order. CreateDemoDatabase restarts the user id sequence with the number of rows
// written here.
const User kUsers[] = {
    {1, kDemoAdminLogin, kDemoAdminPassword, "SSSSSSSS", false},
    {2, "MARIA", "1234", "NSSSNNNN", false}, // orders: payment and picking
    {3, "JOAO", "1234", "NSNNSSSN", false},  // orders: invoice, shipping, finishing
    {4, "ANA", "1234", "SNNNNNNN", false},   // CRM only
    {5, "CARLOS", "1234", "SSSSSSSS", true}, // inactive
};

// Who records each step (1..5) in the demo history: users holding that step's right.
const int kStepUsers[6][2] = {{0, 0}, {1, 2}, {2, 1}, {3, 1}, {3, 3}, {3, 1}};

// The loader draws one of three slots, so a null slot means a step without a note: step 3 has a
// note one time in three, steps 1, 2, 4 and 5 two times in three.
const char* const kStepNotes[6][3] = {
    {nullptr, nullptr, nullptr},
    {"Pagamento confirmado no cartão.", "PIX recebido.", nullptr},
    {"Separado e conferido.", "Embalado para presente.", nullptr},
    {"NF-e emitida.", nullptr, nullptr},
    {"Postado nos Correios.", "Retirado pela transportadora.", nullptr},
    {"Entrega confirmada pelo cliente.", "Cliente retirou na loja.", nullptr},
};

struct Salesperson {
    QString numero;
    QString nome;
    QString loja;
};

struct Customer {
    QString numero;
    QString nome;
    QString cpf;
    QString cnpj;
    QString enderes;
    QString nro;
    QString bairro;
    int city;
    QString cep;
    QString fone;
    QString email;
    QString vendedor; // null: no salesperson
};

// One order line before pricing. pos indexes the product's grid sizes from 1, and colour indexes
// DemoColours() from 1.
struct Item {
    const DemoProduct* product;
    int colour; // 1-based
    int pos;    // 1..10
    double qtde;
};

// Zero-padded decimal: pad(7, 3) is "007". A value wider than width is not cut, so pad(1234, 3) is
// "1234".
QString pad(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QChar(u'0'));
}

// Position 10 becomes "0", matching the T0 column, while 1..9 stay as they are. This character
// ends each item code.
QString gridPosText(int pos) {
    return QString::number(pos % 10);
}

// 32 random upper-case hex digits grouped 8-4-4-4-12. It uses 32 draws of the shared random
// source.
QString uuid(DemoRandom& rng) {
    QString hex;
    for (int i = 0; i < 32; ++i)
        hex.append(QChar(QLatin1Char("0123456789ABCDEF"[rng.below(16)])));
    return hex.left(8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) +
           u'-' + hex.mid(20);
}

// A time from 09:00:00 to 19:59:59 on that day. It takes three draws: hour, minute and second.
QDateTime at(const QDate& day, DemoRandom& rng) {
    return QDateTime(day, QTime(rng.between(9, 19), rng.below(60), rng.below(60)));
}

// Accents are stripped, the text is lower-cased and apostrophes are removed: "Júlia" and "D'Ávila"
// give "julia.davila@" plus the domain. With an empty domain the result ends in "@".
QString emailOf(const QString& first, const QString& last, const QString& domain) {
    return (PlainUpper(first) + u'.' + PlainUpper(last)).toLower().remove(u'\'') + u'@' + domain;
}

const QString kNoGridProduct = QStringLiteral("9901");

// Orders made for the edge cases: one whose status is NULL, and statuses drawn by age.
constexpr int kNoStatus = -2;
// Any value of forcedStatus at or above 0 is taken as the status itself.
constexpr int kByAge = -1;

// Walks cumulative weights that each sum to 100, so the loop always returns. For a recent order, r
// = 40 passes status 0 (30) and lands in status 1 because 10 < 25. Orders 20 days or older are
// status 5 in 85 of 100 draws.
int pickStatus(int ageDays, DemoRandom& rng) {
    static const int oldOrders[6] = {1, 2, 3, 4, 5, 85};
    static const int weekOld[6] = {5, 10, 15, 20, 25, 25};
    static const int recent[6] = {30, 25, 20, 15, 8, 2};
    const int* w = ageDays >= 20 ? oldOrders : ageDays >= 7 ? weekOld : recent;
    int r = rng.below(100);
    for (int s = 0; s < 6; ++s) {
        if (r < w[s])
            return s;
        r -= w[s];
    }
    return 5;
}

// All steps share rng_, so run() must call them in a fixed order for a seed to give the same rows.
// salespeople() and customers() fill sellers_ and customers_, which every later step reads.
class Loader {
public:
    // now_ is 07:00 of the demo day. order() cuts off any movement later than that, so an order
    // placed in the last hours before it may stop short of its drawn status.
    Loader(FbTransaction& tr, const DemoOptions& o) : tr_(tr), opt_(o), rng_(o.seed) {
        now_ = QDateTime(o.today, QTime(7, 0));
    }

    DemoSummary run();

private:
    void stores();
    void salespeople();
    void customers(int count);
    void catalogue();
    void users();
    void orders(int count);
    // ageDays 0: an age drawn at random.
    void order(Rows& cadorc, Rows& cadiorc, Rows& movorc, const DemoStore& store, int id,
               const Customer* c, int forcedStatus, int ageDays = 0);
    void notesAndCrm(int count);
    void crmCases(Rows& crm);
    void itemEdgeOrder(Rows& cadorc, Rows& cadiorc);
    void printOrders(Rows& cadorc, Rows& cadiorc);
    // A placed order of store "01" written without a random source.
    void fixedOrder(Rows& cadorc, int id, const Customer& customer, const QDateTime& placed,
                    double bruto, int perdesc, double pecas, const QString& observacao);
    const Customer& firstWithSeller() const;
    void receiptOrders();

    FbTransaction& tr_;
    DemoOptions opt_;
    DemoRandom rng_;
    QDateTime now_;
    DemoSummary sum_;
    std::vector<Salesperson> sellers_;
    std::vector<Customer> customers_;
    // Indexed by the store number, 1..5, so slot 0 stays unused. The next id of a store is one
    // past its slot.
    std::array<int, 6> nextId_{};
    std::array<int, 6> nextNf_{};
    // Set only for orders with a customer and a status column written, because those are the
    // orders the status filters list.
    std::array<bool, 6> statusListed_{}; // some listable order holds the status
};

// CIDADE holds the city name without accents, in upper case, taken from the store's city index.
void Loader::stores() {
    Rows r(tr_, "CADLOJ",
           {"NUMERO", "NOME", "ENDERES", "NUMRES", "BAIRRO", "CIDADE", "UF", "CGC", "CEP",
            "RSOCIAL", "FONE1"});
    for (const DemoStore& s : DemoStores()) {
        const DemoCity& c = DemoCities()[size_t(s.city)];
        r.s(s.numero).s(s.nome).s(s.enderes).s(s.numres).s(s.bairro).s(PlainUpper(c.name));
        r.s(c.uf).s(s.cnpj).s(s.cep).s(s.rsocial).s(s.fone).done();
    }
    sum_.stores = r.count();
}

void Loader::salespeople() {
    Rows r(tr_, "CADVEN", {"NUMERO", "NOME", "E_MAIL", "LOJA", "FONE"});
    int n = 0;
    for (const DemoStore& s : DemoStores()) {
        for (int k = 0; k < 4; ++k) {
            const QString first = rng_.pick(DemoFirstNames());
            const QString last = rng_.pick(DemoLastNames());
            // Numbers run 001.. across all stores, four per store, so five stores give 001 to 020
            // and the last is 020.
            Salesperson p{pad(++n, 3), first + u' ' + last, s.numero};
            // The last salesperson has no e-mail: the CRM screen lists only those who have.
            const bool lastOne = n == int(DemoStores().size()) * 4;
            const QString email =
                lastOne ? QString() : emailOf(first, last, QStringLiteral("tolbrin.com.br"));
            r.s(p.numero).s(p.nome).s(email).s(p.loja).s(s.fone).done();
            sellers_.push_back(p);
        }
    }
    sum_.salespeople = r.count();
}

// Each value call fills the next column of the list, so the calls must follow its order. The draws
// inside the chained calls consume rng_ from left to right, so reordering them changes every later
// row.
void Loader::customers(int count) {
    Rows r(tr_, "CADCLI",
           {"NUMERO",   "NOME",   "CPF",         "DATANASC", "ENDERES",        "BAIRRO",
            "VENDEDOR", "CEP",    "FONE1",       "FONE2",    "CIDADE",         "UF",
            "CLASSE",   "CGC",    "INSC",        "FANTASIA", "MANEQUIN",       "SAPATO",
            "SEXO",     "OBS",    "DATCAD",      "ULT_LOJA", "ULTIATUA",       "E_MAIL",
            "LOJA",     "ENVIAR", "CODIGO_PAIS", "FAVORITO", "PALAVRAS_CHAVE", "INSTAGRAM"});
    static const QStringList sizes = {"P", "M", "G", "GG"};
    static const QStringList keywords = {"jeans; casual",      "vestidos; festa", "calçados",
                                         "bolsas; acessórios", "infantil",        "tricô; inverno"};
    for (int k = 0; k < count; ++k) {
        Customer c;
        c.numero = pad(k + 1, 7);
        // One customer in ten is a company, with a CNPJ, a company name, no CPF and no birth date.
        // A first and last name are drawn for both kinds because the e-mail and Instagram handle
        // use them.
        const bool company = rng_.chance(10);
        const QString first = rng_.pick(DemoFirstNames());
        const QString last = rng_.pick(DemoLastNames());
        if (company) {
            c.nome = rng_.pick(DemoCompanies());
            c.cnpj = MakeCnpj(rng_);
        } else {
            // First name, a second drawn surname, then the earlier surname. The e-mail uses the
            // first name and the final surname.
            c.nome = first + u' ' + rng_.pick(DemoLastNames()) + u' ' + last;
            c.cpf = MakeCpf(rng_);
        }
        c.city = rng_.below(int(DemoCities().size()));
        const DemoCity& city = DemoCities()[size_t(c.city)];
        c.enderes = rng_.pick(DemoStreets());
        c.nro = QString::number(rng_.between(10, 3999));
        c.bairro = rng_.pick(DemoDistricts());
        // The city's five-digit prefix plus three random digits: eight digits in all.
        c.cep = city.cepPrefix + rng_.digits(3);
        // Area code, a 9, then eight digits: an eleven-digit mobile number.
        c.fone = city.ddd + u'9' + rng_.digits(8);
        c.email = emailOf(first, last, QStringLiteral("exemplo.com.br"));
        const Salesperson& seller = rng_.pick(sellers_);
        // About one customer in twenty keeps a null vendedor. notesAndCrm and firstWithSeller test
        // isNull to skip these customers.
        if (!rng_.chance(5))
            c.vendedor = seller.numero;
        const QString classe =
            rng_.chance(5) ? QStringLiteral("9") : QString::number(rng_.between(1, 5));
        // Born between 18 and 75 years of 365 days before the demo day.
        const QDate born = opt_.today.addDays(-rng_.between(18 * 365, 75 * 365));
        const QDate since = opt_.today.addDays(-rng_.between(30, 2000));

        r.s(c.numero).s(c.nome).s(c.cpf).ts(company ? QDateTime() : QDateTime(born, QTime()));
        r.s(c.enderes + QStringLiteral(", ") + c.nro).s(c.bairro).s(c.vendedor).s(c.cep);
        r.s(c.fone).s(rng_.chance(30) ? city.ddd + u'3' + rng_.digits(7) : QString());
        r.s(city.name).s(city.uf).s(classe).s(c.cnpj);
        r.s(company ? QStringLiteral("ISENTO") : QString())
            .s(company ? c.nome.left(30) : QString());
        r.s(sizes[rng_.below(4)]).s(QString::number(rng_.between(34, 43)));
        r.s(rng_.chance(70) ? QStringLiteral("F") : QStringLiteral("M"));
        r.s(rng_.chance(10)
                ? QStringLiteral("Prefere contato pelo WhatsApp.\r\nNão ligar após 20h.")
                : QString());
        // The last update comes 20 days after registration. Both last-store columns take the
        // salesperson's store.
        r.ts(QDateTime(since, QTime(10, 0)))
            .s(seller.loja)
            .ts(QDateTime(since.addDays(20), QTime(10, 0)));
        r.s(c.email).s(seller.loja).s(QStringLiteral("S")).i(1058);
        r.s(rng_.chance(20) ? QStringLiteral("S") : QStringLiteral("N"));
        // pick takes a std::vector, so the list is copied for each row. The draw is the same as
        // picking from the list itself.
        r.s(rng_.pick(std::vector<QString>(keywords.begin(), keywords.end())));
        // emailOf with an empty domain ends in '@'. Chopping that leaves the user part, so
        // INSTAGRAM reads like "@julia.davila".
        r.s(u'@' + emailOf(first, last, QString()).chopped(1)).done();
        customers_.push_back(c);
    }
    sum_.customers = r.count();
}

void Loader::catalogue() {
    Rows grid(tr_, "AGRADE",
              {"COD", "DESCRICAO", "T0", "T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9"});
    for (const DemoGrid& g : DemoGrids()) {
        grid.s(g.cod).s(g.descricao);
        // T0 holds the tenth size, T1..T9 the first nine.
        grid.s(g.sizes.size() >= 10 ? g.sizes[9] : QString());
        for (size_t p = 0; p < 9; ++p)
            grid.s(p < g.sizes.size() ? g.sizes[p] : QString());
        grid.done();
    }
    Rows colour(tr_, "CADVAR", {"NUMERO", "NOME"});
    // NUMERO is the list position plus one, two digits wide: "01" for PRETO.
    for (size_t k = 0; k < DemoColours().size(); ++k)
        colour.s(pad(int(k) + 1, 2)).s(DemoColours()[k]).done();
    Rows prod(tr_, "APROD",
              {"COD", "CODCOM", "DESCRICAO", "GRADE", "UNID", "PRECO", "CUSTO", "NCM", "PESO"});
    for (const DemoProduct& p : DemoProducts()) {
        prod.s(p.cod).s(p.codcom).s(p.descricao).s(DemoGrids()[size_t(p.grid)].cod).s("UN");
        // CUSTO is price times 45, rounded, divided by 100: 45% of the price to the cent. order()
        // and the fixed orders repeat this for CADIORC.
        prod.d(p.preco).d(std::round(p.preco * 45) / 100).s(p.ncm).d(p.peso).done();
    }
    // A product whose grid does not exist, for the item edge cases.
    prod.s(kNoGridProduct).s("AVU-SEM-GRA").s(QStringLiteral("PEÇA AVULSA SEM GRADE")).s("999");
    prod.s("UN").d(49.90).d(22.46).s("62179000").d(0.1).done();
    sum_.products = prod.count();
}

void Loader::users() {
    Rows r(tr_, "KV_USUARIOS",
           {"IDUSUARIO", "NOME", "SENHA", "CRM", "PEDIDOS", "PED_FINANCEIRO", "PED_SEPARACAO",
            "PED_FATURAMENTO", "PED_EXPEDICAO", "PED_FINALIZAR", "USUARIOS", "INATIVO",
            "ULTIMA_ATUALIZACAO"});
    for (const User& u : kUsers) {
        r.i(u.id).s(QString::fromUtf8(u.nome)).s(QString::fromUtf8(u.senha));
        // One column per right character, in the order of the rights string and of the column
        // list.
        for (int k = 0; k < 8; ++k)
            r.s(QString(QChar(u.rights[k])));
        r.s(u.inactive ? QStringLiteral("S") : QStringLiteral("N")).ts(now_.addDays(-30)).done();
    }
    sum_.users = r.count();
}

void Loader::order(Rows& cadorc, Rows& cadiorc, Rows& movorc, const DemoStore& store, int id,
                   const Customer* c, int forcedStatus, int ageDays) {
    // The age also selects which weights pickStatus uses.
    const int age = ageDays > 0 ? ageDays : rng_.between(1, 365);
    const QDateTime placed = at(opt_.today.addDays(-age), rng_);
    // A forced status of 0 or more is used as given. kNoStatus builds a status-0 order whose
    // status columns are later written NULL. kByAge draws the status by age.
    int status = forcedStatus >= 0           ? forcedStatus
                 : forcedStatus == kNoStatus ? 0
                                             : pickStatus(age, rng_);

    // Movement times; a step that would lie in the future is not reached yet.
    QDateTime moves[6];
    moves[0] = placed;
    // Each step comes 1 to 36 hours after the one before. The first step that passes now_ lowers
    // the status to the last step reached: a status-5 order placed 30 hours before now_ keeps
    // status 1 if its step 2 lands after 07:00.
    for (int s = 1; s <= status; ++s) {
        moves[s] = moves[s - 1].addSecs(rng_.between(3600, 36 * 3600));
        if (moves[s] > now_) {
            status = s - 1;
            break;
        }
    }

    // The kNoStatus order and the orphan order, which has no customer, do not count as listable.
    if (c && forcedStatus != kNoStatus)
        statusListed_[size_t(status)] = true;

    std::vector<Item> items;
    std::set<QString> codes;
    // Up to four lines are drawn, but a repeated code (product, two-digit colour, one-digit
    // position) is dropped. An order therefore has one to four distinct items.
    const int count = rng_.between(1, 4);
    for (int k = 0; k < count; ++k) {
        const DemoProduct& p = rng_.pick(DemoProducts());
        const int sizes = int(DemoGrids()[size_t(p.grid)].sizes.size());
        Item it{&p, rng_.between(1, int(DemoColours().size())), rng_.between(1, sizes),
                rng_.chance(80) ? 1.0 : double(rng_.between(2, 3))};
        if (codes.insert(p.cod + pad(it.colour, 2) + gridPosText(it.pos)).second)
            items.push_back(it);
    }
    // No discount 70% of the time; otherwise 5% in 65% of the remaining cases and 10% in the rest.
    const int perdesc = rng_.chance(70) ? 0 : rng_.chance(65) ? 5 : 10;
    const double frete = rng_.chance(60) ? 0.0 : rng_.money(9.90, 39.90);
    double bruto = 0, desconto = 0, pecas = 0;
    std::vector<NfeItem> nfeItems;
    for (const Item& it : items) {
        const double total = it.product->preco * it.qtde;
        // Each line's discount is rounded to the cent: two pieces of 119.90 at 10% give
        // round(2398)/100 = 23.98. The order discount is the sum of these.
        const double vDesc = std::round(total * perdesc) / 100;
        bruto += total;
        desconto += vDesc;
        pecas += it.qtde;
        const QString size = DemoGrids()[size_t(it.product->grid)].sizes[size_t(it.pos - 1)];
        nfeItems.push_back(
            {it.product->cod + pad(it.colour, 2) + gridPosText(it.pos),
             it.product->descricao + u' ' + DemoColours()[size_t(it.colour - 1)] + u' ' + size,
             it.product->ncm, it.qtde, it.product->preco, vDesc, it.product->peso});
    }

    // The customer's own salesperson when found. Otherwise, including the orphan order, a random
    // one is drawn.
    const Salesperson* seller = nullptr;
    for (const Salesperson& s : sellers_)
        if (c && s.numero == c->vendedor)
            seller = &s;
    if (!seller)
        seller = &sellers_[size_t(rng_.below(int(sellers_.size())))];

    const int storeIndex = store.numero.toInt();
    QString venda, chave;
    QByteArray xml;
    // An NF-e is built only from status 3 with a customer. Its number comes from a per-store
    // counter: VENDA is its six-digit form and nNF is 1000 plus it, dated at the status-3
    // movement.
    if (status >= 3 && c) {
        const int nf = ++nextNf_[size_t(storeIndex)];
        venda = pad(nf, 6);
        NfeOrder o;
        o.emitente = {store.cnpj, QString(),     store.ie,     store.rsocial,
                      store.nome, store.enderes, store.numres, store.bairro,
                      store.city, store.cep,     store.fone,   QString()};
        o.dest = {c->cnpj, c->cpf,    QString(), c->nome, QString(), c->enderes,
                  c->nro,  c->bairro, c->city,   c->cep,  c->fone,   c->email};
        o.items = nfeItems;
        o.vFrete = frete;
        o.nNF = 1000 + nf;
        o.dhEmi = moves[3];
        o.tPag = QStringList{"01", "03", "04", "17"}[rng_.below(4)];
        o.infCpl = QStringLiteral("Pedido %1-%2. Vendedor(a): %3.")
                       .arg(store.numero)
                       .arg(id)
                       .arg(seller->nome);
        const NfeDocument doc = BuildNfeProc(o, rng_);
        xml = doc.xml;
        chave = doc.chave;
        ++sum_.invoices;
    }
    QString rastreio, correios;
    // A tracking code only for shipped orders (status 4 or more) with freight. The Correios text
    // is two hours after the last movement: always "entregue" at 5, and at 4 only 60% of the time.
    if (status >= 4 && frete > 0) {
        rastreio = MakeTrackingCode(rng_);
        const QString when =
            moves[status].addSecs(7200).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        if (status == 5)
            correios = QStringLiteral("Objeto entregue ao destinatário - ") + when;
        else if (rng_.chance(60))
            correios = QStringLiteral("Objeto em trânsito - por favor aguarde - ") + when;
    }

    // Step s is signed by one of the two users listed for it. Unreached steps stay 0.
    int signer[6] = {0, 0, 0, 0, 0, 0};
    for (int s = 1; s <= status; ++s)
        signer[s] = kStepUsers[s][rng_.below(2)];
    const bool moved = status > 0;
    // Values follow the CADORC column list in orders(). VALOR is gross minus discount, without
    // freight. An order without a customer gets number 9999999 and the name CLIENTE REMOVIDO.
    cadorc.s(store.numero).i(id).ts(placed).s(c ? c->numero : QStringLiteral("9999999"));
    cadorc.s(c ? c->nome.left(60) : QStringLiteral("CLIENTE REMOVIDO")).s(seller->numero).null();
    cadorc.d(desconto).d(pecas).d(0).d(bruto - desconto).s("00").s("0001").s("01").d(perdesc);
    cadorc.s("FE").s(venda).null().null().i(id).s(rng_.chance(50) ? "S" : "N").i(id).i(0);
    cadorc.s("P").s(c ? (c->cpf.isEmpty() ? c->cnpj : c->cpf) : QString()).null().s("N");
    cadorc.d(frete).d(0).d(0);
    cadorc.s(rng_.chance(15) ? QStringLiteral("Cliente pediu embrulho para presente.\r\n"
                                              "Trocar etiqueta de preço.")
                             : QString());
    cadorc.s(uuid(rng_));
    // For kNoStatus, the three nulls fill KV_STATUS, KV_IDUSUARIO and KV_DATA_HORA. A status-0
    // order writes 0 with no signer or time.
    if (forcedStatus == kNoStatus) {
        cadorc.null().null().null(); // an order the status rule never saw
    } else {
        cadorc.i(status);
        if (moved)
            cadorc.i(signer[status]).ts(moves[status]);
        else
            cadorc.null().null();
    }
    cadorc.s(rng_.chance(10) ? QStringLiteral("Cliente vem buscar sábado") : QString());
    // KV_TIPO_FRETE is 1 when freight is charged. The key and XML stay empty below status 3.
    cadorc.i(frete > 0 ? 1 : 0).s(rastreio).s(chave).s(correios).bytes(xml).done();

    int n = 0;
    for (const Item& it : items) {
        // The same code as in the duplicate check above, which keeps CODI unique within the order.
        const QString codi = it.product->cod + pad(it.colour, 2) + gridPosText(it.pos);
        cadiorc.s(store.numero).i(id).s(codi).s("V").s(it.product->cod).s(pad(it.colour, 2));
        cadiorc.d(it.product->preco).d(std::round(it.product->preco * 45) / 100).d(it.qtde);
        // NUM_ITEM counts from 1 in the order the lines were drawn.
        cadiorc.s(gridPosText(it.pos)).ts(placed).i(++n).s(it.product->descricao).s("T").s("UN");
        cadiorc.i(id).d(it.product->preco * it.qtde).d(it.product->peso * it.qtde).done();
    }
    // One movement row per step from 1 to the final status, with the signer and time used above.
    for (int s = 1; s <= status; ++s) {
        const char* note = kStepNotes[s][rng_.below(3)];
        movorc.s(store.numero).i(id).i(s).i(signer[s]).ts(moves[s]);
        movorc.s(note ? QString::fromUtf8(note) : QString()).done();
    }
}

// The CADORC columns listed here must match the value order written by order() and fixedOrder().
void Loader::orders(int count) {
    Rows cadorc(tr_, "CADORC",
                {"LOJA",
                 "ID",
                 "DATA",
                 "CLIENTE",
                 "NOME_CLIENTE",
                 "VEND",
                 "FREE",
                 "DESCONTO",
                 "PECV",
                 "PECT",
                 "VALOR",
                 "PRAZO",
                 "OPERADOR",
                 "TABELA",
                 "PERDESC",
                 "STATUS",
                 "VENDA",
                 "CUPOM_FISC",
                 "COO_FISCAL_VINCULADO",
                 "SEQUENCIA",
                 "IMPRESSO",
                 "ID_ORC",
                 "ID_PREVENDA",
                 "TIPO",
                 "CGC_CPF",
                 "SEQUENCIAL_ECF",
                 "GERAR_LOG_PAFECF",
                 "FRETE",
                 "SEGURO",
                 "OUTROS",
                 "OBSERVACAO",
                 "GUID",
                 "KV_STATUS",
                 "KV_IDUSUARIO",
                 "KV_DATA_HORA",
                 "KV_OBS_RAPIDA",
                 "KV_TIPO_FRETE",
                 "KV_RASTREIO",
                 "KV_CHAVE_NFE",
                 "KV_CORREIOS_STATUS",
                 "KV_XML"});
    Rows cadiorc(tr_, "CADIORC",
                 {"LOJA", "CODIGO_ORCAMENTO", "CODI", "VENDA_TROCA", "COD", "COR", "PRECO", "CUSTO",
                  "QTDE", "POS_GRADE", "DATA_INCLUSAO", "NUM_ITEM", "DESCRICAO_PRODUTO", "TP_ICMS",
                  "UNID", "ID_ORC", "VALOR_TOTAL", "PESO"});
    Rows movorc(tr_, "KV_MOVORC",
                {"LOJA", "CODIGO_ORCAMENTO", "TIPO", "IDUSUARIO", "DATA_HORA", "OBS"});
    for (int k = 0; k < count; ++k) {
        const DemoStore& store = rng_.pick(DemoStores());
        // Ids are counted per store, so two stores can both have an order 1.
        const int id = ++nextId_[size_t(store.numero.toInt())];
        order(cadorc, cadiorc, movorc, store, id, &rng_.pick(customers_), kByAge);
        if (k % 2000 == 1999)
            tr_.commitRetaining(); // keeps the undo log of a large load small
    }
    // Two orders of the kind the screens must cope with: a NULL status, which no status
    // filter lists, and a customer that no longer exists.
    const DemoStore& first = DemoStores().front();
    // kNullStatusOrder and kOrphanOrder are fixed ids, apart from the per-store counter.
    order(cadorc, cadiorc, movorc, first, kNullStatusOrder, &customers_.front(), kNoStatus);
    order(cadorc, cadiorc, movorc, first, kOrphanOrder, nullptr, 1);
    // A small demo may lack a status the screens list; one order of each is added, from a
    // random source of its own so that the rows after them stay as they were.
    const DemoRandom main = rng_;
    // A fixed constant mixed into the seed gives a stream apart from the main one.
    rng_ = DemoRandom(opt_.seed ^ 0x5354415455530000ULL);
    for (int status = 0; status <= 5; ++status) {
        if (!statusListed_[size_t(status)])
            order(cadorc, cadiorc, movorc, first, ++nextId_[size_t(first.numero.toInt())],
                  &rng_.pick(customers_), status, 30);
    }
    // The main stream continues as if these orders had not been drawn, so the receipt and CRM rows
    // stay the same.
    rng_ = main;
    itemEdgeOrder(cadorc, cadiorc);
    printOrders(cadorc, cadiorc);
    // These counts include the drawn orders, the edge orders and the fixed orders.
    sum_.orders = cadorc.count();
    sum_.items = cadiorc.count();
    sum_.movements = movorc.count();
}

void Loader::notesAndCrm(int count) {
    Rows notes(tr_, "CADNOT", {"IC", "LOJA", "NOTA", "DATA", "CLIE", "VEND", "VALO"});
    Rows crm(tr_, "CRM",
             {"IDCRM", "CLIENTE", "VENDEDOR", "TIPO", "OBS", "VENCIMENTO", "RETORNO", "REALIZADO",
              "DATA_HORA", "MOTIVO", "CONTROLE", "CADNOT_IC", "NOTA", "DATA", "LOJA", "VEND",
              "DATA_CRIACAO", "DESCARTADO", "MOTIVO_DESCARTE"});
    // One of these four letters is drawn as TIPO for each random CRM row.
    static const char* const kinds = "WMLI";
    // Every motive the CRM summary counts, plus none and one it counts only in the totals.
    static const std::vector<QString> motives = {QStringLiteral("ANIVERSARIO"),
                                                 QStringLiteral("EXPONTANEO"),
                                                 QStringLiteral("PÓS VENDA"),
                                                 QStringLiteral("SUMIDA"),
                                                 QString(),
                                                 QStringLiteral("PROMOÇÃO")};
    // These weights sum to 100, in the same order as motives, so the walk below always ends inside
    // the list.
    static const int motiveWeights[] = {20, 20, 25, 15, 15, 5};

    // CRM rows need a salesperson, so only customers with one are drawn.
    std::vector<const Customer*> withSeller;
    for (const Customer& c : customers_)
        if (!c.vendedor.isNull())
            withSeller.push_back(&c);
    for (int k = 0; k < count; ++k) {
        const Customer& c = *rng_.pick(withSeller);
        const QDateTime when = at(opt_.today.addDays(-rng_.between(1, 120)), rng_);
        const QString loja = DemoStores()[size_t(rng_.below(int(DemoStores().size())))].numero;
        // NOTA is 100000 + k cut to its last six characters: k = 5 gives "100005".
        const QString nota = pad(100000 + k, 6).right(6);
        notes.i(k + 1).s(loja).s(nota).ts(when).s(c.numero).s(c.vendedor);
        notes.d(rng_.money(59.90, 1500)).done();
    }
    for (int k = 0; k < count; ++k) {
        // The first six rows take each motive in turn, so every one appears at any size.
        int m = k < int(motives.size()) ? k : 0;
        // After the first six rows, a weighted draw walks the weights: r = 50 skips ANIVERSARIO
        // (20) and EXPONTANEO (20) and lands on PÓS VENDA with 10 left.
        if (k >= int(motives.size())) {
            int r = rng_.below(100);
            while (r >= motiveWeights[m])
                r -= motiveWeights[m++];
        }
        const Customer& c = *rng_.pick(withSeller);
        const QDateTime when = at(opt_.today.addDays(-rng_.between(1, 120)), rng_);
        const bool done = rng_.chance(70);
        // A return happens only on a done contact, and a discard only on an open one, so no row is
        // both.
        const bool returned = done && rng_.chance(30);
        // A note IC from 1..count. The NOTA written with it is rebuilt as pad(100000 + note − 1),
        // which equals the NOTA of that CADNOT row.
        const int note = rng_.between(1, count);
        const bool discarded = !done && rng_.chance(15);
        const QString first = c.nome.section(u' ', 0, 0);
        const QString talk =
            QStringLiteral("Olá %1! Tudo bem? Chegaram novidades na loja que combinam com você.\r\n"
                           "Cliente: Oi! Vou passar aí no fim de semana.\r\n"
                           "Combinado, separo os tamanhos para você.")
                .arg(first);
        crm.s(uuid(rng_))
            .s(c.numero)
            .s(c.vendedor)
            .s(QString(QChar(QLatin1Char(kinds[rng_.below(4)]))))
            .s(talk);
        // VENCIMENTO falls up to a week after the contact. RETORNO carries a value only when
        // returned.
        crm.date(when.date().addDays(rng_.between(0, 7))).d(returned ? rng_.money(50, 800) : 0.0);
        crm.s(done ? "S" : "N").ts(when).s(motives[size_t(m)]).i(k + 1);
        if (returned)
            crm.i(note).s(pad(100000 + note - 1, 6).right(6)).ts(when.addDays(1));
        else
            crm.null().null().null();
        crm.s(DemoStores()[size_t(rng_.below(int(DemoStores().size())))].numero).s(c.vendedor);
        // DATA_CRIACAO falls up to three days before the contact.
        crm.date(when.date().addDays(-rng_.between(0, 3))).s(discarded ? "S" : "N");
        crm.s(discarded ? QStringLiteral("Cliente sem interesse no momento") : QString()).done();
    }
    crmCases(crm);
    sum_.notes = notes.count();
    sum_.crm = crm.count();
}

void Loader::crmCases(Rows& crm) {
    // No random source: every other row stays as it was.
    struct CrmCase {
        int seller;
        int day; // after day D
        QTime time;
        bool done;
        const char* motive; // nullptr: none
        double retorno;
    };
    // The times cover a day's edges (23:59, midnight, one second past) over days D to D+3, where D
    // is kCrmCaseDaysBack before today. Customers are taken in turn from the first one.
    const CrmCase cases[] = {
        {kCrmCaseFirstSeller, 0, QTime(9, 0), true, "ANIVERSARIO", 150.0},
        {kCrmCaseFirstSeller, 0, QTime(14, 30), true, "EXPONTANEO", 0.0},
        {kCrmCaseFirstSeller, 1, QTime(10, 0), true, nullptr, 0.0},
        {kCrmCaseFirstSeller, 1, QTime(16, 0), false, "SUMIDA", 0.0},
        {kCrmCaseFirstSeller, 2, QTime(11, 0), false, "PÓS VENDA", 0.0},
        {kCrmCaseFirstSeller, 2, QTime(23, 59), false, "ANIVERSARIO", 0.0},
        {kCrmCaseFirstSeller, 3, QTime(0, 0), false, "SUMIDA", 0.0},
        {kCrmCaseFirstSeller, 3, QTime(0, 0, 1), false, "SUMIDA", 0.0},
        {kCrmCaseSecondSeller, 1, QTime(9, 0), true, "PÓS VENDA", 80.5},
        {kCrmCaseSecondSeller, 1, QTime(15, 0), false, nullptr, 0.0},
    };
    // Keeps this table and kCrmCaseCount the same length.
    static_assert(sizeof(cases) / sizeof(cases[0]) == size_t(kCrmCaseCount));
    const QDate first = opt_.today.addDays(-kCrmCaseDaysBack);
    int n = 0;
    for (const CrmCase& c : cases) {
        const Salesperson& seller = sellers_[size_t(c.seller)];
        const Customer& customer = customers_[size_t(n % int(customers_.size()))];
        const QDateTime when(first.addDays(c.day), c.time);
        ++n;
        // The last group of the id is n zero-padded to twelve digits, so these ids are the same on
        // every run.
        crm.s(QStringLiteral("CA5E0000-0000-4000-8000-%1").arg(n, 12, 10, QChar(u'0')));
        crm.s(customer.numero).s(seller.numero).s(QStringLiteral("W"));
        crm.s(QStringLiteral("Contato de teste %1 com %2.").arg(n).arg(customer.nome));
        crm.date(when.date().addDays(7)).d(c.retorno).s(c.done ? "S" : "N").ts(when);
        // CONTROLE is 100000 + n, and the three nulls leave the CADNOT link empty.
        crm.s(c.motive ? QString::fromUtf8(c.motive) : QString()).i(100000 + n);
        crm.null().null().null().s(seller.loja).s(seller.numero).date(when.date());
        crm.s("N").s(QString()).done();
    }
}

// Falls back to the first customer when no customer has a salesperson.
const Customer& Loader::firstWithSeller() const {
    for (const Customer& c : customers_)
        if (!c.vendedor.isNull())
            return c;
    return customers_.front();
}

// Writes the same CADORC columns as order(), in the same order, with status 0, no signer, movement
// time, freight, tracking or NF-e.
void Loader::fixedOrder(Rows& cadorc, int id, const Customer& customer, const QDateTime& placed,
                        double bruto, int perdesc, double pecas, const QString& observacao) {
    const DemoStore& store = DemoStores().front();
    // The discount is rounded to the cent, as in order().
    const double desconto = std::round(bruto * perdesc) / 100;
    cadorc.s(store.numero).i(id).ts(placed).s(customer.numero);
    cadorc.s(customer.nome.left(60)).s(customer.vendedor).null().d(desconto).d(pecas).d(0);
    cadorc.d(bruto - desconto).s("00").s("0001").s("01").d(perdesc).s("FE").null().null().null();
    cadorc.i(id)
        .s("N")
        .i(id)
        .i(0)
        .s("P")
        .s(customer.cpf.isEmpty() ? customer.cnpj : customer.cpf)
        .null();
    cadorc.s("N").d(0).d(0).d(0).s(observacao);
    // The last group of the GUID is the id minus 1000000, zero-padded to twelve digits.
    cadorc.s(QStringLiteral("6D1C0C1E-0000-4000-8000-%1").arg(id - 1000000, 12, 10, QChar(u'0')));
    cadorc.i(0).null().null().null().i(0).null().null().null().null().done();
}

void Loader::itemEdgeOrder(Rows& cadorc, Rows& cadiorc) {
    // No random source: every other row stays as it was.
    const DemoStore& store = DemoStores().front();
    // Its grid has six sizes, so T9 and T0 are empty for it.
    const DemoProduct& plain = DemoProducts().front(); // on a grid of six sizes
    struct EdgeItem {
        QString cod;
        QString cor;
        QString pos;
        double preco;
        QString descricao;
    };
    const EdgeItem items[] = {
        {plain.cod, "01", "1", plain.preco, plain.descricao},
        {plain.cod, "02", "9", plain.preco, plain.descricao}, // T9 of the grid is empty
        {plain.cod, "03", "0", plain.preco, plain.descricao}, // so is T0
        {"9999", "01", "1", 10.00, QStringLiteral("PRODUTO EXCLUÍDO")},
        {plain.cod, "99", "1", plain.preco, QStringLiteral("COR EXCLUÍDA")},
        {kNoGridProduct, "01", "1", 49.90, QStringLiteral("PEÇA AVULSA SEM GRADE")},
    };
    const QDateTime placed = now_.addDays(-2);
    double bruto = 0;
    int n = 0;
    for (const EdgeItem& it : items) {
        bruto += it.preco;
        cadiorc.s(store.numero).i(kItemEdgeOrder).s(it.cod + it.cor + it.pos).s("V").s(it.cod);
        cadiorc.s(it.cor).d(it.preco).d(std::round(it.preco * 45) / 100).d(1).s(it.pos);
        cadiorc.ts(placed).i(++n).s(it.descricao).s("T").s("UN").i(kItemEdgeOrder);
        cadiorc.d(it.preco).d(0.2).done();
    }
    // Each line has quantity 1, so pecas is n = 6. The discount is 10% of the sum of the prices.
    fixedOrder(cadorc, kItemEdgeOrder, firstWithSeller(), placed, bruto, 10, n, QString());
}

void Loader::printOrders(Rows& cadorc, Rows& cadiorc) {
    // No random source either. Every item is on the first size of its product's grid.
    const DemoStore& store = DemoStores().front();
    const QDateTime placed = now_.addDays(-1);
    double bruto = 0, pecas = 0;
    int n = 0;
    // Colours form the outer loop and products the inner one, taking the first kManyItemsCount
    // pairs, each on position 1. Lines with n at 0, 7, 14… before incrementing have quantity 2.
    for (size_t c = 0; c < DemoColours().size() && n < kManyItemsCount; ++c) {
        for (size_t p = 0; p < DemoProducts().size() && n < kManyItemsCount; ++p) {
            const DemoProduct& product = DemoProducts()[p];
            const QString cor = pad(int(c) + 1, 2);
            const double qtde = n % 7 == 0 ? 2 : 1;
            bruto += product.preco * qtde;
            pecas += qtde;
            cadiorc.s(store.numero).i(kManyItemsOrder).s(product.cod + cor + u'1').s("V");
            cadiorc.s(product.cod).s(cor).d(product.preco).d(std::round(product.preco * 45) / 100);
            cadiorc.d(qtde).s("1").ts(placed).i(++n).s(product.descricao).s("T").s("UN");
            cadiorc.i(kManyItemsOrder).d(product.preco * qtde).d(product.peso * qtde).done();
        }
    }
    fixedOrder(cadorc, kManyItemsOrder, firstWithSeller(), placed, bruto, 5, pecas,
               QStringLiteral("Entregar no período da tarde.\r\nConferir as etiquetas."));
    // An order with no CADIORC rows and all totals zero.
    fixedOrder(cadorc, kNoItemsOrder, firstWithSeller(), placed, 0, 0, 0, QString());
}

// Uses the transaction and the demo day but not rng_, so the steps after it are unaffected.
void Loader::receiptOrders() {
    const DemoReceiptRows r = LoadReceiptOrders(tr_, opt_.today);
    sum_.customers += r.customers;
    sum_.salespeople += r.salespeople;
    sum_.orders += r.orders;
    sum_.items += r.items;
}

// The order matters: salespeople before customers, customers before orders and CRM. 1000 orders
// give 333 customers and 500 notes and CRM rows; the minimum of 60 applies below 180 orders.
DemoSummary Loader::run() {
    stores();
    salespeople();
    customers(std::max(60, opt_.orders / 3));
    catalogue();
    users();
    orders(opt_.orders);
    receiptOrders();
    notesAndCrm(std::max(60, opt_.orders / 2));
    return sum_;
}

// 512 MB of 16 KB pages: the working set of a 100,000-order demo.
constexpr int kDemoPageBuffers = 32768;

// Runs the ALTER through the DSQL API in a transaction of its own, after the load has committed.
void setGenerator(FbAttachment& db, int value) {
    FbTransaction tr(db, FbTransaction::Mode::Write);
    const std::string sql =
        "ALTER SEQUENCE GEN_KV_USUARIOS_ID RESTART WITH " + std::to_string(value);
    ISC_STATUS_ARRAY st;
    isc_dsql_execute_immediate(st, db.handle(), tr.handle(), 0, sql.c_str(), SQL_DIALECT_V6,
                               nullptr);
    FbCheck(st);
    tr.commit();
}

} // namespace

DemoSummary CreateDemoDatabase(const std::string& database, const FbLogin& login,
                               const DemoOptions& options, bool schemaOnly) {
    // The file is created first; the attachment below opens it.
    FbAttachment::createDatabase(database, login);
    DemoSummary summary;
    {
        FbAttachment db(database, login);
        CreateSchemaTables(db);
        // With schemaOnly, only the tables and rules are made and the summary stays at its
        // defaults.
        if (!schemaOnly) {
            FbTransaction tr(db, FbTransaction::Mode::Write);
            summary = Loader(tr, options).run();
            // Committed before the sequence change and the index build, which run in transactions
            // of their own.
            tr.commit();
            setGenerator(db, summary.users);
        }
        // Indexes and rules come after the bulk load: the rows above already agree with them.
        CreateSchemaRules(db);
    }
    // The engine's default cache (2048 pages) holds a sliver of a large demo: stations then
    // queue on its misses. Pages are taken only as they are read.
    FbAttachment::setPageBuffers(database, login, kDemoPageBuffers);
    return summary;
}
