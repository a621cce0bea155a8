#pragma once
// The size of the QR codes the printers draw: model 2 symbols holding their data in byte mode,
// the version the smallest that holds it. A printer skips a symbol it cannot build, or one
// wider than its paper, and the receipt silently lacks its code; so the data a symbol cannot
// hold is refused before anything is sent, and a symbol too wide gets a narrower module.
#include <QtGlobal>

// The error-correction levels, as ConfigQRCode.ErrorLevel numbers them.
constexpr int kNiveisQrCode = 4; // 0 L, 1 M, 2 Q, 3 H

// The most bytes a symbol holds at the level (version 40's): 2953, 2331, 1663 and 1273 from L
// to H. A level out of 0..3 counts as L.
qsizetype CapacidadeQrCode(int nivel);

// The modules on a side of the smallest symbol that holds the bytes at the level (21 for
// version 1, 4 more each version; no quiet zone); 0 when no symbol holds them.
int ModulosQrCode(qsizetype bytes, int nivel);
