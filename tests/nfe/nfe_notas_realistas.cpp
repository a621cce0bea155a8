/*
 * Generates a fixed set of realistic NF-e 4.00 documents, one for each entry of the profile table
 * kPerfis. Each document is an NFe plus its authorisation protocol inside an nfeProc.
 * GerarNFeRealista builds a NotaRealista for index n. Its Gerar first draws every item from a
 * random generator seeded by n, then sums the items into the note's totals, computes the access
 * key, and only then writes the groups in document order from the stored items and totals. Amounts
 * are held as integers, in cents or in units of 10^-places, and turned into text by Decimal, so
 * instalments and payments add up to vNF exactly. The seed depends only on n and the draws happen
 * in a fixed order, so the same n always yields the same text; reordering any draw changes the
 * output.
 */
#include "nfe_notas_realistas.h"

#include "nfe_xml_escrito.h"

#include <QRandomGenerator>
#include <QStringList>

#include <cmath>

namespace {

using EscritaXml::Xml;

// What kind of note: how many items, how large its amounts, which boxes it fills.
struct Perfil {
    // Returned unchanged by DescricaoNFeRealista; it takes no part in the XML.
    const char* descricao = "";
    int itens = 1;
    // Counted in whole units: NovoItem multiplies it by 10^casasQuantidade, so 500 with 4 places
    // draws a quantity from 0.0001 to 500.0000.
    int quantidade = 1;       // the most units of an item
    // Each item's actual price is drawn between 0.2 and 2.0 times this value.
    double unitario = 1;      // a typical unit price, in reais
    // Values below 2 are not scaled correctly by NovoItem; every profile uses 2 or more.
    int casasUnitario = 2;    // the decimals unit prices are written with
    int casasQuantidade = 0;  // and quantities
    // The drawn limit lies between a third of this and this, though a base product name longer
    // than the limit is kept whole.
    int descricaoMaxima = 60; // the longest product description, in characters
    bool simples = false;     // Simples Nacional (CSOSN) instead of the normal regime (CST)
    // descontos discounts every even item, st charges substitution tax on items with i % 3 == 1,
    // and the other flags add freight, insurance, other expenses, IPI and the approximate-tax
    // amounts.
    bool descontos = false, ipi = false, st = false, frete = false, seguro = false, outras = false,
         tributos = false;
    // duplicatas of 0 omits cobr, and volumes of 0 writes modFrete 9 with no carrier; pagamentos
    // must be at least 1, because Pag divides by it.
    int duplicatas = 0, pagamentos = 1, volumes = 0;
    // A target length for infCpl; Frases cuts the text to it and trims.
    int informacoes = 100;  // characters of complementary information
    bool locais = false;    // pickup and delivery places
    bool infAdProd = false; // additional information on the items
    // An export: no ICMS base or value, the foreign id in dest, and the exporta group.
    bool estrangeiro = false;
};

// Indexed directly by n in the constructor and in DescricaoNFeRealista, with no range check, so n
// must be below kNotasRealistas.
constexpr Perfil kPerfis[kNotasRealistas] = {
    {.descricao = "counter sale of three items to a consumer",
     .itens = 3,
     .quantidade = 6,
     .unitario = 35,
     .descricaoMaxima = 40,
     .tributos = true,
     .informacoes = 80},
    {.descricao = "wholesale of 45 items with discounts, substitution tax and duplicates",
     .itens = 45,
     .quantidade = 48,
     .unitario = 120,
     .descricaoMaxima = 110,
     .descontos = true,
     .st = true,
     .frete = true,
     .outras = true,
     .tributos = true,
     .duplicatas = 6,
     .volumes = 3,
     .informacoes = 600,
     .infAdProd = true},
    {.descricao = "over a billion reais of turbines, every amount of the tax box filled",
     .itens = 4,
     .quantidade = 1,
     .unitario = 300000000,
     .descricaoMaxima = 90,
     .descontos = true,
     .ipi = true,
     .st = true,
     .frete = true,
     .seguro = true,
     .outras = true,
     .tributos = true,
     .duplicatas = 12,
     .pagamentos = 2,
     .volumes = 2,
     .informacoes = 400,
     .locais = true},
    {.descricao = "Simples Nacional shop, 15 items paid by PIX and card",
     .itens = 15,
     .quantidade = 12,
     .unitario = 49.9,
     .descricaoMaxima = 70,
     .simples = true,
     .descontos = true,
     .frete = true,
     .tributos = true,
     .pagamentos = 3,
     .volumes = 1,
     .informacoes = 300},
    {.descricao = "industry, 120 items with IPI, four-decimal quantities and prices",
     .itens = 120,
     .quantidade = 500,
     .unitario = 18.5,
     .casasUnitario = 4,
     .casasQuantidade = 4,
     .descricaoMaxima = 100,
     .ipi = true,
     .frete = true,
     .seguro = true,
     .tributos = true,
     .duplicatas = 24,
     .volumes = 2,
     .informacoes = 900},
    {.descricao = "building materials, 60 items of long descriptions and additional information",
     .itens = 60,
     .quantidade = 120,
     .unitario = 75,
     .casasUnitario = 3,
     .casasQuantidade = 3,
     .descricaoMaxima = 120,
     .descontos = true,
     .ipi = true,
     .st = true,
     .frete = true,
     .outras = true,
     .tributos = true,
     .duplicatas = 10,
     .pagamentos = 2,
     .volumes = 4,
     .informacoes = 1500,
     .locais = true,
     .infAdProd = true},
    {.descricao = "a single machine of tens of millions in 20 instalments",
     .itens = 1,
     .quantidade = 1,
     .unitario = 45678901.23,
     .descricaoMaxima = 120,
     .ipi = true,
     .frete = true,
     .seguro = true,
     .outras = true,
     .tributos = true,
     .duplicatas = 20,
     .volumes = 1,
     .informacoes = 700,
     .locais = true},
    {.descricao = "export to a foreign buyer, 10 items",
     .itens = 10,
     .quantidade = 40,
     .unitario = 2500,
     .casasQuantidade = 2,
     .descricaoMaxima = 80,
     .frete = true,
     .seguro = true,
     .duplicatas = 3,
     .volumes = 5,
     .informacoes = 500,
     .estrangeiro = true},
    {.descricao = "grocery distributor, 250 items of ten-decimal unit prices",
     .itens = 250,
     .quantidade = 24,
     .unitario = 3.1,
     .casasUnitario = 10,
     .casasQuantidade = 3,
     .descricaoMaxima = 60,
     .descontos = true,
     .st = true,
     .frete = true,
     .tributos = true,
     .duplicatas = 4,
     .pagamentos = 2,
     .volumes = 2,
     .informacoes = 350},
    {.descricao = "electronics, 30 items of six-figure prices paid eight ways",
     .itens = 30,
     .quantidade = 30,
     .unitario = 400000,
     .descricaoMaxima = 100,
     .descontos = true,
     .ipi = true,
     .st = true,
     .frete = true,
     .seguro = true,
     .outras = true,
     .tributos = true,
     .duplicatas = 8,
     .pagamentos = 8,
     .volumes = 3,
     .informacoes = 1200,
     .locais = true},
    {.descricao = "every box filled: 60 duplicates, 16 payments, 5 volumes, long additional data",
     .itens = 80,
     .quantidade = 60,
     .unitario = 950,
     .casasQuantidade = 2,
     .descricaoMaxima = 120,
     .descontos = true,
     .ipi = true,
     .st = true,
     .frete = true,
     .seguro = true,
     .outras = true,
     .tributos = true,
     .duplicatas = 60,
     .pagamentos = 16,
     .volumes = 5,
     .informacoes = 2500,
     .locais = true,
     .infAdProd = true},
    {.descricao = "pharmacy, 35 items of cents and fractions",
     .itens = 35,
     .quantidade = 10,
     .unitario = 0.37,
     .casasUnitario = 4,
     .casasQuantidade = 3,
     .descricaoMaxima = 50,
     .simples = true,
     .descontos = true,
     .outras = true,
     .tributos = true,
     .pagamentos = 2,
     .volumes = 1,
     .informacoes = 150,
     .infAdProd = true},
};

// Pools the generator draws from: a product name, then details appended by Descricao.
const char* const kProdutos[] = {
    "PARAFUSO SEXTAVADO ZINCADO",
    "CABO FLEXIVEL 750V",
    "TINTA ACRILICA FOSCA",
    "CAMISETA ALGODAO PENTEADO",
    "NOTEBOOK 15,6 POLEGADAS",
    "ARROZ TIPO 1 PACOTE",
    "OLEO DE SOJA REFINADO",
    "TURBINA A VAPOR CONDENSACAO",
    "ROLAMENTO DE ESFERAS",
    "CIMENTO PORTLAND CP II",
    "VERGALHAO CA-50",
    "DIPIRONA SODICA 500MG",
    "MONITOR LED 27 POLEGADAS",
    "MOTOR ELETRICO TRIFASICO",
    "PISO PORCELANATO POLIDO",
    "CAFE TORRADO E MOIDO",
    "DETERGENTE LIQUIDO NEUTRO",
    "TELHA CERAMICA PORTUGUESA",
};

const char* const kDetalhes[] = {
    "M10 X 50MM",
    "2,5MM AZUL ROLO 100M",
    "BRANCO NEVE 18L",
    "TAMANHO GG COR PRETA",
    "16GB SSD 512GB",
    "5KG",
    "900ML",
    "POTENCIA 50MW",
    "REF 6205-2RS",
    "SACO 50KG",
    "12,5MM BARRA 12M",
    "CAIXA COM 10 COMPRIMIDOS",
    "LINHA INDUSTRIAL",
    "220/380V 60HZ",
    "CLASSE A",
    "EMBALAGEM ECONOMICA",
    "LOTE 2024/118",
    "GARANTIA DE 12 MESES",
};

// UTF-8 text with accents, read through fromUtf8, so infCpl and infAdProd carry non-ASCII
// characters.
const char* const kFrases[] = {
    "Documento emitido por ME ou EPP optante pelo Simples Nacional.",
    "Pedido de compra 4500123987 do cliente.",
    "Entrega agendada das 8h às 17h, portaria 3, falar com o almoxarifado.",
    "ICMS retido por substituição tributária conforme protocolo vigente.",
    "Valor aproximado dos tributos conforme a Lei 12.741/2012, fonte IBPT.",
    "Não aceitamos devolução de mercadoria sem prévia autorização por escrito.",
    "Mercadoria conferida no ato da entrega; reclamações em até 7 dias.",
    "Pagamento por boleto bancário; após o vencimento, multa de 2% e juros de 1% ao mês.",
};

// A decimal text of `valor` in units of 10^-casas ("123456" with 2 places: "1234.56").
QString Decimal(qint64 valor, int casas) {
    // Works on the magnitude and puts the sign back afterwards: -1234 with 2 places gives "12.34"
    // and then "-12.34".
    const bool negativo = valor < 0;
    // Left-padding to casas + 1 digits keeps a zero before the point: 5 with 2 places becomes
    // "005", then "0.05".
    QString digitos =
        QString::number(negativo ? -valor : valor).rightJustified(casas + 1, QLatin1Char('0'));
    if (casas > 0)
        digitos.insert(digitos.size() - casas, u'.');
    return negativo ? u'-' + digitos : digitos;
}

// 10^casas by repeated multiplication; the largest use, 10 places, still fits in qint64.
qint64 Potencia(int casas) {
    qint64 p = 1;
    while (casas-- > 0)
        p *= 10;
    return p;
}

// a * b / divisor, rounded half away from zero, without overflow on the way.
qint64 ProdutoArredondado(qint64 a, qint64 b, qint64 divisor) {
    // Widening to 128 bits keeps quantity times a ten-place price from overflowing. Adding half
    // the divisor before the truncating division rounds a positive half up: 5000000 (500.0000)
    // times 185000 (18.5000) over 10^6 gives 925000 cents, 9250.00.
    const __int128 p = __int128(a) * b;
    return qint64((p + divisor / 2) / divisor);
}

// The rate is in hundredths of a percent, so 1800 is 18%: 10000 cents gives 1800 cents, and half a
// cent rounds up, as 1 cent at 50% gives 1.
qint64 Percentual(qint64 centavos, int centesimosDePorcento) {
    return ProdutoArredondado(centavos, centesimosDePorcento, 10000);
}

// valor, desconto, base and the tax amounts are in cents.
struct Item {
    QString descricao, informacao;
    qint64 quantidade = 0; // in units of 10^-casasQuantidade
    qint64 unitario = 0;   // in units of 10^-casasUnitario
    qint64 valor = 0, desconto = 0, base = 0, icms = 0, baseST = 0, st = 0, ipi = 0;
    int aliquota = 0, aliquotaIPI = 0; // in hundredths of a percent
};

// All in cents, filled once by Somar and read by Total, Cobr and Pag.
struct Totais {
    qint64 base = 0, icms = 0, baseST = 0, st = 0, produtos = 0, frete = 0, seguro = 0,
           desconto = 0, ipi = 0, outras = 0, nota = 0, tributos = 0;
};

// Keeps one note's state. Gerar fills itens_ and t_ before any group is written, and the groups
// only read them back.
class NotaRealista {
public:
    // The seed 7919 * (n + 1) differs per profile and is fixed, which makes each note
    // reproducible.
    explicit NotaRealista(int n)
        : p_(kPerfis[n]), n_(n), x_(QString()), r_(quint32(7919 * (n + 1))) {}

