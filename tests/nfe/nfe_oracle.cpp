/*
 * Turns an authorised NFe XML into a JSON tree to act as an oracle, and checks a model's JSON
 * against it. OraculoNFe reads the first root element recursively, then keeps the infNFe contents,
 * the infProt and infNFeSupl groups, and the Id and versao attributes. CompararComOraculo walks
 * the model first and compares each leaf with the oracle's text as a number, date, currency or
 * plain string. It then walks the oracle and lists every leaf the model never reached, unless an
 * ignore pattern matches its path. The paths of the visited leaves are kept in shared state, so
 * the comparison must run before the check for unread leaves.
 */
#include "nfe_oracle.h"

#include "nfe/model/kvcurrency.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// A name seen once stays a single value. A second occurrence turns it into an array in document
// order. So a lone det stays an object while two det become an array of two.
void Inserir(QJsonObject& pai, const QString& nome, const QJsonValue& valor) {
    if (!pai.contains(nome)) {
        pai.insert(nome, valor);
        return;
    }
    QJsonValue atual = pai.value(nome);
    QJsonArray lista = atual.isArray() ? atual.toArray() : QJsonArray{atual};
    lista.append(valor);
    pai.insert(nome, lista);
}

// The element the reader stands on, read to its end.
QJsonValue LerElemento(QXmlStreamReader& r) {
    QJsonObject obj;
    // Attributes become keys beside the child elements. Prefixed attributes and a plain xmlns are
    // dropped.
    for (const QXmlStreamAttribute& a : r.attributes())
        if (a.prefix().isEmpty() && a.name() != u"xmlns")
            obj.insert(a.name().toString(), a.value().toString());
    QString texto;
    bool temFilhos = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            temFilhos = true;
            const QString nome = r.name().toString();
            Inserir(obj, nome, LerElemento(r));
        } else if (r.isCharacters()) {
            texto += r.text();
        } else if (r.isEndElement()) {
            break;
        }
    }
    // An element with no children and no kept attributes collapses to its text, so an empty
    // element gives an empty string. Text mixed in with children is discarded.
    if (!temFilhos && obj.isEmpty())
        return texto;
    return obj;
}

// The first object named so, searched depth-first.
QJsonObject Achar(const QJsonValue& v, const QString& nome) {
    if (v.isArray()) {
        for (const QJsonValue& item : v.toArray())
            if (QJsonObject o = Achar(item, nome); !o.isEmpty())
                return o;
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        // A direct child is preferred over deeper matches. Only a non-empty object counts as
        // found, so an empty group is passed over.
        if (o.value(nome).isObject())
            return o.value(nome).toObject();
        for (const QJsonValue& filho : o)
            if (QJsonObject r = Achar(filho, nome); !r.isEmpty())
                return r;
    }
    return {};
}

// The oracle's value under a model key: a child of that name, or of one of its children (the
// tax situation groups the model keeps flat).
bool Filho(const QJsonValue& no, const QString& chave, QJsonValue& achado, QString& caminho) {
    if (!no.isObject())
        return false;
    const QJsonObject o = no.toObject();
    if (o.contains(chave)) {
        achado = o.value(chave);
        caminho += u'/' + chave;
        return true;
    }
    // Only one level is searched. QJsonObject iterates keys in sorted order, so if two groups hold
    // the key, the alphabetically first one wins and adds its name to the path.
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.value().isObject() && it.value().toObject().contains(chave)) {
            achado = it.value().toObject().value(chave);
            caminho += u'/' + it.key() + u'/' + chave;
            return true;
        }
    }
    return false;
}

