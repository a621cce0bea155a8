#pragma once
// Authorised NF-e documents (layout 4.00, inside their nfeProc wrapper with the protNFe
// protocol) for the demo orders, built from each order's items so totals, taxes and the
// access key agree. The signature and certificate are random bytes of the right shape: the
// program stores and prints these documents, it never validates signatures.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

#include "server/demo/demo_catalog.h"

struct NfeItem {
    QString cProd;
    QString xProd;
    QString ncm;
    double qCom = 1;
    double vUnCom = 0;
    double vDesc = 0;
    double peso = 0;
};

struct NfeParty {
    QString cnpj; // either CNPJ
    QString cpf;  // or CPF
    QString ie;
    QString xNome;
    QString xFant;
    QString xLgr;
    QString nro;
    QString xBairro;
    int city = 0; // index into DemoCities()
    QString cep;
    QString fone;
    QString email;
};

struct NfeOrder {
    NfeParty emitente;
    NfeParty dest;
    std::vector<NfeItem> items;
    double vFrete = 0;
    int serie = 1;
    int nNF = 0;
    QDateTime dhEmi; // local time of the store (UTC-03:00)
    QString tPag;    // payment means code
    QString infCpl;
};

struct NfeDocument {
    QByteArray xml; // UTF-8
    QString chave;  // the 44-digit access key (chNFe)
};

NfeDocument BuildNfeProc(const NfeOrder& order, DemoRandom& rng);

// The IBGE code of a state ("SP" -> 35).
int UfCode(const QString& uf);