    // The items must be drawn and summed before the writing starts, because Cobr, Pag and Total
    // read t_, and Det reads itens_.
    QString Gerar() {
        for (int i = 0; i < p_.itens; ++i)
            itens_.push_back(NovoItem(i));
        Somar();
        // The key depends only on n_ and the regime, not on the items.
        const QString chave = Chave();
        x_.g(
            QStringLiteral("NFe"),
            [&] {
                x_.g(
                    QStringLiteral("infNFe"), [&] { InfNFe(chave); },
                    QStringLiteral("Id=\"NFe%1\" versao=\"4.00\"").arg(chave));
            },
            QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\""));
        // The protocol is built in a second writer, and both texts are joined by hand inside the
        // nfeProc root, whose namespace is declared once there.
        const QString nfe = x_.texto();
        Xml prot{QString()};
        prot.g(
            QStringLiteral("protNFe"),
            [&] {
                prot.g(QStringLiteral("infProt"), [&] {
                    prot.c(QStringLiteral("tpAmb"), QStringLiteral("1"))
                        .c(QStringLiteral("verAplic"), QStringLiteral("SP_NFE_PL009_V4"))
                        .c(QStringLiteral("chNFe"), chave)
                        .c(QStringLiteral("dhRecbto"), QStringLiteral("2024-03-12T10:15:31-03:00"))
                        .c(QStringLiteral("nProt"),
                           QStringLiteral("13524000%1").arg(n_ + 1, 7, 10, QLatin1Char('0')))
                        .c(QStringLiteral("digVal"), QStringLiteral("q7Xr0Sg1mV7nZ5V1yQe0cA2XjJw="))
                        .c(QStringLiteral("cStat"), QStringLiteral("100"))
                        .c(QStringLiteral("xMotivo"), QStringLiteral("Autorizado o uso da NF-e"));
                });
            },
            QStringLiteral("versao=\"4.00\""));
        return QStringLiteral("<nfeProc versao=\"4.00\" "
                              "xmlns=\"http://www.portalfiscal.inf.br/nfe\">%1%2</nfeProc>")
            .arg(nfe, prot.texto());
    }

private:
    // An inclusive range: bounded(k) yields 0 to k - 1, so Entre(1, 15) yields 1 to 15.
    int Entre(int de, int ate) { return de + int(r_.bounded(ate - de + 1)); }

