#pragma once
// Regional format settings. The program's current set is fixed to the Brazilian conventions
// (never the machine's locale), so receipts, DANFEs and parsed values are the same on every
// machine. A routine that needs other separators changes a copy, never the current set.
#include <QString>

#include <array>

struct TFormatoRegional {
    QString simboloMoeda;
    int formatoMoeda = 0;         // position of the symbol, as the platform numbers it
    int formatoMoedaNegativa = 0; // same for negative amounts
    QChar separadorMilhar;
    QChar separadorDecimal;
    int decimaisMoeda = 0;
    QChar separadorData;
    QString formatoDataCurta;
    QString formatoDataLonga;
    QChar separadorHora;
    QString textoAM;
    QString textoPM;
    QString formatoHoraCurta;
    QString formatoHoraLonga;
    int janelaSeculo = 0; // two-digit years fall within this many years before today
    QChar separadorLista;
    std::array<QString, 12> nomesMesesCurtos; // January first
    std::array<QString, 12> nomesMeses;
    std::array<QString, 7> nomesDiasCurtos; // Sunday first
    std::array<QString, 7> nomesDias;
};

// The current set: decimal ",", thousands ".", date "/", "dd/mm/yyyy", time ":", "hh:nn:ss",
// currency "R$".
const TFormatoRegional& FormatoRegionalAtual();

// A fresh copy of the current set that the caller may change.
TFormatoRegional CopiarFormatoRegional();
