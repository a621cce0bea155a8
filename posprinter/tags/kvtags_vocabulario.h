#pragma once
// The vocabulary of the printer tag language: every tag the printer component registers, in
// its order, with its help text and kind; and the guard that lets a data value travel inside
// tagged text without ever becoming a tag.
#include <QByteArray>
#include <QString>

#include <span>

class TKvTagProcessor;

struct TKvDefinicaoTag {
    const char* Nome;
    const char* Ajuda; // UTF-8
    bool Bloco;
};

// The 78 registrations in order: character tags, the component's own, line tags, function
// tags, alignment blocks, barcode blocks, then the tags added one by one. "<qrcode>" is
// registered twice (among the barcodes and again on its own); lookups find the first.
std::span<const TKvDefinicaoTag> VocabularioTags();

// Registers the vocabulary in the processor's list, in order.
void RegistrarVocabularioTags(TKvTagProcessor& processador);

// The names of the months, "Janeiro" to "Dezembro"; 1 is January, anything else is empty.
QString NomeMesPorExtenso(int mes);

// A data value (a customer's name, a note) made safe to put into tagged text: each "<" and
// ">" is enclosed in its own "<ignorar_tags>" block, so the value prints exactly as written,
// counts as its own length inside alignment blocks, and can neither open a tag nor close a
// block around it; and every control character (below 32, 127 and 128 to 159) becomes a
// blank, so no byte of the value can reach the printer as a command (ESC @ resetting it,
// GS V cutting the paper, DLE DC4 opening the drawer). A field that may hold several lines
// (PermiteQuebras) keeps its line breaks (LF, CR) and tabs.
QString ProtegerTags(const QString& valor, bool PermiteQuebras = false);
