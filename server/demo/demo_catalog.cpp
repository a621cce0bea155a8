/*
 * Supplies the fixed lists the demo loader draws from, each built once as a function-local static
 * and returned by reference, and the splitmix64 generator that picks from them. CPF and CNPJ
 * numbers are random digits followed by two mod-11 check digits. Tracking codes place a weighted
 * mod-11 digit between a random prefix and the fixed suffix. PlainUpper strips accents through
 * canonical decomposition. Callers index several lists by position (a store's city, a product's
 * grid, a colour's code), so reordering an entry changes what those indexes mean.
 */
#include "server/demo/demo_catalog.h"

#include <QStringList>

std::uint64_t DemoRandom::next() {
    // The state advances by a fixed increment on each call, and unsigned overflow wraps. The
    // xor-shift-multiply rounds scramble that counter into the output, so the sequence depends
    // only on the seed.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double DemoRandom::money(double lo, double hi) {
    // int() truncates the scaled bounds to whole cents, then a cent count is drawn inclusive of
    // both ends: money(50, 800) gives one of 5000..80000 cents, that is 50.00 to 800.00.
    const int cents = between(int(lo * 100), int(hi * 100));
    return cents / 100.0;
}

QString DemoRandom::digits(int count) {
    // Each character is an independent draw of 0..9, so leading zeros are kept: digits(3) can give
    // "007", and the result always has exactly count characters.
    QString s;
    for (int i = 0; i < count; ++i)
        s.append(QChar(u'0' + below(10)));
    return s;
}

const std::vector<DemoCity>& DemoCities() {
    // Entries are addressed by index: DemoStore::city and each customer's drawn city point here.
    // The loader builds a customer's CEP from cepPrefix plus three digits, and the phone from ddd.
    static const std::vector<DemoCity> cities = {
        {QStringLiteral("São Paulo"), "SP", 3550308, "01310", "11"},
        {QStringLiteral("Campinas"), "SP", 3509502, "13015", "19"},
        {QStringLiteral("Rio de Janeiro"), "RJ", 3304557, "22041", "21"},
        {QStringLiteral("Belo Horizonte"), "MG", 3106200, "30130", "31"},
        {QStringLiteral("Curitiba"), "PR", 4106902, "80010", "41"},
        {QStringLiteral("Porto Alegre"), "RS", 4314902, "90010", "51"},
        {QStringLiteral("Florianópolis"), "SC", 4205407, "88010", "48"},
        {QStringLiteral("Salvador"), "BA", 2927408, "40020", "71"},
        {QStringLiteral("Recife"), "PE", 2611606, "50030", "81"},
        {QStringLiteral("Goiânia"), "GO", 5208707, "74003", "62"},
        {QStringLiteral("Ribeirão Preto"), "SP", 3543402, "14010", "16"},
        {QStringLiteral("Niterói"), "RJ", 3303302, "24020", "21"},
    };
    return cities;
}

