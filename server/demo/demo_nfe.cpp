/*
 * Builds a complete authorized NF-e XML document (nfeProc) for one demo order, deterministically
 * from the caller's DemoRandom. The small Xml builder appends escaped elements to one string.
 * BuildNfeProc writes the infNFe block first, with item() computing each item's taxes into a
 * shared Totals that totals() then writes out. It hashes that block's exact text with SHA-1, wraps
 * it with the signature and the protocol block, and returns the UTF-8 bytes with the access key.
 * The order of the rng draws fixes every random value, so reordering calls changes the output for
 * a given seed.
 */
#include "server/demo/demo_nfe.h"

#include <QCryptographicHash>
#include <QHash>

#include <cmath>

namespace {

// Used as xmlns values; the signature URI is also the prefix that the sha1, rsa-sha1 and
// enveloped-signature algorithm names are appended to.
const char kNfeNamespace[] = "http://www.portalfiscal.inf.br/nfe";
const char kDsigNamespace[] = "http://www.w3.org/2000/09/xmldsig#";
// Rates in percent, divided by 100 in item(). PIS, COFINS and the approximate-tax rate apply to
// the value after discount without freight; ICMS uses the interstate or internal rate.
constexpr double kIcmsInternal = 18.0, kIcmsInterstate = 12.0, kPis = 1.65, kCofins = 7.60,
                 kApproxTaxes = 31.45;

// Rounds to cents with std::round, which rounds halves away from zero; for example 10.126 becomes
// 1012.6, then 1013, then 10.13.
double round2(double v) {
    return std::round(v * 100.0) / 100.0;
}

// Always uses '.' as the decimal point whatever the locale; infCpl swaps it for ',' where the text
// needs it.
QString dec(double v, int places) {
    return QString::number(v, 'f', places);
}

// Escapes the five predefined XML entities. All element text written through el() or text() passes
// through here, but attribute strings are written raw.
QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case '\'':
            out += QStringLiteral("&apos;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Appends elements to one string; the document has no line breaks, like those the tax
// authority returns.
class Xml {
public:
    // Attributes are written as given, and the leading space is added only when they are
    // non-empty. Nesting is not checked: callers must close tags in reverse order.
    Xml& open(const QString& tag, const QString& attributes = QString()) {
        text_ += u'<' + tag + (attributes.isEmpty() ? QString() : u' ' + attributes) + u'>';
        return *this;
    }
    Xml& close(const QString& tag) {
        text_ += QStringLiteral("</") + tag + u'>';
        return *this;
    }
    // Opens the tag, writes the escaped value and closes it, so "a<b" is stored as "a&lt;b".
    Xml& el(const QString& tag, const QString& value) { return open(tag).text(value).close(tag); }
    // Always writes a space before the attributes, so callers are expected to pass some.
    Xml& empty(const QString& tag, const QString& attributes) {
        text_ += u'<' + tag + u' ' + attributes + QStringLiteral("/>");
        return *this;
    }
    Xml& text(const QString& value) {
        text_ += escaped(value);
        return *this;
    }
    // Returns a mutable reference so BuildNfeProc can seed the XML prolog and splice in another
    // builder's text.
    QString& str() { return text_; }

private:
    QString text_;
};

// Appends a fixed -03:00 offset whatever the QDateTime's own zone. For example, 2024-05-01
// 14:30:00 gives "2024-05-01T14:30:00-03:00".
QString dateTimeText(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("-03:00");
}

// Takes one rng.below(256) draw per byte, so the same generator state yields the same string; 256
// bytes encode to 344 base64 characters.
QString base64Random(DemoRandom& rng, int bytes) {
    QByteArray raw;
    raw.reserve(bytes);
    for (int i = 0; i < bytes; ++i)
        raw.append(char(rng.below(256)));
    return QString::fromLatin1(raw.toBase64());
}

// Mod-11 check digit: weights run 2..9 from the rightmost digit and then cycle. For "123": 3·2 +
// 2·3 + 1·4 = 16, 16 % 11 = 5, so the digit is 6. A remainder of 0 or 1 gives 0.
int accessKeyDigit(const QString& key43) {
    int sum = 0, weight = 2;
    for (qsizetype i = key43.size() - 1; i >= 0; --i) {
        sum += key43[i].digitValue() * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

// p.city must be a valid index into DemoCities(). Element order is fixed, and fone is written only
// when non-empty.
void address(Xml& x, const QString& group, const NfeParty& p) {
    const DemoCity& city = DemoCities()[size_t(p.city)];
    x.open(group)
        .el("xLgr", p.xLgr)
        .el("nro", p.nro)
        .el("xBairro", p.xBairro)
        .el("cMun", QString::number(city.ibge))
        .el("xMun", city.name)
        .el("UF", city.uf)
        .el("CEP", p.cep)
        .el("cPais", "1058")
        .el("xPais", "Brasil");
    if (!p.fone.isEmpty())
        x.el("fone", p.fone);
    x.close(group);
}

// Holds per-item sums that are not rounded again while accumulating; totals() rounds each one to
// cents when writing.
struct Totals {
    double vBC = 0, vICMS = 0, vProd = 0, vFrete = 0, vDesc = 0, vPIS = 0, vCOFINS = 0,
           vTotTrib = 0, peso = 0;
};

// Example: qCom 2, vUnCom 55, vDesc 10, frete 15, internal. vProd is 110, base is 115, ICMS at 18%
// is 20.70, pisBase is 100, PIS is 1.65, COFINS 7.60 and vTrib 31.45. Interstate, the ICMS would
// be 13.80.
void item(Xml& x, int n, const NfeItem& it, double frete, bool interstate, Totals& t) {
    const double vProd = round2(it.qCom * it.vUnCom);
    const double base = round2(vProd - it.vDesc + frete);
    const double pIcms = interstate ? kIcmsInterstate : kIcmsInternal;
    const double vIcms = round2(base * pIcms / 100);
    const double pisBase = round2(vProd - it.vDesc);
    const double vPis = round2(pisBase * kPis / 100);
    const double vCofins = round2(pisBase * kCofins / 100);
    const double vTrib = round2(pisBase * kApproxTaxes / 100);
    t.vBC += base;
    t.vICMS += vIcms;
    t.vProd += vProd;
    t.vFrete += frete;
    t.vDesc += it.vDesc;
    t.vPIS += vPis;
    t.vCOFINS += vCofins;
    t.vTotTrib += vTrib;
    // Net weight is unit weight times quantity, not rounded; it feeds pesoL and pesoB.
    t.peso += it.peso * it.qCom;

    // Child elements follow a fixed sequence; vFrete and vDesc are left out when they are zero.
    x.open("det", QStringLiteral("nItem=\"%1\"").arg(n)).open("prod");
    x.el("cProd", it.cProd).el("cEAN", "SEM GTIN").el("xProd", it.xProd).el("NCM", it.ncm);
    // The CFOP follows the same interstate test that chooses the ICMS rate.
    x.el("CFOP", interstate ? "6102" : "5102").el("uCom", "UN").el("qCom", dec(it.qCom, 4));
    x.el("vUnCom", dec(it.vUnCom, 10)).el("vProd", dec(vProd, 2)).el("cEANTrib", "SEM GTIN");
    x.el("uTrib", "UN").el("qTrib", dec(it.qCom, 4)).el("vUnTrib", dec(it.vUnCom, 10));
    if (frete > 0)
        x.el("vFrete", dec(frete, 2));
    if (it.vDesc > 0)
        x.el("vDesc", dec(it.vDesc, 2));
    x.el("indTot", "1").close("prod");
    x.open("imposto").el("vTotTrib", dec(vTrib, 2));
    x.open("ICMS").open("ICMS00").el("orig", "0").el("CST", "00").el("modBC", "3");
    x.el("vBC", dec(base, 2)).el("pICMS", dec(pIcms, 2)).el("vICMS", dec(vIcms, 2));
    x.close("ICMS00").close("ICMS");
    x.open("PIS").open("PISAliq").el("CST", "01").el("vBC", dec(pisBase, 2));
    x.el("pPIS", dec(kPis, 2)).el("vPIS", dec(vPis, 2)).close("PISAliq").close("PIS");
    x.open("COFINS").open("COFINSAliq").el("CST", "01").el("vBC", dec(pisBase, 2));
    x.el("pCOFINS", dec(kCofins, 2)).el("vCOFINS", dec(vCofins, 2));
    x.close("COFINSAliq").close("COFINS").close("imposto").close("det");
}

// Rounding here only trims floating drift from summing already-rounded item values. Taxes that are
// never computed are written as 0.00.
void totals(Xml& x, const Totals& t, double vNF) {
    x.open("total").open("ICMSTot");
    const std::pair<const char*, double> values[] = {{"vBC", t.vBC},
                                                     {"vICMS", t.vICMS},
                                                     {"vICMSDeson", 0},
                                                     {"vFCP", 0},
                                                     {"vBCST", 0},
                                                     {"vST", 0},
                                                     {"vFCPST", 0},
                                                     {"vFCPSTRet", 0},
                                                     {"vProd", t.vProd},
                                                     {"vFrete", t.vFrete},
                                                     {"vSeg", 0},
                                                     {"vDesc", t.vDesc},
                                                     {"vII", 0},
                                                     {"vIPI", 0},
                                                     {"vIPIDevol", 0},
                                                     {"vPIS", t.vPIS},
                                                     {"vCOFINS", t.vCOFINS},
                                                     {"vOutro", 0},
                                                     {"vNF", vNF},
                                                     {"vTotTrib", t.vTotTrib}};
    for (const auto& [tag, v] : values)
        x.el(tag, dec(round2(v), 2));
    x.close("ICMSTot").close("total");
}

// DigestValue is the caller's SHA-1 of the infNFe text. SignatureValue and X509Certificate are
// random base64 of 256 and 600 bytes, drawn from rng.
void signature(Xml& x, const QString& id, const QString& digest, DemoRandom& rng) {
    x.open("Signature", QStringLiteral("xmlns=\"%1\"").arg(kDsigNamespace)).open("SignedInfo");
    x.empty("CanonicalizationMethod",
            "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"");
    x.empty("SignatureMethod", QStringLiteral("Algorithm=\"%1rsa-sha1\"").arg(kDsigNamespace));
    x.open("Reference", QStringLiteral("URI=\"#%1\"").arg(id)).open("Transforms");
    x.empty("Transform", QStringLiteral("Algorithm=\"%1enveloped-signature\"").arg(kDsigNamespace));
    x.empty("Transform", "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"");
    x.close("Transforms");
    x.empty("DigestMethod", QStringLiteral("Algorithm=\"%1sha1\"").arg(kDsigNamespace));
    x.el("DigestValue", digest).close("Reference").close("SignedInfo");
    x.el("SignatureValue", base64Random(rng, 256));
    x.open("KeyInfo").open("X509Data").el("X509Certificate", base64Random(rng, 600));
    x.close("X509Data").close("KeyInfo").close("Signature");
}

} // namespace

// Matching is case-sensitive, and any unlisted abbreviation returns 35, the same value as "SP".
int UfCode(const QString& uf) {
    static const QHash<QString, int> codes = {
        {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17},
        {"MA", 21}, {"PI", 22}, {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27},
        {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32}, {"RJ", 33}, {"SP", 35}, {"PR", 41},
        {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53}};
    return codes.value(uf, 35);
}

// The rng draws happen in this order: 8 cNF digits, then 256 and 600 signature bytes, then the
// receipt delay, then 10 protocol digits.
NfeDocument BuildNfeProc(const NfeOrder& o, DemoRandom& rng) {
    const DemoCity& emitCity = DemoCities()[size_t(o.emitente.city)];
    const DemoCity& destCity = DemoCities()[size_t(o.dest.city)];
    // This one test decides idDest, the CFOP and the ICMS rate of every item.
    const bool interstate = emitCity.uf != destCity.uf;
    const int cUF = UfCode(emitCity.uf);
    const QString cNF = rng.digits(8);
    // The pieces are 2 + 4 + CNPJ + 2 + 3 + 9 + 1 + 8 characters, which makes 43 when the CNPJ has
    // 14 digits.
    const QString key43 = QStringLiteral("%1%2%3%4%5%6%7%8")
                              .arg(cUF, 2, 10, QChar(u'0'))
                              .arg(o.dhEmi.toString(QStringLiteral("yyMM")))
                              .arg(o.emitente.cnpj)
                              .arg(QStringLiteral("55"))
                              .arg(o.serie, 3, 10, QChar(u'0'))
                              .arg(o.nNF, 9, 10, QChar(u'0'))
                              .arg(QStringLiteral("1"))
                              .arg(cNF);
    const int cDV = accessKeyDigit(key43);
    const QString chave = key43 + QString::number(cDV);
    // The same Id is used as the infNFe attribute and as the signature's Reference URI.
    const QString id = QStringLiteral("NFe") + chave;

    // infNFe is built in its own builder so that its exact text can be hashed before the envelope
    // is added.
    Xml inf;
    inf.open("infNFe", QStringLiteral("Id=\"%1\" versao=\"4.00\"").arg(id)).open("ide");
    inf.el("cUF", QString::number(cUF)).el("cNF", cNF).el("natOp", "VENDA DE MERCADORIA");
    inf.el("mod", "55").el("serie", QString::number(o.serie)).el("nNF", QString::number(o.nNF));
    inf.el("dhEmi", dateTimeText(o.dhEmi)).el("dhSaiEnt", dateTimeText(o.dhEmi.addSecs(3600)));
    inf.el("tpNF", "1").el("idDest", interstate ? "2" : "1");
    inf.el("cMunFG", QString::number(emitCity.ibge)).el("tpImp", "1").el("tpEmis", "1");
    inf.el("cDV", QString::number(cDV)).el("tpAmb", "1").el("finNFe", "1").el("indFinal", "1");
    inf.el("indPres", "1").el("procEmi", "0").el("verProc", "Zarazorede 1.0").close("ide");

    inf.open("emit")
        .el("CNPJ", o.emitente.cnpj)
        .el("xNome", o.emitente.xNome)
        .el("xFant", o.emitente.xFant);
    address(inf, "enderEmit", o.emitente);
    inf.el("IE", o.emitente.ie).el("CRT", "3").close("emit");

    // The CNPJ is used when present; otherwise the CPF is written, even when it is empty.
    inf.open("dest");
    if (!o.dest.cnpj.isEmpty())
        inf.el("CNPJ", o.dest.cnpj);
    else
        inf.el("CPF", o.dest.cpf);
    inf.el("xNome", o.dest.xNome);
    address(inf, "enderDest", o.dest);
    inf.el("indIEDest", "9");
    if (!o.dest.email.isEmpty())
        inf.el("email", o.dest.email);
    inf.close("dest");

    Totals t;
    // The whole freight goes on the first item. With no items, the freight is never counted and
    // vNF is 0.00.
    for (size_t i = 0; i < o.items.size(); ++i)
        item(inf, int(i) + 1, o.items[i], i == 0 ? o.vFrete : 0.0, interstate, t);
    // Computed from the sums: items with vProd 110 and 50, total discount 10 and freight 15 give
    // vNF 165.00, which is also vPag.
    const double vNF = round2(t.vProd - t.vDesc + t.vFrete);
    totals(inf, t, vNF);

    // The freight mode depends only on whether there is freight. Gross weight is net weight plus
    // 0.2.
    inf.open("transp").el("modFrete", o.vFrete > 0 ? "0" : "9");
    inf.open("vol").el("qVol", "1").el("esp", "CAIXA").el("pesoL", dec(t.peso, 3));
    inf.el("pesoB", dec(t.peso + 0.2, 3)).close("vol").close("transp");
    inf.open("pag").open("detPag").el("indPag", "0").el("tPag", o.tPag).el("vPag", dec(vNF, 2));
    // The card group is written only for payment types "03" and "04".
    if (o.tPag == u"03" || o.tPag == u"04")
        inf.open("card").el("tpIntegra", "2").close("card");
    inf.close("detPag").close("pag");
    // Appends the approximate-tax sentence with comma decimals, for example 31.45 becomes "31,45".
    inf.open("infAdic")
        .el("infCpl", o.infCpl + QStringLiteral(" Val Aprox Tributos R$ %1 (%2%) Fonte: IBPT.")
                                     .arg(dec(round2(t.vTotTrib), 2).replace(u'.', u','),
                                          dec(kApproxTaxes, 2).replace(u'.', u',')))
        .close("infAdic");
    inf.close("infNFe");

    // Hashes the UTF-8 bytes of the infNFe text exactly as it is spliced below; the same value is
    // repeated in digVal.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(inf.str().toUtf8(), QCryptographicHash::Sha1).toBase64());
    Xml x;
    // Replaces the empty text with the XML prolog before any element is opened.
    x.str() = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    x.open("nfeProc", QStringLiteral("xmlns=\"%1\" versao=\"4.00\"").arg(kNfeNamespace));
    x.open("NFe", QStringLiteral("xmlns=\"%1\"").arg(kNfeNamespace));
    x.str() += inf.str();
    signature(x, id, digest, rng);
    x.close("NFe");

    // The receipt time is rng.between(2, 40) seconds after emission.
    const QDateTime received = o.dhEmi.addSecs(rng.between(2, 40));
    // The protocol number is "1", the two-digit UF code, the two-digit year and 10 random digits;
    // it is reused in the infProt Id.
    const QString nProt = QStringLiteral("1%1%2%3")
                              .arg(cUF, 2, 10, QChar(u'0'))
                              .arg(o.dhEmi.toString(QStringLiteral("yy")))
                              .arg(rng.digits(10));
    x.open("protNFe", "versao=\"4.00\"")
        .open("infProt", QStringLiteral("Id=\"ID%1\"").arg(nProt))
        .el("tpAmb", "1")
        .el("verAplic", QStringLiteral("%1_NFE_PL009_V4").arg(emitCity.uf))
        .el("chNFe", chave)
        .el("dhRecbto", dateTimeText(received))
        .el("nProt", nProt)
        .el("digVal", digest)
        .el("cStat", "100")
        .el("xMotivo", "Autorizado o uso da NF-e")
        .close("infProt")
        .close("protNFe");
    x.close("nfeProc");
    // Returns the document's UTF-8 bytes and the access key, in that order.
    return {x.str().toUtf8(), chave};
}