    // Starts from one product name and keeps appending random details, spaces between them, until
    // the next one would pass the drawn maximum. The same detail may appear twice.
    QString Descricao() {
        QString d = QString::fromUtf8(kProdutos[r_.bounded(int(std::size(kProdutos)))]);
        const int maximo = Entre(p_.descricaoMaxima / 3, p_.descricaoMaxima);
        while (true) {
            const QString mais =
                QString::fromUtf8(kDetalhes[r_.bounded(int(std::size(kDetalhes)))]);
            // The test comes before the append, so the details never exceed the maximum, but the
            // base name alone may.
            if (d.size() + 1 + mais.size() > maximo)
                return d;
            d += u' ' + mais;
        }
    }

    // Joins random sentences, each followed by a space, until the text reaches tamanho, then cuts
    // at tamanho and trims. The result may end mid-word and may fall a character short of tamanho.
    QString Frases(int tamanho) {
        QString t;
        while (t.size() < tamanho)
            t += QString::fromUtf8(kFrases[r_.bounded(int(std::size(kFrases)))]) + u' ';
        return t.left(tamanho).trimmed();
    }

    // Each call consumes random draws in a fixed order: description, optional information,
    // quantity, price, extra decimals, discount and rate. Moving a draw changes every later item.
    Item NovoItem(int i) {
        Item it;
        it.descricao = Descricao();
        // Only every third item, starting with the first, carries 40 to 240 characters of
        // additional information.
        if (p_.infAdProd && i % 3 == 0)
            it.informacao = Frases(Entre(40, 240));
        const qint64 escalaQ = Potencia(p_.casasQuantidade);
        // bounded(double) yields a value in [0, max); truncation plus 1 gives 1 to quantidade *
        // 10^casasQuantidade units.
        it.quantidade = 1 + qint64(r_.bounded(double(p_.quantidade * escalaQ)));
        const double unitario = p_.unitario * (0.2 + r_.generateDouble() * 1.8);
        const qint64 escalaU = Potencia(p_.casasUnitario);
        // The price is rounded to cents and then rescaled to casasUnitario places: with 4 places,
        // 12.34 becomes 1234 * 100 = 123400.
        it.unitario =
            qint64(std::llround(unitario * 100)) * (escalaU / 100 > 0 ? escalaU / 100 : 1);
        // Fills the places past the cents with 1 to 99 for 4 places. With 10 places the addition
        // is capped at 999999, so only the last six places vary.
        if (p_.casasUnitario > 2) // the last decimals filled too
            it.unitario += Entre(1, int(qMin<qint64>(escalaU / 100 - 1, 999999)));
        // Quantity times price carries casasQuantidade + casasUnitario places. Dividing by
        // 10^(both - 2) leaves cents, rounded.
        it.valor = ProdutoArredondado(it.quantidade, it.unitario, escalaQ * escalaU / 100);
        // Even items get a discount of 1% to 15% of their value.
        if (p_.descontos && i % 2 == 0)
            it.desconto = Percentual(it.valor, Entre(100, 1500));
        it.base = it.valor - it.desconto;
        // ICMS rates in hundredths of a percent (7% to 20.5%). The rate is drawn for every item,
        // even where no ICMS is charged, so the draw sequence stays the same across regimes.
        static const int aliquotas[] = {700, 1200, 1800, 1900, 2050};
        it.aliquota = aliquotas[r_.bounded(int(std::size(aliquotas)))];
        // Simples and export notes keep icms at 0, and Imposto writes no ICMS amounts for them.
        if (!p_.simples && !p_.estrangeiro)
            it.icms = Percentual(it.base, it.aliquota);
        // The base is raised by 40% and taxed at 18%, less the item's own ICMS. With base 10000
        // and rate 1800: icms 1800, baseST 14000, st 2520 - 1800 = 720. These constants must match
        // the pMVAST and pICMSST literals in Imposto.
        if (p_.st && i % 3 == 1) {
            it.baseST = Percentual(it.base, 14000);
            it.st = Percentual(it.baseST, 1800) - it.icms;
        }
        // IPI is 1% to 15%, charged on the value before discount, as IPITrib's vBC shows.
        if (p_.ipi) {
            it.aliquotaIPI = Entre(1, 15) * 100;
            it.ipi = Percentual(it.valor, it.aliquotaIPI);
        }
        return it;
    }

