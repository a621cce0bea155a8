#pragma once
// What the tests of the printer models share: the stand-in component with a port whose kind
// the test chooses and whose direct writes it records, every command-table field by name, and
// the golden files of the receipts (test_golden.h).
#include "posprinter/models/kvescmodelos.h"
#include "posprinter/models/kvescmodelos_comum.h"

#include "tests/posprinter/test_golden.h"
#include "tests/posprinter/test_kvposprinter_harness.h"
#include "tests/posprinter/test_qtprint.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

class ImpressoraModelo : public ImpressoraDeTeste {
public:
    bool PortaSerialTCPouDLL() const override { return portaRespondente; }
    void EnviarStringPorta(const QByteArray& AString) override { enviadosDireto.append(AString); }

    bool portaRespondente = false;
    QList<QByteArray> enviadosDireto;
};

// Makes the model current on the stand-in component; as a pointer, it lets a table of cases
// name the model each case runs on.
using UsarModeloFn = TKvPosPrinterClass& (*)(ImpressoraModelo&);
template <typename Modelo> TKvPosPrinterClass& Usar(ImpressoraModelo& impressora) {
    return impressora.UsarModelo<Modelo>();
}

// Every field of the command table, by name.
struct CampoComando {
    const char* nome;
    QByteArray TKvPosComandos::*campo;
};

inline const std::vector<CampoComando>& CamposComando() {
    using C = TKvPosComandos;
    static const std::vector<CampoComando> campos = {
        {"Beep", &C::Beep},
        {"AlinhadoCentro", &C::AlinhadoCentro},
        {"AlinhadoDireita", &C::AlinhadoDireita},
        {"AlinhadoEsquerda", &C::AlinhadoEsquerda},
        {"CorteParcial", &C::CorteParcial},
        {"DesligaAlturaDupla", &C::DesligaAlturaDupla},
        {"DesligaInvertido", &C::DesligaInvertido},
        {"DesligaModoPagina", &C::DesligaModoPagina},
        {"EspacoEntreLinhasPadrao", &C::EspacoEntreLinhasPadrao},
        {"ImprimePagina", &C::ImprimePagina},
        {"LigaAlturaDupla", &C::LigaAlturaDupla},
        {"LigaInvertido", &C::LigaInvertido},
        {"FonteNormal", &C::FonteNormal},
        {"LigaCondensado", &C::LigaCondensado},
        {"CorteTotal", &C::CorteTotal},
        {"EspacoEntreLinhas", &C::EspacoEntreLinhas},
        {"LigaExpandido", &C::LigaExpandido},
        {"DesligaCondensado", &C::DesligaCondensado},
        {"DesligaExpandido", &C::DesligaExpandido},
        {"DesligaItalico", &C::DesligaItalico},
        {"DesligaNegrito", &C::DesligaNegrito},
        {"DesligaSublinhado", &C::DesligaSublinhado},
        {"FonteA", &C::FonteA},
        {"FonteB", &C::FonteB},
        {"LigaItalico", &C::LigaItalico},
        {"LigaModoPagina", &C::LigaModoPagina},
        {"LigaNegrito", &C::LigaNegrito},
        {"LigaSublinhado", &C::LigaSublinhado},
        {"PuloDeLinha", &C::PuloDeLinha},
        {"PuloDePagina", &C::PuloDePagina},
        {"Zera", &C::Zera},
    };
    return campos;
}

// A command's expected bytes in hexadecimal, by field name.
struct ComandoEsperado {
    const char* nome;
    const char* hex;
};

// Each field of the table against the expected bytes: those listed, and for the rest the
// bytes of the reference table.
inline void CompararTabela(const TKvPosComandos& tabela, const TKvPosComandos& referencia,
                           std::initializer_list<ComandoEsperado> diferentes, const char* modelo) {
    for (const CampoComando& c : CamposComando()) {
        QByteArray esperado = referencia.*(c.campo);
        for (const ComandoEsperado& d : diferentes)
            if (QByteArray(d.nome) == c.nome)
                esperado = Hex(d.hex);
        EXPECT_EQ(tabela.*(c.campo), esperado) << modelo << " " << c.nome;
    }
    for (const ComandoEsperado& d : diferentes) {
        bool conhecido = false;
        for (const CampoComando& c : CamposComando())
            conhecido = conhecido || QByteArray(d.nome) == c.nome;
        EXPECT_TRUE(conhecido) << "no field " << d.nome;
    }
}

inline QStringList Lista(std::initializer_list<const char*> itens) {
    QStringList l;
    for (const char* i : itens)
        l.append(QString::fromUtf8(i));
    return l;
}

// A raster 16 dots wide and 2 rows high: the left half of the first row and the right half of
// the second, as 0/1 text for a "<bmp>" block and as raster bytes.
inline const char* const kImagemTexto = "1111111100000000\n0000000011111111";
inline QByteArray ImagemRaster() {
    return Hex("FF 00 00 FF");
}
// Its one 24-dot band of ESC * 33: 16 columns of 3 bytes, top dot in the high bit.
inline QByteArray ImagemFaixa() {
    return Hex("80 00 00").repeated(8) + Hex("40 00 00").repeated(8);
}
