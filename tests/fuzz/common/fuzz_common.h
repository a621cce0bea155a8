#pragma once
// What the fuzz targets share: the input as the program would hold it, the rule that a parser
// may refuse an input only with one of the program's exceptions, the checks a target adds of
// its own, and scratch files for the parsers that read files. Every target runs under the
// application object the program always has (created before the first input).
#include "posprinter/util/kvexception.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// The input's bytes, copied as a file read or a network answer hands them over.
QByteArray EntradaFuzz(const std::uint8_t* data, std::size_t size);

// Runs the reading of an input: refusing it with one of the program's exceptions is an answer;
// any other exception, a crash or a sanitizer's report is a fault the fuzzer keeps.
template <typename Leitura> void AceitaOuRecusa(Leitura&& leitura) {
    try {
        leitura();
    } catch (const Exception&) {
    }
}

// A property every input must keep: when it does not hold the run stops with the message, and
// the fuzzer keeps the input.
void Exigir(bool condicao, const char* falha);

// A file holding the bytes, in the run's scratch folder (the same file on every call).
QString ArquivoComBytes(const QByteArray& bytes);
// An empty folder of that name in the scratch folder, emptied again on every call.
QString PastaVazia(const QString& nome);