const std::vector<DemoStore>& DemoStores() {
    // city indexes DemoCities(), so 0 is São Paulo and 4 is Curitiba. The loader also uses
    // numero's integer value (1..5) to index its per-store order and invoice counters, which hold
    // six slots.
    static const std::vector<DemoStore> stores = {
        {"01", QStringLiteral("LOJA PAULISTA"), QStringLiteral("TOLBRIN VADUVUZU MODAS LTDA"),
         QStringLiteral("AVENIDA PAULISTA"), "1578", QStringLiteral("BELA VISTA"), 0,
         "12345678000195", "110042490114", "01310200", "1132851000"},
        {"02", QStringLiteral("LOJA CAMPINAS"), QStringLiteral("TOLBRIN VADUVUZU MODAS LTDA"),
         QStringLiteral("RUA BARÃO DE JAGUARA"), "1051", QStringLiteral("CENTRO"), 1,
         "12345678000276", "244123456117", "13015001", "1932334500"},
        {"03", QStringLiteral("LOJA COPACABANA"), QStringLiteral("TOLBRIN VADUVUZU MODAS RIO LTDA"),
         QStringLiteral("AVENIDA NOSSA SENHORA DE COPACABANA"), "680", QStringLiteral("COPACABANA"),
         2, "23456789000108", "86123456", "22050002", "2125471200"},
        {"04", QStringLiteral("LOJA SAVASSI"), QStringLiteral("TOLBRIN VADUVUZU MODAS MINAS LTDA"),
         QStringLiteral("RUA PERNAMBUCO"), "1000", QStringLiteral("SAVASSI"), 3, "34567890000144",
         "0623456780012", "30130151", "3132611400"},
        {"05", QStringLiteral("LOJA BATEL"), QStringLiteral("TOLBRIN VADUVUZU MODAS SUL LTDA"),
         QStringLiteral("AVENIDA DO BATEL"), "1868", QStringLiteral("BATEL"), 4, "45678901000170",
         "9012345678", "80420090", "4130249800"},
    };
    return stores;
}

const std::vector<QString>& DemoFirstNames() {
    // Accented names exercise PlainUpper: a customer's e-mail and Instagram handle are built from
    // one first name and one last name after their accents are stripped.
    static const std::vector<QString> names = {
        "Ana",       "Maria",    "João",      "José",     "Antônio", "Francisca", "Luís",
        "Márcia",    "Sérgio",   "Lúcia",     "Cláudia",  "Fábio",   "Mônica",    "Inês",
        "Conceição", "Raimundo", "Sebastião", "Patrícia", "Letícia", "Vinícius",  "Júlia",
        "Beatriz",   "Gonçalo",  "Débora",    "André",    "Flávia",  "Rogério",   "Tânia",
        "Célia",     "Otávio",   "Aurélio",   "Noêmia",   "Iracema", "Caio",      "Heloísa",
        "Rúbia",     "Bárbara",  "Simão",     "Valéria",  "Ícaro"};
    return names;
}

const std::vector<QString>& DemoLastNames() {
    // The apostrophe in D'Ávila is removed when e-mail addresses are built. Müller tests a letter
    // whose decomposed mark is dropped.
    static const std::vector<QString> names = {
        "Silva",     "Santos",    "Oliveira",  "Souza",    "Araújo",   "Gonçalves",
        "Conceição", "Brandão",   "Magalhães", "Simões",   "Lima",     "Pereira",
        "Ribeiro",   "Carvalho",  "Gomes",     "Rocha",    "Almeida",  "Nascimento",
        "Peçanha",   "Guimarães", "Damásio",   "Assunção", "Falcão",   "Romão",
        "Estêvão",   "Calógeras", "Müller",    "D'Ávila",  "Loureiro", "Teixeira"};
    return names;
}

const std::vector<QString>& DemoCompanies() {
    // Picked for customers drawn as companies. The loader also uses the first 30 characters as the
    // trade name.
    static const std::vector<QString> names = {
        "Boutique Irmãs Araújo Ltda",      "Ferragens Irmãos & Cia Ltda",
        "Confecções São João ME",          "Ateliê Maré Alta Eireli",
        "Comércio de Roupas Peçanha Ltda", "Moda & Estilo Guimarães ME"};
    return names;
}

const std::vector<QString>& DemoStreets() {
    // A customer's address is one of these plus a number from 10 to 3999.
    static const std::vector<QString> streets = {
        "Rua das Flores",          "Avenida Brasil",
        "Rua São Bento",           "Rua Sete de Setembro",
        "Avenida Getúlio Vargas",  "Rua Quinze de Novembro",
        "Travessa do Comércio",    "Rua Marechal Deodoro",
        "Alameda Santos",          "Rua Tiradentes",
        "Avenida Paraná",          "Rua Conselheiro Crispiniano",
        "Rua Barão do Rio Branco", "Praça da Sé"};
    return streets;
}

