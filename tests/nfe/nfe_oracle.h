#pragma once
// An independent reading of NF-e fixtures with Qt's XML stream parser, compared field by
// field with what the tag reader loaded (the model as NFeParaJson writes it).
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The document as JSON: each element an object of its children and attributes (a repeated
// child an array), a leaf its text. The root holds infNFe's children, "infNFe" with its
// attributes, "protNFe" with infProt's children and "infNFeSupl" when present.
QJsonObject OraculoNFe(const QString& xml);

struct ComparacaoNFe {
    int comparados = 0;
    QStringList diferencas; // "path: model <> oracle"
    QStringList naoLidos;   // oracle leaves that no model field matched
};

// Every model field that the oracle also has is compared (numbers as numbers, dates by
// their written date and time); every oracle leaf must be matched by some model field,
// except those whose path matches one of the patterns in `ignorar`.
ComparacaoNFe CompararComOraculo(const QJsonObject& modelo, const QJsonObject& oraculo,
                                 const QStringList& ignorar = {});

// Oracle leaves that the model does not hold, or holds by another rule.
inline const QStringList kNaoLidos = {
    QStringLiteral("^/protNFe/Id$"),
    QStringLiteral("^/Signature/"),
};