    void Somar() {
        for (const Item& it : itens_) {
            t_.produtos += it.valor;
            t_.desconto += it.desconto;
            // The ICMS base total stays 0 for Simples and export notes, in line with their items
            // carrying no vBC.
            t_.base += p_.simples || p_.estrangeiro ? 0 : it.base;
            t_.icms += it.icms;
            t_.baseST += it.baseST;
            t_.st += it.st;
            t_.ipi += it.ipi;
        }
        // Freight, insurance and other expenses are 2.5%, 0.8% and 0.45% of the products' value.
        // They appear only in the totals.
        if (p_.frete)
            t_.frete = Percentual(t_.produtos, 250);
        if (p_.seguro)
            t_.seguro = Percentual(t_.produtos, 80);
        if (p_.outras)
            t_.outras = Percentual(t_.produtos, 45);
        // vNF is products less discounts plus substitution tax, freight, insurance, other expenses
        // and IPI. Cobr and Pag split this amount.
        t_.nota = t_.produtos - t_.desconto + t_.st + t_.frete + t_.seguro + t_.outras + t_.ipi;
        // The approximate tax is 31.45% of vNF; each item's vTotTrib takes the same rate on the
        // item's value.
        if (p_.tributos)
            t_.tributos = Percentual(t_.nota, 3145);
    }

    // The access key, with its check digit (modulo 11, weights 2 to 9 from the right).
    QString Chave() const {
        // The emitter CNPJ and the number 4321 + n_ placed in the key must match the literals in
        // Emit and the nNF written in Ide.
        const QString corpo =
            QStringLiteral("352403%1550010%2%3")
                .arg(p_.simples ? QStringLiteral("11222333000181")
                                : QStringLiteral("61585865000151"))
                .arg(4321 + n_, 9, 10, QLatin1Char('0'))
                .arg(QStringLiteral("1%1").arg(7919 * (n_ + 3), 8, 10, QLatin1Char('0')));
        int soma = 0;
        // Weights run 2, 3, ..., 9 from the rightmost digit, then start again at 2.
        for (qsizetype i = corpo.size() - 1, peso = 2; i >= 0; --i, peso = peso == 9 ? 2 : peso + 1)
            soma += corpo[i].digitValue() * int(peso);
        const int resto = soma % 11;
        // A remainder of 0 or 1 gives check digit 0, otherwise 11 minus the remainder: a sum of
        // 101 leaves 2 and gives 9.
        return corpo + QString::number(resto < 2 ? 0 : 11 - resto);
    }