const std::vector<QString>& DemoDistricts() {
    // Drawn independently of the street and city, so combinations need not exist.
    static const std::vector<QString> districts = {
        "Centro",      "Jardim América", "Vila Mariana",     "Boa Viagem",
        "Savassi",     "Batel",          "Moinhos de Vento", "Pituba",
        "Setor Bueno", "Trindade",       "Botafogo",         "Higienópolis"};
    return districts;
}

const std::vector<DemoGrid>& DemoGrids() {
    // Sizes are in position order. The loader writes the tenth size into T0, so only CALÇADOS,
    // with ten sizes, fills that column. Position 10 of an item is written as "0".
    static const std::vector<DemoGrid> grids = {
        {"001", QStringLiteral("ADULTO LETRAS"), {"PP", "P", "M", "G", "GG", "XG"}},
        {"002",
         QStringLiteral("CALÇADOS"),
         {"34", "35", "36", "37", "38", "39", "40", "41", "42", "43"}},
        {"003", QStringLiteral("CALÇAS NUMERAÇÃO"), {"36", "38", "40", "42", "44", "46", "48"}},
        {"004", QStringLiteral("TAMANHO ÚNICO"), {"U"}},
        {"005", QStringLiteral("INFANTIL"), {"2", "4", "6", "8", "10", "12", "14", "16"}},
    };
    return grids;
}

const std::vector<DemoProduct>& DemoProducts() {
    // grid indexes DemoGrids(), so an item's position ranges over that grid's sizes: a CALÇADOS
    // product can take 1..10, a TAMANHO ÚNICO product only 1. The loader derives cost as price
    // times 45 over 100, rounded to the cent.
    static const std::vector<DemoProduct> products = {
        {"0101", "CAM-BAS-ALG", QStringLiteral("CAMISETA BÁSICA ALGODÃO"), 0, 59.90, "61091000",
         0.18},
        {"0102", "CAM-POLO-PIQ", QStringLiteral("CAMISA POLO PIQUET"), 0, 129.90, "61051000", 0.25},
        {"0103", "BLU-TRI-LEV", QStringLiteral("BLUSA DE TRICÔ LEVE"), 0, 149.90, "61102000", 0.30},
        {"0104", "VES-MID-EST", QStringLiteral("VESTIDO MIDI ESTAMPADO"), 0, 219.90, "62044300",
         0.35},
        {"0105", "JAQ-JEA-CLA", QStringLiteral("JAQUETA JEANS CLÁSSICA"), 0, 299.90, "62033900",
         0.80},
        {"0106", "MOL-FLA-UNI", QStringLiteral("MOLETOM FLANELADO UNISSEX"), 0, 189.90, "61102000",
         0.60},
        {"0201", "TEN-CAS-COU", QStringLiteral("TÊNIS CASUAL COURO"), 1, 349.90, "64039990", 0.90},
        {"0202", "SAN-RAS-TRA", QStringLiteral("SANDÁLIA RASTEIRA TRANÇADA"), 1, 119.90, "64029990",
         0.30},
        {"0203", "BOT-CAN-MED", QStringLiteral("BOTA CANO MÉDIO"), 1, 429.90, "64035990", 1.20},
        {"0301", "CAL-JEA-SKI", QStringLiteral("CALÇA JEANS SKINNY"), 2, 239.90, "62046200", 0.55},
        {"0302", "BER-SAR-SLI", QStringLiteral("BERMUDA SARJA SLIM"), 2, 139.90, "62034300", 0.40},
        {"0303", "SAI-PLI-MID", QStringLiteral("SAIA PLISSADA MIDI"), 2, 169.90, "62045300", 0.30},
        {"0401", "BOL-TIR-COU", QStringLiteral("BOLSA TIRACOLO COURO"), 3, 399.90, "42022200",
         0.70},
        {"0402", "CIN-COU-LIS", QStringLiteral("CINTO DE COURO LISO"), 3, 89.90, "42033000", 0.20},
        {"0403", "LEN-SED-EST", QStringLiteral("LENÇO DE SEDA ESTAMPADO"), 3, 99.90, "62141000",
         0.05},
        {"0501", "CON-INF-VER", QStringLiteral("CONJUNTO INFANTIL VERÃO"), 4, 119.90, "61112000",
         0.25},
        {"0502", "PIJ-INF-ALG", QStringLiteral("PIJAMA INFANTIL ALGODÃO"), 4, 79.90, "61083100",
         0.20},
    };
    return products;
}

