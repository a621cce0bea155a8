// The normal font ("</fn>") ends every attribute the text turned on, on every model: after it
// the printer prints as the component's font state says. A model's normal-font command clears
// only some attributes (ESC ! 0 leaves inverse print on), and the others get their own off
// command.
#include "test_modelo_comum.h"

#include <gtest/gtest.h>

namespace {

// Each case decodes one model's tagged text and compares the whole output, commands and characters
// alike, so a missing off command or a surplus one both fail.
TEST(FonteNormal, EndsWhatItsCommandLeavesOn) {
    struct Case {
        const char* shows;
        UsarModeloFn usar;
        const char* texto;
        // In the "inverse already off" case GS B 0 is sent once, by "</in>", and "</fn>" adds only
        // ESC ! 0: no off command goes out for an attribute that is not on.
        QByteArray bytes;
    } cases[] = {
        {"ESC/POS: inverse print, which ESC ! 0 leaves on", Usar<TKvEscPosEpson>, "<in>X</fn>Y",
         Hex("1D 42 01") + "X" + Hex("1B 21 00 1D 42 00") + "Y"},
        {"ESC/POS: bold goes with ESC ! 0, inverse on its own", Usar<TKvEscPosEpson>,
         "<n><in>x</fn>", Hex("1B 21 08 1D 42 01") + "x" + Hex("1B 21 00 1D 42 00")},
        {"ESC/POS: font B and double width go with ESC ! 0", Usar<TKvEscPosEpson>, "</fb><e>x</fn>",
         Hex("1B 4D 01 1B 21 21") + "x" + Hex("1B 21 00")},
        {"ESC/POS: inverse already off", Usar<TKvEscPosEpson>, "<in></in></fn>",
         Hex("1D 42 01 1D 42 00 1B 21 00")},
        {"Diebold: italic has commands of its own", Usar<TKvEscDiebold>, "<in><i>x</fn>",
         Hex("1D 42 01 1B 34") + "x" + Hex("1B 21 00 1D 42 00 1B 35")},
        {"CustomPos: italic is in its ESC !", Usar<TKvEscCustomPos>, "<i>x</fn>",
         Hex("1B 21 40") + "x" + Hex("1B 21 00")},
        {"Bematech: bold, double width and height and underline", Usar<TKvEscBematech>,
         "<n><e><s><a><i>x</fn>",
         Hex("1B 45 1B 57 01 1B 2D 01 1B 64 01 1B 34") + "x" +
             Hex("1B 21 00 1B 48 1B 35 1B 57 00 1B 46 1B 2D 00 1B 64 00")},
        {"Bematech: condensed and italic go with its normal font", Usar<TKvEscBematech>,
         "<c><i>x</fn>", Hex("1B 0F 1B 34") + "x" + Hex("1B 21 00 1B 48 1B 35")},
        {"Daruma", Usar<TKvEscDaruma>, "<n><a><i>x</fn>",
         Hex("1B 45 1B 77 01 1B 34 01") + "x" + Hex("1B 21 00 12 1B 46 1B 34 00 1B 77 00")},
        {"EpsonP2: SI sets only the font", Usar<TKvEscEpsonP2>, "<n><e><s>x</fn>",
         Hex("1B 47 1B 57 31 1B 2D 01") + "x" + Hex("0F 1B 57 30 1B 48 1B 2D 00")},
        {"EpsonP2: condensed is its normal font", Usar<TKvEscEpsonP2>, "<c>x</fn>",
         Hex("0F") + "x" + Hex("0F")},
    };
    for (const Case& k : cases) {
        // A fresh printer per case keeps one case's font state from carrying into the next.
        ImpressoraModelo impressora;
        // The model is applied before decoding, so the tags become that model's commands.
        k.usar(impressora);
        EXPECT_EQ(impressora.Decodificar(k.texto), k.bytes) << k.shows;
        // The state is checked as well as the bytes: after "</fn>" no attribute may still count as
        // on.
        EXPECT_EQ(impressora.FonteStatus, TKvPosFonte{ftNormal}) << k.shows;
    }
}

// With no model applied, the tags send no bytes, only the text, yet the font state still returns
// to ftNormal.
TEST(FonteNormal, PlainTextSendsNothing) {
    ImpressoraModelo impressora;
    EXPECT_EQ(impressora.Decodificar("<in><n><i>x</fn>y"), "xy");
    EXPECT_EQ(impressora.FonteStatus, TKvPosFonte{ftNormal});
}

} // namespace