    // The groups are written in this order, so the element order follows the call order. infAdic
    // is always present, exporta only for export.
    void InfNFe(const QString& chave) {
        Ide(chave);
        Emit();
        Dest();
        // Both places reuse one address and CNPJ and differ only in the name.
        if (p_.locais) {
            Local(QStringLiteral("retirada"), QStringLiteral("CENTRO DE DISTRIBUICAO LOGISTICO "
                                                             "DO VALE DO PARAIBA UNIDADE II"));
            Local(QStringLiteral("entrega"), QStringLiteral("CANTEIRO DE OBRAS DA USINA "
                                                            "TERMELETRICA NORTE FLUMINENSE"));
        }
        for (int i = 0; i < int(itens_.size()); ++i)
            Det(i);
        Total();
        Transp();
        Cobr();
        Pag();
        // The fiscal note on ICMS credit appears only for Simples Nacional notes.
        x_.g(QStringLiteral("infAdic"), [&] {
            if (p_.simples)
                x_.c(QStringLiteral("infAdFisco"),
                     QStringLiteral("Permite o aproveitamento do crédito de ICMS no valor "
                                    "correspondente à alíquota de 2,56%, nos termos do art. 23 "
                                    "da LC 123/2006."));
            x_.c(QStringLiteral("infCpl"), Frases(p_.informacoes));
        });
        if (p_.estrangeiro)
            x_.g(QStringLiteral("exporta"), [&] {
                x_.c(QStringLiteral("UFSaidaPais"), QStringLiteral("SP"))
                    .c(QStringLiteral("xLocExporta"), QStringLiteral("PORTO DE SANTOS"));
            });
        x_.g(QStringLiteral("infRespTec"), [&] {
            x_.c(QStringLiteral("CNPJ"), QStringLiteral("99000111000122"))
                .c(QStringLiteral("xContato"), QStringLiteral("Suporte ERP"))
                .c(QStringLiteral("email"), QStringLiteral("suporte@example.com"))
                .c(QStringLiteral("fone"), QStringLiteral("1140040000"));
        });
    }

    void Ide(const QString& chave) {
        x_.g(QStringLiteral("ide"), [&] {
            // cNF is the eight characters taken from the key at position 35, and cDV is the key's
            // last character, so both stay consistent with the Id.
            x_.c(QStringLiteral("cUF"), QStringLiteral("35"))
                .c(QStringLiteral("cNF"), chave.mid(35, 8))
                .c(QStringLiteral("natOp"),
                   p_.estrangeiro ? QStringLiteral("EXPORTACAO DE MERCADORIA")
                                  : QStringLiteral("VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA "
                                                   "DE TERCEIROS"))
                .c(QStringLiteral("mod"), QStringLiteral("55"))
                .c(QStringLiteral("serie"), QStringLiteral("1"))
                .c(QStringLiteral("nNF"), QString::number(4321 + n_))
                .c(QStringLiteral("dhEmi"), QStringLiteral("2024-03-12T10:14:58-03:00"))
                .c(QStringLiteral("dhSaiEnt"), QStringLiteral("2024-03-12T16:30:00-03:00"))
                .c(QStringLiteral("tpNF"), QStringLiteral("1"))
                .c(QStringLiteral("idDest"),
                   p_.estrangeiro ? QStringLiteral("3") : QStringLiteral("1"))
                .c(QStringLiteral("cMunFG"), QStringLiteral("3550308"))
                .c(QStringLiteral("tpImp"), QStringLiteral("1"))
                .c(QStringLiteral("tpEmis"), QStringLiteral("1"))
                .c(QStringLiteral("cDV"), chave.right(1))
                .c(QStringLiteral("tpAmb"), QStringLiteral("1"))
                .c(QStringLiteral("finNFe"), QStringLiteral("1"))
                .c(QStringLiteral("indFinal"), QStringLiteral("0"))
                .c(QStringLiteral("indPres"), QStringLiteral("1"))
                .c(QStringLiteral("indIntermed"), QStringLiteral("0"))
                .c(QStringLiteral("procEmi"), QStringLiteral("0"))
                .c(QStringLiteral("verProc"), QStringLiteral("ERP 7.4.2"));
        });
    }

    // longo chooses between a long and a short set of address texts. City code, UF, CEP and
    // country are the same in both.
    void Endereco(const QString& grupo, bool longo) {
        x_.g(grupo, [&] {
            x_.c(QStringLiteral("xLgr"),
                 longo ? QStringLiteral("RODOVIA PRESIDENTE DUTRA KM 225 PISTA SENTIDO RIO")
                       : QStringLiteral("RUA AUGUSTA"))
                .c(QStringLiteral("nro"), longo ? QStringLiteral("S/N") : QStringLiteral("1508"))
                .c(QStringLiteral("xCpl"),
                   longo ? QStringLiteral("GALPAO 7 MODULO B") : QStringLiteral("LOJA 2"))
                .c(QStringLiteral("xBairro"), longo ? QStringLiteral("DISTRITO INDUSTRIAL "
                                                                     "DOUTOR WALDEMAR FORTUNATO")
                                                    : QStringLiteral("CONSOLACAO"))
                .c(QStringLiteral("cMun"), QStringLiteral("3550308"))
                .c(QStringLiteral("xMun"),
                   longo ? QStringLiteral("SAO JOSE DOS CAMPOS") : QStringLiteral("SAO PAULO"))
                .c(QStringLiteral("UF"), QStringLiteral("SP"))
                .c(QStringLiteral("CEP"), QStringLiteral("01305100"))
                .c(QStringLiteral("cPais"), QStringLiteral("1058"))
                .c(QStringLiteral("xPais"), QStringLiteral("BRASIL"))
                .c(QStringLiteral("fone"), QStringLiteral("1132104400"));
        });
    }

    // The emitter's CNPJ and CRT follow the regime, its name alternates on even and odd n_, and
    // its address is the long one when n_ % 3 == 0.
    void Emit() {
        x_.g(QStringLiteral("emit"), [&] {
            x_.c(QStringLiteral("CNPJ"),
                 p_.simples ? QStringLiteral("11222333000181") : QStringLiteral("61585865000151"))
                .c(QStringLiteral("xNome"),
                   n_ % 2 == 0 ? QStringLiteral("COMERCIAL PAULISTA DE FERRAGENS E MATERIAIS "
                                                "DE CONSTRUCAO LTDA")
                               : QStringLiteral("LOJA MODELO LTDA"))
                .c(QStringLiteral("xFant"), QStringLiteral("LOJA MODELO"));
            Endereco(QStringLiteral("enderEmit"), n_ % 3 == 0);
            x_.c(QStringLiteral("IE"), QStringLiteral("111222333444"))
                .c(QStringLiteral("CRT"), p_.simples ? QStringLiteral("1") : QStringLiteral("3"));
        });
    }