const std::vector<QString>& DemoColours() {
    // Position k is colour code k+1, written two digits wide ("01".."12"), so inserting an entry
    // renumbers every later colour.
    static const std::vector<QString> colours = {
        "PRETO",        "BRANCO", "AZUL MARINHO", "VERMELHO",    "VERDE MILITAR", "BEGE",
        "CINZA MESCLA", "ROSA",   "AMARELO",      "JEANS CLARO", "MARROM",        "ESTAMPADO"};
    return colours;
}

namespace {

// Mod-11 check digit with weights 2, 3, ... restarting after `maxWeight`.
int mod11Digit(const QString& digits, int maxWeight) {
    // Digits are weighted from the rightmost, starting at 2 and going back to 2 after maxWeight.
    // For example, "12" with maxWeight 9 gives 2×2 + 1×3 = 7.
    int sum = 0, weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += digits[i].digitValue() * weight;
        weight = weight == maxWeight ? 2 : weight + 1;
    }
    // A remainder of 0 or 1 gives check digit 0, otherwise 11 minus the remainder: the sum 7 above
    // leaves 7, so the digit is 4.
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

// The base followed by its two check digits.
QString withCheckDigits(QString base, int maxWeight) {
    // The second digit is computed over the base plus the first, so these two lines must stay in
    // this order. With 11, CPF weights over nine and ten digits run 2..10 and 2..11 and never
    // wrap.
    base += QString::number(mod11Digit(base, maxWeight));
    base += QString::number(mod11Digit(base, maxWeight));
    return base;
}

} // namespace

QString MakeCpf(DemoRandom& rng) {
    // Nine random digits and two check digits: eleven in all.
    return withCheckDigits(rng.digits(9), 11);
}

QString MakeCnpj(DemoRandom& rng) {
    // Eight random digits and the fixed block 0001 make twelve. With weights cycling 2..9, the two
    // check digits bring the total to fourteen.
    return withCheckDigits(rng.digits(8) + QStringLiteral("0001"), 9);
}

QString MakeTrackingCode(DemoRandom& rng) {
    // The prefix is drawn after the number, so changing this order would change every later value
    // for the same seed.
    static const QStringList prefixes = {"AA", "LB", "OA", "PX", "QB", "SS"};
    const QString number = rng.digits(8);
    // Weights apply left to right over the eight digits, unlike mod11Digit.
    const int weights[] = {8, 6, 4, 2, 3, 5, 9, 7};
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += number[i].digitValue() * weights[i];
    // Remainders 1 and 0 give 10 and 11, which become 0 and 5. For example, a sum of 100 leaves 1,
    // so 11 − 1 = 10, which is written as 0.
    int dv = 11 - sum % 11;
    if (dv == 10)
        dv = 0;
    else if (dv == 11)
        dv = 5;
    return prefixes[rng.below(int(prefixes.size()))] + number + QString::number(dv) + "BR";
}

QString PlainUpper(const QString& text) {
    QString out;
    // Form D splits an accented letter into its base and combining marks, and dropping the
    // non-spacing marks keeps the base: "Conceição" becomes "CONCEICAO". Other characters, such as
    // apostrophes, are kept.
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out.toUpper();
}
