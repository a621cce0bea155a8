#pragma once
// XML text without a parser: character entities, the UTF-8 declaration the NF-e loader
// looks at, and the content of an element found by searching the text for its tags.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The declaration GarantirXMLUTF8 puts in front.
inline constexpr char kDeclaracaoXMLUTF8[] = R"(<?xml version="1.0" encoding="UTF-8"?>)";

// Decoding: the bytes read as UTF-8 (else ANSI) or as ANSI, then every entity replaced in
// one left-to-right pass (so "&amp;lt;" gives "&lt;"): the five XML entities, "&apos;",
// the named accented letters and numeric references ("&#233;", "&#xE9;"). An entity it
// does not know stays as written. Encoding: the bytes read as ANSI, then "&", "<", ">", the
// double quote and "'" written as entities.
QString ConverterEntidadesXML(const QByteArray& bytes, bool decodificar, bool utf8);

// True when the first 50 characters declare the encoding UTF-8.
bool XMLDeclaraUTF8(const QString& xml);

// A text that declares UTF-8, holding the UTF-8 bytes as characters, decoded (ANSI when the
// bytes are not UTF-8) and without its declaration; any other text unchanged.
QString XMLUTF8ParaTexto(const QString& xml);

// A text that declares UTF-8 unchanged; any other as the UTF-8 declaration followed by its
// UTF-8 bytes carried as characters.
QString GarantirXMLUTF8(const QString& xml);

// The first "<?" through the first "?>" after it; empty when either is missing.
QString DeclaracaoXML(const QString& xml);
QString RemoverDeclaracaoXML(const QString& xml);
// The declaration in front of a text that has none; otherwise the text unchanged.
QString InserirDeclaracaoXML(const QString& xml, const QString& declaracao);

// The content of the first element of that name (with its tags when elementoInteiro); with
// tentarPrefixo, a name not found is tried again with the namespace prefix the text uses
// for it. Empty when nothing is found.
QString ConteudoDaTag(const QString& xml, const QString& nome, bool elementoInteiro = false,
                      bool tentarPrefixo = false, bool ignorarCaixa = false);
// The first of the names whose content, trimmed, is not empty; that content trimmed.
QString ConteudoDaPrimeiraTag(const QStringList& nomes, const QString& xml,
                              bool elementoInteiro = false, bool ignorarCaixa = false,
                              bool tentarPrefixo = false);
QString ConteudoDaTagComPrefixo(const QString& xml, const QString& nome, bool ignorarCaixa = false);