    // Export notes carry the foreign id, notes with n_ % 4 == 0 carry a CPF, and the rest carry a
    // CNPJ.
    void Dest() {
        x_.g(QStringLiteral("dest"), [&] {
            if (p_.estrangeiro)
                x_.c(QStringLiteral("idEstrangeiro"), QStringLiteral("DE811907980"));
            else if (n_ % 4 == 0)
                x_.c(QStringLiteral("CPF"), QStringLiteral("12345678909"));
            else
                x_.c(QStringLiteral("CNPJ"), QStringLiteral("33000167000101"));
            x_.c(QStringLiteral("xNome"),
                 n_ % 2 == 1 ? QStringLiteral("CONSTRUTORA E INCORPORADORA HORIZONTE AZUL DE "
                                              "EMPREENDIMENTOS IMOBILIARIOS S.A.")
                             : QStringLiteral("MARIA APARECIDA DOS SANTOS"));
            Endereco(QStringLiteral("enderDest"), n_ % 2 == 1);
            // A CPF recipient gets indIEDest 9 and no IE element; the others get 1 and an IE.
            x_.c(QStringLiteral("indIEDest"),
                 n_ % 4 == 0 ? QStringLiteral("9") : QStringLiteral("1"));
            if (n_ % 4 != 0)
                x_.c(QStringLiteral("IE"), QStringLiteral("110042490114"));
            x_.c(QStringLiteral("email"), QStringLiteral("compras@example.com"));
        });
    }

    void Local(const QString& grupo, const QString& nome) {
        x_.g(grupo, [&] {
            x_.c(QStringLiteral("CNPJ"), QStringLiteral("44555666000170"))
                .c(QStringLiteral("xNome"), nome)
                .c(QStringLiteral("xLgr"), QStringLiteral("AVENIDA DAS NACOES UNIDAS"))
                .c(QStringLiteral("nro"), QStringLiteral("14401"))
                .c(QStringLiteral("xCpl"), QStringLiteral("TORRE 3 CONJUNTO 1201"))
                .c(QStringLiteral("xBairro"), QStringLiteral("CHACARA SANTO ANTONIO"))
                .c(QStringLiteral("cMun"), QStringLiteral("3304557"))
                .c(QStringLiteral("xMun"), QStringLiteral("CAMPOS DOS GOYTACAZES"))
                .c(QStringLiteral("UF"), QStringLiteral("RJ"))
                .c(QStringLiteral("CEP"), QStringLiteral("28010000"))
                .c(QStringLiteral("fone"), QStringLiteral("2227334444"))
                .c(QStringLiteral("IE"), QStringLiteral("78945612"));
        });
    }

    // Reads the item drawn earlier and draws nothing itself. nItem counts from 1.
    void Det(int i) {
        const Item& it = itens_[std::size_t(i)];
        x_.g(
            QStringLiteral("det"),
            [&] {
                x_.g(QStringLiteral("prod"), [&] {
                    // The product code steps by 37 per item, so codes are distinct across all
                    // items.
                    x_.c(QStringLiteral("cProd"), QStringLiteral("%1").arg(70000 + 37 * i))
                        .c(QStringLiteral("cEAN"), QStringLiteral("SEM GTIN"))
                        .c(QStringLiteral("xProd"), it.descricao)
                        .c(QStringLiteral("NCM"), QStringLiteral("84061000"))
                        .c(QStringLiteral("CFOP"),
                           p_.estrangeiro ? QStringLiteral("7102") : QStringLiteral("5102"))
                        .c(QStringLiteral("uCom"),
                           i % 4 == 1 ? QStringLiteral("KG") : QStringLiteral("UN"))
                        .c(QStringLiteral("qCom"), Decimal(it.quantidade, p_.casasQuantidade))
                        .c(QStringLiteral("vUnCom"), Decimal(it.unitario, p_.casasUnitario))
                        .c(QStringLiteral("vProd"), Decimal(it.valor, 2))
                        .c(QStringLiteral("cEANTrib"), QStringLiteral("SEM GTIN"))
                        .c(QStringLiteral("uTrib"),
                           i % 4 == 1 ? QStringLiteral("KG") : QStringLiteral("UN"))
                        .c(QStringLiteral("qTrib"), Decimal(it.quantidade, p_.casasQuantidade))
                        .c(QStringLiteral("vUnTrib"), Decimal(it.unitario, p_.casasUnitario));
                    // Only discounted items, the even ones when the profile has discounts, carry
                    // vDesc.
                    if (it.desconto > 0)
                        x_.c(QStringLiteral("vDesc"), Decimal(it.desconto, 2));
                    x_.c(QStringLiteral("indTot"), QStringLiteral("1"));
                });
                Imposto(it);
                if (!it.informacao.isEmpty())
                    x_.c(QStringLiteral("infAdProd"), it.informacao);
            },
            QStringLiteral("nItem=\"%1\"").arg(i + 1));
    }

