// QR-code data on every model whose command counts it in two bytes: the longest data that fits
// is sent whole, one byte more is refused rather than sent with a wrapped count.
#include "test_modelo_comum.h"

#include <gtest/gtest.h>

namespace {

TEST(QrCodeModelos, LengthMustFitTheTwoCountBytes) {
    struct Case {
        const char* modelo;
        UsarModeloFn usar;
        qsizetype maior; // the longest data whose count fits
    } cases[] = {
        {"Diebold", Usar<TKvEscDiebold>, 65532},   {"CustomPos", Usar<TKvEscCustomPos>, 65532},
        {"ZJiang", Usar<TKvEscZJiang>, 65535},     {"Datecs", Usar<TKvEscDatecs>, 65535},
        {"Bematech", Usar<TKvEscBematech>, 65535}, {"Daruma", Usar<TKvEscDaruma>, 65533},
    };
    for (const Case& k : cases) {
        ImpressoraModelo impressora;
        TKvPosPrinterClass& modelo = k.usar(impressora);
        const QByteArray cabe(k.maior, 'q');
        const QByteArray r = modelo.ComandoQrCode(cabe);
        EXPECT_TRUE(r.contains(cabe)) << k.modelo;
        // Every model's count then reaches 65535.
        EXPECT_TRUE(r.contains(Hex("FF FF"))) << k.modelo;
        try {
            modelo.ComandoQrCode(cabe + 'q');
            ADD_FAILURE() << k.modelo << " accepted data whose count wraps";
        } catch (const EPosPrinterException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("QRCode com %1 bytes, acima do máximo de %2 "
                                                  "bytes do comando")
                                       .arg(k.maior + 1)
                                       .arg(k.maior))
                << k.modelo;
        }
    }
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
