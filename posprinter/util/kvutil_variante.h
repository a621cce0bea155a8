#pragma once
// What kind of value a QVariant holds, for the layers that show or write values they are given
// (reports, grid exports).
#include <QVariant>

// An integer or a floating-point number of any width.
bool VarianteNumerica(const QVariant& valor);