    // The choice of ICMS group is made in order: Simples first, then export, then items with
    // substitution tax, else the plain taxed group.
    void Imposto(const Item& it) {
        x_.g(QStringLiteral("imposto"), [&] {
            if (p_.tributos)
                x_.c(QStringLiteral("vTotTrib"), Decimal(Percentual(it.valor, 3145), 2));
            // pICMS passes the rate in hundredths of a percent through Decimal with 2 places, so
            // 1800 is written as "18.00".
            x_.g(QStringLiteral("ICMS"), [&] {
                if (p_.simples) {
                    x_.g(QStringLiteral("ICMSSN102"), [&] {
                        x_.c(QStringLiteral("orig"), QStringLiteral("0"))
                            .c(QStringLiteral("CSOSN"), QStringLiteral("102"));
                    });
                } else if (p_.estrangeiro) {
                    x_.g(QStringLiteral("ICMS40"), [&] {
                        x_.c(QStringLiteral("orig"), QStringLiteral("0"))
                            .c(QStringLiteral("CST"), QStringLiteral("41"));
                    });
                } else if (it.st > 0) {
                    x_.g(QStringLiteral("ICMS10"), [&] {
                        x_.c(QStringLiteral("orig"), QStringLiteral("0"))
                            .c(QStringLiteral("CST"), QStringLiteral("10"))
                            .c(QStringLiteral("modBC"), QStringLiteral("3"))
                            .c(QStringLiteral("vBC"), Decimal(it.base, 2))
                            .c(QStringLiteral("pICMS"), Decimal(it.aliquota, 2))
                            .c(QStringLiteral("vICMS"), Decimal(it.icms, 2))
                            .c(QStringLiteral("modBCST"), QStringLiteral("4"))
                            .c(QStringLiteral("pMVAST"), QStringLiteral("40.00"))
                            .c(QStringLiteral("vBCST"), Decimal(it.baseST, 2))
                            .c(QStringLiteral("pICMSST"), QStringLiteral("18.00"))
                            .c(QStringLiteral("vICMSST"), Decimal(it.st, 2));
                    });
                } else {
                    x_.g(QStringLiteral("ICMS00"), [&] {
                        x_.c(QStringLiteral("orig"), QStringLiteral("0"))
                            .c(QStringLiteral("CST"), QStringLiteral("00"))
                            .c(QStringLiteral("modBC"), QStringLiteral("3"))
                            .c(QStringLiteral("vBC"), Decimal(it.base, 2))
                            .c(QStringLiteral("pICMS"), Decimal(it.aliquota, 2))
                            .c(QStringLiteral("vICMS"), Decimal(it.icms, 2));
                    });
                }
            });
            // cEnq comes before IPITrib inside IPI.
            if (p_.ipi)
                x_.g(QStringLiteral("IPI"), [&] {
                    x_.c(QStringLiteral("cEnq"), QStringLiteral("999"));
                    x_.g(QStringLiteral("IPITrib"), [&] {
                        x_.c(QStringLiteral("CST"), QStringLiteral("50"))
                            .c(QStringLiteral("vBC"), Decimal(it.valor, 2))
                            .c(QStringLiteral("pIPI"), Decimal(it.aliquotaIPI, 2))
                            .c(QStringLiteral("vIPI"), Decimal(it.ipi, 2));
                    });
                });
            // PIS at 1.65% and COFINS at 7.60% of the item's base. Element names are built from
            // the group name: PISAliq, pPIS, vPIS, and the same for COFINS.
            for (const QString& grupo : {QStringLiteral("PIS"), QStringLiteral("COFINS")})
                x_.g(grupo, [&] {
                    x_.g(grupo + QStringLiteral("Aliq"), [&] {
                        const int aliquota = grupo == QLatin1String("PIS") ? 165 : 760;
                        x_.c(QStringLiteral("CST"), QStringLiteral("01"))
                            .c(QStringLiteral("vBC"), Decimal(it.base, 2))
                            .c(QStringLiteral("p") + grupo, Decimal(aliquota, 2))
                            .c(QStringLiteral("v") + grupo,
                               Decimal(Percentual(it.base, aliquota), 2));
                    });
                });
        });
    }

    void Total() {
        x_.g(QStringLiteral("total"), [&] {
            x_.g(QStringLiteral("ICMSTot"), [&] {
                // The array order is the element order inside ICMSTot. Fields the generator does
                // not compute are written as "0.00".
                const std::pair<const char*, qint64> campos[] = {
                    {"vBC", t_.base},     {"vICMS", t_.icms},       {"vICMSDeson", 0},
                    {"vFCP", 0},          {"vBCST", t_.baseST},     {"vST", t_.st},
                    {"vFCPST", 0},        {"vFCPSTRet", 0},         {"vProd", t_.produtos},
                    {"vFrete", t_.frete}, {"vSeg", t_.seguro},      {"vDesc", t_.desconto},
                    {"vII", 0},           {"vIPI", t_.ipi},         {"vIPIDevol", 0},
                    {"vPIS", 0},          {"vCOFINS", 0},           {"vOutro", t_.outras},
                    {"vNF", t_.nota},     {"vTotTrib", t_.tributos}};
                for (const auto& [tag, valor] : campos)
                    x_.c(QString::fromLatin1(tag), Decimal(valor, 2));
            });
        });
    }

