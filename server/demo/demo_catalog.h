#pragma once
// Fixed material of the demo data: stores, cities, names, products, grids and colours of a
// Brazilian clothing retailer, and the deterministic random source that picks from them.
#include <QString>

#include <cstdint>
#include <vector>

// splitmix64: the same seed gives the same data on every machine and compiler.
class DemoRandom {
public:
    explicit DemoRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // 0 <= result < n
    int below(int n) { return int(next() % std::uint64_t(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    double money(double lo, double hi); // two decimal places
    QString digits(int count);
    template <typename T> const T& pick(const std::vector<T>& list) {
        return list[size_t(below(int(list.size())))];
    }

private:
    std::uint64_t state_;
};

struct DemoCity {
    QString name;
    QString uf;
    int ibge;          // IBGE municipality code
    QString cepPrefix; // five digits
    QString ddd;
};

struct DemoStore {
    QString numero;
    QString nome;
    QString rsocial;
    QString enderes;
    QString numres;
    QString bairro;
    int city; // index into DemoCities()
    QString cnpj;
    QString ie;
    QString cep;
    QString fone;
};

struct DemoGrid {
    QString cod;
    QString descricao;
    std::vector<QString> sizes; // positions 1, 2, ... (position 10 is stored as 0)
};

struct DemoProduct {
    QString cod;
    QString codcom;
    QString descricao;
    int grid; // index into DemoGrids()
    double preco;
    QString ncm;
    double peso;
};

const std::vector<DemoCity>& DemoCities();
const std::vector<DemoStore>& DemoStores();
const std::vector<QString>& DemoFirstNames();
const std::vector<QString>& DemoLastNames();
const std::vector<QString>& DemoCompanies();
const std::vector<QString>& DemoStreets();
const std::vector<QString>& DemoDistricts();
const std::vector<DemoGrid>& DemoGrids();
const std::vector<DemoProduct>& DemoProducts();
const std::vector<QString>& DemoColours(); // index + 1 is the colour code

// Brazilian document numbers with valid check digits.
QString MakeCpf(DemoRandom& rng);
QString MakeCnpj(DemoRandom& rng);
// A postal tracking code with its check digit ("AA123456785BR").
QString MakeTrackingCode(DemoRandom& rng);
// Text without accents, upper case (names on sales documents and e-mail addresses).
QString PlainUpper(const QString& text);