const QRegularExpression kData(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d(T\\d\\d:\\d\\d:\\d\\d)?$"));
const QRegularExpression kMoeda(QStringLiteral("^-?\\d+\\.\\d{4}$"));

bool Iguais(const QJsonValue& modelo, const QString& oraculo) {
    const QString o = oraculo.trimmed();
    if (modelo.isDouble()) {
        bool ok = false;
        const double esperado = o.toDouble(&ok);
        // The tolerance is relative, with a floor of 1. For an expected 1000 a gap up to 1e-6
        // passes, and for 0.5 up to 1e-9.
        return ok &&
               std::fabs(modelo.toDouble() - esperado) <= 1e-9 * std::max(1.0, std::fabs(esperado));
    }
    const QString m = modelo.toString();
    // A date-only model value matches any oracle timestamp that begins with it, whatever time or
    // offset follows.
    if (kData.match(m).hasMatch() && !m.isEmpty())
        return o.left(m.size()) == m;
    // A model text with exactly four decimals is parsed, and so is the oracle text. Then the two
    // Currency values are compared, and oracle text that fails to parse counts as different.
    if (kMoeda.match(m).hasMatch()) {
        bool ok = false;
        const Currency c = Currency::fromText(o, &ok);
        return ok && c == Currency::fromText(m);
    }
    return m == o;
}

class Comparador {
public:
    Comparador(const QStringList& ignorar) {
        for (const QString& p : ignorar)
            ignorar_.append(QRegularExpression(p));
    }

    void Comparar(const QJsonValue& modelo, const QJsonValue& oraculo, const QString& caminho) {
        if (modelo.isObject()) {
            const QJsonObject m = modelo.toObject();
            for (auto it = m.begin(); it != m.end(); ++it) {
                QJsonValue o;
                QString c = caminho;
                // Model keys the oracle lacks are skipped without a report.
                if (Filho(oraculo, it.key(), o, c))
                    Comparar(it.value(), o, c);
            }
        } else if (modelo.isArray()) {
            const QJsonArray m = modelo.toArray();
            const bool indexar = oraculo.isArray();
            // A single oracle element is never an array here, so it is wrapped. The path then gets
            // no index, which matches the path Folhas builds for it.
            const QJsonArray o = indexar ? oraculo.toArray() : QJsonArray{oraculo};
            // A count mismatch is reported, but the shared leading items are still compared.
            if (m.size() != o.size())
                resultado.diferencas.append(
                    QStringLiteral("%1: %2 itens <> %3").arg(caminho).arg(m.size()).arg(o.size()));
            for (qsizetype i = 0; i < std::min(m.size(), o.size()); ++i)
                Comparar(m[i], o[i],
                         indexar ? QStringLiteral("%1[%2]").arg(caminho).arg(i) : caminho);
        } else if (oraculo.isString()) {
            ++resultado.comparados;
            // The path is recorded even on a mismatch, so Folhas does not report that leaf a
            // second time.
            lidos_.insert(caminho);
            if (!Iguais(modelo, oraculo.toString()))
                resultado.diferencas.append(
                    QStringLiteral("%1: %2 <> %3")
                        .arg(caminho,
                             modelo.isDouble() ? QString::number(modelo.toDouble(), 'g', 17)
                                               : modelo.toString(),
                             oraculo.toString()));
        }
    }

    void Folhas(const QJsonValue& v, const QString& caminho) {
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            for (auto it = o.begin(); it != o.end(); ++it)
                Folhas(it.value(), caminho + u'/' + it.key());
        } else if (v.isArray()) {
            const QJsonArray a = v.toArray();
            for (qsizetype i = 0; i < a.size(); ++i)
                Folhas(a[i], QStringLiteral("%1[%2]").arg(caminho).arg(i));
        } else if (!lidos_.contains(caminho) && !Ignorado(caminho)) {
            resultado.naoLidos.append(caminho);
        }
    }

    ComparacaoNFe resultado;

private:
    bool Ignorado(const QString& caminho) const {
        for (const QRegularExpression& r : ignorar_)
            if (r.match(caminho).hasMatch())
                return true;
        return false;
    }
    QList<QRegularExpression> ignorar_;
    QSet<QString> lidos_;
};

} // namespace

QJsonObject OraculoNFe(const QString& xml) {
    QXmlStreamReader r(xml);
    QJsonObject documento;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString nome = r.name().toString();
            documento.insert(nome, LerElemento(r));
            break;
        }
    }
    // If there is no infNFe, raiz starts empty and Id and versao are stored as null.
    QJsonObject raiz = Achar(documento, QStringLiteral("infNFe"));
    QJsonObject atributos;
    for (const QString& a : {QStringLiteral("Id"), QStringLiteral("versao")}) {
        atributos.insert(a, raiz.value(a));
        raiz.remove(a);
    }
    raiz.insert(QStringLiteral("infNFe"), atributos);
    if (const QJsonObject prot = Achar(documento, QStringLiteral("infProt")); !prot.isEmpty())
        raiz.insert(QStringLiteral("protNFe"), prot);
    if (const QJsonObject supl = Achar(documento, QStringLiteral("infNFeSupl")); !supl.isEmpty())
        raiz.insert(QStringLiteral("infNFeSupl"), supl);
    return raiz;
}

ComparacaoNFe CompararComOraculo(const QJsonObject& modelo, const QJsonObject& oraculo,
                                 const QStringList& ignorar) {
    Comparador c(ignorar);
    // Folhas depends on the paths Comparar recorded, so this order is required.
    c.Comparar(modelo, oraculo, QString());
    c.Folhas(oraculo, QString());
    return c.resultado;
}