    // The carrier, vehicle and volumes appear only when the profile has volumes.
    void Transp() {
        x_.g(QStringLiteral("transp"), [&] {
            x_.c(QStringLiteral("modFrete"),
                 p_.volumes > 0 ? QStringLiteral("0") : QStringLiteral("9"));
            if (p_.volumes == 0)
                return;
            x_.g(QStringLiteral("transporta"), [&] {
                x_.c(QStringLiteral("CNPJ"), QStringLiteral("22333444000181"))
                    .c(QStringLiteral("xNome"),
                       n_ % 2 == 0 ? QStringLiteral("TRANSPORTADORA RODOVIARIA DE CARGAS "
                                                    "FRACIONADAS DO SUL DE MINAS LTDA")
                                   : QStringLiteral("EXPRESSO RAPIDO LTDA"))
                    .c(QStringLiteral("IE"), QStringLiteral("123123123114"))
                    .c(QStringLiteral("xEnder"), QStringLiteral("RODOVIA FERNAO DIAS KM 947 "
                                                                "GALPAO 12"))
                    .c(QStringLiteral("xMun"), QStringLiteral("POUSO ALEGRE"))
                    .c(QStringLiteral("UF"), QStringLiteral("MG"));
            });
            x_.g(QStringLiteral("veicTransp"), [&] {
                x_.c(QStringLiteral("placa"), QStringLiteral("BRA2E19"))
                    .c(QStringLiteral("UF"), QStringLiteral("MG"))
                    .c(QStringLiteral("RNTC"), QStringLiteral("012345678"));
            });
            for (int v = 1; v <= p_.volumes; ++v)
                x_.g(QStringLiteral("vol"), [&] {
                    // The net weight is drawn per volume and multiplied by 997 for profiles of
                    // unit prices above 100000, so heavy goods get heavier packages.
                    const qint64 liquido = qint64(Entre(1, 90000)) * (p_.unitario > 1e5 ? 997 : 1);
                    // Weights are in thousandths: a net draw of 1000 gives pesoL 137.000 and pesoB
                    // 151.000, so the gross weight stays above the net.
                    x_.c(QStringLiteral("qVol"), QString::number(Entre(1, 400)))
                        .c(QStringLiteral("esp"),
                           v % 2 ? QStringLiteral("CAIXA DE PAPELAO") : QStringLiteral("PALETE"))
                        .c(QStringLiteral("marca"), QStringLiteral("MODELO"))
                        .c(QStringLiteral("nVol"), QStringLiteral("%1/%2").arg(v).arg(p_.volumes))
                        .c(QStringLiteral("pesoL"), Decimal(liquido * 137, 3))
                        .c(QStringLiteral("pesoB"), Decimal(liquido * 151, 3));
                });
        });
    }

    // fat's original and net amounts are both vNF, with no discount.
    void Cobr() {
        if (p_.duplicatas == 0)
            return;
        x_.g(QStringLiteral("cobr"), [&] {
            x_.g(QStringLiteral("fat"), [&] {
                x_.c(QStringLiteral("nFat"), QString::number(4321 + n_))
                    .c(QStringLiteral("vOrig"), Decimal(t_.nota, 2))
                    .c(QStringLiteral("vDesc"), QStringLiteral("0.00"))
                    .c(QStringLiteral("vLiq"), Decimal(t_.nota, 2));
            });
            // Every instalment but the last gets the truncated share, and the last gets the rest,
            // so they sum to vNF: 10001 cents over 3 gives 3333, 3333 and 3335.
            const qint64 parcela = t_.nota / p_.duplicatas;
            for (int d = 1; d <= p_.duplicatas; ++d)
                x_.g(QStringLiteral("dup"), [&] {
                    const qint64 valor =
                        d < p_.duplicatas ? parcela : t_.nota - parcela * (p_.duplicatas - 1);
                    // Instalment numbers have three digits. Due months step by one from month 04,
                    // so d = 10 falls on month 01 with the year one higher.
                    x_.c(QStringLiteral("nDup"),
                         QStringLiteral("%1").arg(d, 3, 10, QLatin1Char('0')))
                        .c(QStringLiteral("dVenc"),
                           QStringLiteral("%1-%2-10")
                               .arg(2024 + (d + 2) / 12)
                               .arg((d + 2) % 12 + 1, 2, 10, QLatin1Char('0')))
                        .c(QStringLiteral("vDup"), Decimal(valor, 2));
                });
        });
    }

    // Payment type codes taken in turn from position n_ onward, so different notes start at
    // different codes.
    void Pag() {
        static const char* const formas[] = {"15", "17", "03", "04", "01", "05",
                                             "99", "18", "10", "20", "02", "16"};
        x_.g(QStringLiteral("pag"), [&] {
            // Same split as the instalments: the last payment takes the remainder, so the vPag
            // values sum to vNF.
            const qint64 parte = t_.nota / p_.pagamentos;
            for (int i = 0; i < p_.pagamentos; ++i)
                x_.g(QStringLiteral("detPag"), [&] {
                    // When the note has instalments, the first payment is always "15" and every
                    // indPag is 1.
                    const QString forma = QString::fromLatin1(
                        p_.duplicatas > 0 && i == 0 ? "15" : formas[(i + n_) % std::size(formas)]);
                    x_.c(QStringLiteral("indPag"),
                         p_.duplicatas > 0 ? QStringLiteral("1") : QStringLiteral("0"))
                        .c(QStringLiteral("tPag"), forma);
                    // Type "99" is the only one that also carries xPag.
                    if (forma == QLatin1String("99"))
                        x_.c(QStringLiteral("xPag"),
                             QStringLiteral("CREDITO DE DEVOLUCAO ANTERIOR"));
                    x_.c(QStringLiteral("vPag"),
                         Decimal(i + 1 < p_.pagamentos ? parte
                                                       : t_.nota - parte * (p_.pagamentos - 1),
                                 2));
                });
        });
    }

    // Refers to the entry of the static table kPerfis for n_, so the reference outlives the
    // object.
    const Perfil& p_;
    // The profile index, which also picks names, identifiers, the key and the alternating texts.
    int n_;
    Xml x_;
    // Seeded in the constructor. It is drawn from both while the items are built and while the
    // groups are written (Frases, Entre).
    QRandomGenerator r_;
    // Filled in draw order by Gerar; Det reads them by index.
    std::vector<Item> itens_;
    Totais t_;
};

} // namespace

// A new object per call, so the same n gives the same text on every call.
QString GerarNFeRealista(int n) {
    return NotaRealista(n).Gerar();
}

// The profile's description in words, for naming the note in tests and benchmarks; n must index
// kPerfis.
QString DescricaoNFeRealista(int n) {
    return QString::fromUtf8(kPerfis[n].descricao);
}
