#pragma once
// Readable failure messages for the NF-e tests.
#include "nfe/model/kvcurrency.h"

#include <QString>

#include <ostream>

inline void PrintTo(const QString& texto, std::ostream* os) {
    *os << '"' << texto.toStdString() << '"';
}
inline void PrintTo(const Currency& valor, std::ostream* os) {
    *os << valor.toString().toStdString();
}
