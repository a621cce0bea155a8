// QR codes on every model that prints them: data a symbol cannot hold at the error level is
// refused rather than sent for the printer to skip, and a symbol wider than the paper's
// printable width gets a narrower module, or is refused when none is narrow enough.
#include "posprinter/models/kvqrcode.h"

#include "test_modelo_comum.h"
#include "tests/posprinter/device_pares.h"

#include <gtest/gtest.h>

namespace {

const struct {
    const char* nome;
    UsarModeloFn usar;
} kModelosQrCode[] = {
    {"EscPos", Usar<TKvEscPosEpson>},     {"PosStar", Usar<TKvEscPosStar>},
    {"GPrinter", Usar<TKvEscGPrinter>},   {"Diebold", Usar<TKvEscDiebold>},
    {"CustomPos", Usar<TKvEscCustomPos>}, {"ZJiang", Usar<TKvEscZJiang>},
    {"Datecs", Usar<TKvEscDatecs>},       {"Bematech", Usar<TKvEscBematech>},
    {"Elgin", Usar<TKvEscElgin>},         {"Daruma", Usar<TKvEscDaruma>},
};

QString Acima(qsizetype bytes, qsizetype maximo, char nivel) {
    return QStringLiteral(
               "QRCode com %1 bytes, acima do máximo de %2 bytes do nível de correção %3")
        .arg(bytes)
        .arg(maximo)
        .arg(QChar::fromLatin1(nivel));
}

TEST(QrCodeModelos, DataPastVersion40sCapacityIsRefused) {
    const struct {
        int nivel;
        qsizetype maximo;
        char letra;
    } niveis[] = {{0, 2953, 'L'}, {1, 2331, 'M'}, {2, 1663, 'Q'}, {3, 1273, 'H'}};
    for (const auto& m : kModelosQrCode) {
        for (const auto& n : niveis) {
            ImpressoraModelo impressora;
            TKvPosPrinterClass& modelo = m.usar(impressora);
            // Paper wide enough for the largest symbol at every model's narrowest module.
            impressora.ColunasFonteNormal = 80;
            impressora.ConfigQRCode.SetErrorLevel(n.nivel);
            // Daruma lets the printer choose the level at 0, and asks for M past 256 bytes.
            const bool darumaAutomatico = QLatin1String(m.nome) == u"Daruma" && n.nivel == 0;
            const qsizetype maximo = darumaAutomatico ? 2331 : n.maximo;
            const char letra = darumaAutomatico ? 'M' : n.letra;
            const QByteArray cabe(maximo, 'q');
            EXPECT_TRUE(modelo.ComandoQrCode(cabe).contains(cabe)) << m.nome << " " << n.nivel;
            EXPECT_EQ(device_teste::MensagemDoErro<EPosPrinterException>(
                          [&] { modelo.ComandoQrCode(cabe + 'q'); }),
                      Acima(maximo + 1, maximo, letra))
                << m.nome << " " << n.nivel;
        }
    }
}

// With the program's settings (model 2, module 4, level L) and 48 columns of 12 dots: 576 dots.
TEST(QrCodeModelos, SymbolWiderThanThePaperGetsANarrowerModule) {
    const struct {
        const char* shows;
        UsarModeloFn usar;
        int colunas;
        int modulo;
        int nivel;
        qsizetype bytes;
        QByteArray comando; // where the module width is sent
    } cases[] = {
        {"106 bytes at 16: 37 modules, 592 dots", Usar<TKvEscPosEpson>, 48, 16, 0, 106,
         Hex("1D 28 6B 03 00 31 43 0F")},
        {"78 bytes at 16: 33 modules, 528 dots fit", Usar<TKvEscPosEpson>, 48, 16, 0, 78,
         Hex("1D 28 6B 03 00 31 43 10")},
        {"1952 bytes at 4: 145 modules, 580 dots", Usar<TKvEscPosEpson>, 48, 4, 0, 1952,
         Hex("1D 28 6B 03 00 31 43 03")},
        {"1840 bytes at 4: 141 modules, 564 dots fit", Usar<TKvEscPosEpson>, 48, 4, 0, 1840,
         Hex("1D 28 6B 03 00 31 43 04")},
        {"42 columns: 504 dots", Usar<TKvEscPosEpson>, 42, 4, 0, 1000,
         Hex("1D 28 6B 03 00 31 43 04")},
        {"42 columns, 1367 bytes: 121 modules", Usar<TKvEscPosEpson>, 42, 5, 0, 1367,
         Hex("1D 28 6B 03 00 31 43 04")},
        {"level H needs a larger symbol", Usar<TKvEscPosEpson>, 48, 16, 3, 44,
         Hex("1D 28 6B 03 00 31 43 0F")},
        {"Diebold", Usar<TKvEscDiebold>, 48, 4, 0, 1952, Hex("1B 28 6B 03 00 31 43 03")},
        {"CustomPos", Usar<TKvEscCustomPos>, 48, 4, 0, 1952, Hex("1D 28 6B 03 00 31 42 03")},
        {"ZJiang", Usar<TKvEscZJiang>, 48, 4, 0, 1952, Hex("1B 5A 00 4C 03")},
        {"Datecs", Usar<TKvEscDatecs>, 48, 4, 0, 1952, Hex("1D 53 00 1D 51 06 03 01")},
        {"Bematech: twice the setting", Usar<TKvEscBematech>, 48, 4, 0, 1952,
         Hex("1D 6B 51 00 03 00 01")},
        {"Bematech that fits", Usar<TKvEscBematech>, 48, 4, 0, 100, Hex("1D 6B 51 00 08 00 01")},
        {"Elgin", Usar<TKvEscElgin>, 48, 4, 0, 1952, Hex("1D 6F 00 03 00 02")},
        {"Daruma: 85 modules at 7", Usar<TKvEscDaruma>, 48, 7, 3, 256, Hex("1B 81 02 01 06 48")},
    };
    for (const auto& k : cases) {
        ImpressoraModelo impressora;
        TKvPosPrinterClass& modelo = k.usar(impressora);
        impressora.ColunasFonteNormal = k.colunas;
        impressora.ConfigQRCode.SetLarguraModulo(k.modulo);
        impressora.ConfigQRCode.SetErrorLevel(k.nivel);
        const QByteArray r = modelo.ComandoQrCode(QByteArray(k.bytes, 'q'));
        EXPECT_TRUE(r.contains(k.comando))
            << k.shows << ": " << BytesParaHexa(r.left(48)).toStdString();
        // The setting itself stays.
        EXPECT_EQ(impressora.ConfigQRCode.LarguraModulo(), k.modulo) << k.shows;
    }
}

TEST(QrCodeModelos, SymbolThatNoModuleFitsIsRefused) {
    const auto naoCabe = [](qsizetype bytes, int modulos, int pontos) {
        return QStringLiteral("QRCode com %1 bytes tem %2 módulos de lado e não cabe na largura "
                              "de impressão de %3 pontos")
            .arg(bytes)
            .arg(modulos)
            .arg(pontos);
    };
    const struct {
        const char* shows;
        UsarModeloFn usar;
        int colunas;
        int nivel;
        qsizetype bytes;
        QString erro;
    } cases[] = {
        {"10 columns: 120 dots", Usar<TKvEscPosEpson>, 10, 0, 2953, naoCabe(2953, 177, 120)},
        // Daruma's modules are at least 4 dots past 256 bytes.
        {"Daruma past 256 bytes", Usar<TKvEscDaruma>, 48, 1, 1500, naoCabe(1500, 145, 576)},
    };
    for (const auto& k : cases) {
        ImpressoraModelo impressora;
        TKvPosPrinterClass& modelo = k.usar(impressora);
        impressora.ColunasFonteNormal = k.colunas;
        impressora.ConfigQRCode.SetErrorLevel(k.nivel);
        EXPECT_EQ(device_teste::MensagemDoErro<EPosPrinterException>(
                      [&] { modelo.ComandoQrCode(QByteArray(k.bytes, 'q')); }),
                  k.erro)
            << k.shows;
    }
}

// The symbol sizes the printers build: the smallest version that holds the bytes.
TEST(QrCodeModelos, SymbolSides) {
    const struct {
        qsizetype bytes;
        int nivel;
        int modulos;
    } cases[] = {
        {0, 0, 21},   {17, 0, 21},    {18, 0, 25},    {7, 3, 21},     {8, 3, 25},   {106, 0, 37},
        {107, 0, 41}, {1952, 0, 145}, {1953, 0, 149}, {2953, 0, 177}, {2954, 0, 0}, {2331, 1, 177},
        {2332, 1, 0}, {1663, 2, 177}, {1664, 2, 0},   {1273, 3, 177}, {1274, 3, 0}, {271, 0, 57},
        {213, 1, 57}, {151, 2, 57},   {119, 3, 57},   {120, 3, 61},
    };
    for (const auto& k : cases)
        EXPECT_EQ(ModulosQrCode(k.bytes, k.nivel), k.modulos) << k.bytes << " " << k.nivel;
    EXPECT_EQ(CapacidadeQrCode(0), 2953);
    EXPECT_EQ(CapacidadeQrCode(3), 1273);
}

// Phone scanners read QR data as UTF-8: it goes so whatever the page of the receipt's text,
// and ASCII data (an NFC-e address) is the same either way.
TEST(QrCodeModelos, DataIsUtf8WhateverTheCodePage) {
    const QByteArray acao = "A\xC3\xA7\xC3\xA3o";
    struct Case {
        const char* shows;
        TKvPosPaginaCodigo pagina;
        const char* texto; // UTF-8
        QByteArray dados;
    } cases[] = {
        {"code page 850", pc850, "Ação", acao},
        // The data is what the page gave the text: page 437 has no "ã" and prints "a".
        {"code page 437", pc437, "Ação",
         "A\xC3\xA7"
         "ao"},
        {"code page 852", pc852, "Łódź",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA"},
        {"code page 860", pc860, "Ação", acao},
        {"Windows-1252", pc1252, "Ação €5",
         acao + " \xE2\x82\xAC"
                "5"},
        {"UTF-8", pcUTF8, "Ação", acao},
        {"no code page: the plain text printed", pcNone, "Ação", "Acao"},
        {"an address is unchanged", pc850, "https://nfce.fazenda.sp.gov.br/qrcode?p=3524|2|1",
         "https://nfce.fazenda.sp.gov.br/qrcode?p=3524|2|1"},
    };
    for (const Case& k : cases) {
        ImpressoraModelo impressora;
        impressora.UsarModelo<TKvEscPosEpson>();
        impressora.PaginaDeCodigo = k.pagina;
        const QByteArray bytes = impressora.Imprimir(
            QStringLiteral("<qrcode>") + QString::fromUtf8(k.texto) + QStringLiteral("</qrcode>"));
        const QByteArray armazenar =
            Hex("1D 28 6B") + InteiroParaBytesLE(k.dados.size() + 3, 2) + Hex("31 50 30");
        EXPECT_NE(bytes.indexOf(armazenar + k.dados + Hex("1D 28 6B 03 00 31 51 30")), -1)
            << k.shows << ": " << BytesParaHexa(bytes).toStdString();
    }
    // Every model takes the same data.
    const struct {
        const char* modelo;
        UsarModeloFn usar;
    } modelos[] = {{"Bematech", Usar<TKvEscBematech>},   {"Elgin", Usar<TKvEscElgin>},
                   {"Daruma", Usar<TKvEscDaruma>},       {"Diebold", Usar<TKvEscDiebold>},
                   {"CustomPos", Usar<TKvEscCustomPos>}, {"ZJiang", Usar<TKvEscZJiang>},
                   {"Datecs", Usar<TKvEscDatecs>}};
    for (const auto& m : modelos) {
        ImpressoraModelo impressora;
        m.usar(impressora);
        EXPECT_TRUE(impressora.Imprimir(QStringLiteral("<qrcode>Ação</qrcode>")).contains(acao))
            << m.modelo;
    }
}

} // namespace
