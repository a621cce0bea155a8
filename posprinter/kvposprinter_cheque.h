#pragma once
// What the cheque operations of the receipt printer rely on: the per-bank positions of the
// printed fields, the amount written in words, and the bank code of a CMC7 line.
#include <QByteArray>
#include <QString>

#include <vector>

// A field's place on the cheque, in the layout's units from its top left corner.
struct TKvPosChequeCampo {
    int X = 0;
    int Y = 0;
};

struct TKvPosCheque {
    int Banco = 0;
    int Largura = 0; // the cheque's size in the same units as the fields
    int Altura = 0;
    TKvPosChequeCampo Valor;
    TKvPosChequeCampo Extenso;
    TKvPosChequeCampo Favorecido;
    TKvPosChequeCampo Cidade;
    TKvPosChequeCampo Dia;
    TKvPosChequeCampo Mes;
    TKvPosChequeCampo Ano;
    TKvPosChequeCampo Complemento;
};

class TKvPosCheques {
public:
    // Replaces the layout of the same bank.
    void Add(const TKvPosCheque& cheque);
    void Clear() { cheques_.clear(); }
    int Count() const { return static_cast<int>(cheques_.size()); }
    // The bank's layout; another bank's (the first added) when it has none; none when the
    // list is empty.
    const TKvPosCheque* Achar(int banco) const;

private:
    std::vector<TKvPosCheque> cheques_;
};

// The amount in Brazilian Portuguese words, rounded to cents: 1234.56 is "mil, duzentos e
// trinta e quatro reais e cinquenta e seis centavos".
QString ValorPorExtenso(double valor);

// The bank code of a CMC7 line (its first three digits); 0 when it has fewer.
int BancoDoCMC7(const QByteArray& cmc7);
