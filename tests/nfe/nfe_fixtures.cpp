/*
 * Builds NF-e XML text for tests from an OpcoesNFe. GerarNFe hands the options to a Gerador, whose
 * NFe method writes the document through one Xml writer. Each private method adds one group in
 * document order and decides which optional groups appear from the options, the numeric layout
 * version and the item index. The note can be wrapped with a separate authorization protocol under
 * an nfeProc or procNFe root. GerarNFeCompleta switches on nearly every optional group, the event
 * helpers fill fixed templates, and ComPrefixo rewrites a document so every tag carries a
 * namespace prefix.
 */
#include "nfe_fixtures.h"
#include "nfe_xml_escrito.h"

#include <QRegularExpression>

#include <functional>

namespace {

using EscritaXml::Xml;

// Declared both on the NFe element and on the envelope root built in NFe().
const QString kNamespace = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// Every method appends to the same writer, so the order in which NFe and InfNFe call them is the
// order of the groups in the output.
class Gerador {
public:
    // An empty key in the options falls back to ChaveFixture(). versao is parsed once: "4.00"
    // gives 4.0, "3.10" gives 3.1, and text that is not a number gives 0, which makes both V3()
    // and V4() false.
    explicit Gerador(const OpcoesNFe& o)
        : o_(o), x_(o.quebraLinha), chave_(o.chave.isEmpty() ? ChaveFixture() : o.chave),
          versao_(o.versao.toDouble()) {}

    // Returns only the NFe element when envelope is Nenhum. Otherwise it also builds the protocol
    // with a second writer that shares the line break, and joins both under the envelope root.
    QString NFe() {
        x_.g(
            QStringLiteral("NFe"),
            [this] {
                x_.g(
                    QStringLiteral("infNFe"), [this] { InfNFe(); },
                    QStringLiteral("Id=\"NFe%1\" versao=\"%2\"").arg(chave_, o_.versao));
                // infNFeSupl and then the signature follow infNFe inside NFe, each behind its own
                // option.
                if (o_.outrosGrupos)
                    x_.g(QStringLiteral("infNFeSupl"), [this] {
                        // The key replaces %1 inside the QR text, which is handed to cru with its
                        // CDATA markers already in place.
                        x_.cru(QStringLiteral("qrCode"),
                               QStringLiteral("<![CDATA[https://exemplo/qr?p=%1|2|1&x=1]]>")
                                   .arg(chave_));
                        x_.c(QStringLiteral("urlChave"), QStringLiteral("https://exemplo/chave"));
                    });
                if (o_.assinatura)
                    Assinatura();
            },
            QStringLiteral("xmlns=\"%1\"").arg(kNamespace));
        if (o_.envelope == Envelope::Nenhum)
            return x_.texto();
        const QString nfe = x_.texto();
        // A separate writer keeps the protocol text apart from the note, because the two are
        // placed side by side under the root rather than nested.
        Xml protocolo(o_.quebraLinha);
        protocolo.g(
            QStringLiteral("protNFe"),
            [&] {
                protocolo.g(
                    QStringLiteral("infProt"),
                    [&] {
                        // The protocol values are fixed; only chNFe follows the key in use, so the
                        // note and its protocol name the same key.
                        protocolo.c(QStringLiteral("tpAmb"), QStringLiteral("1"))
                            .c(QStringLiteral("verAplic"), QStringLiteral("SP_NFE_PL_009"))
                            .c(QStringLiteral("chNFe"), chave_)
                            .c(QStringLiteral("dhRecbto"),
                               QStringLiteral("2023-01-15T10:25:01-03:00"))
                            .c(QStringLiteral("nProt"), QStringLiteral("135230000012345"))
                            .c(QStringLiteral("digVal"), QStringLiteral("aGVsbG8gd29ybGQ="))
                            .c(QStringLiteral("cStat"), QStringLiteral("100"))
                            .c(QStringLiteral("xMotivo"),
                               QStringLiteral("Autorizado o uso da NF-e"));
                    },
                    QStringLiteral("Id=\"ID135230000012345\""));
            },
            QStringLiteral("versao=\"%1\"").arg(o_.versao));
        // Any envelope other than Nenhum and NfeProc gets the procNFe root.
        const QString raiz = o_.envelope == Envelope::NfeProc ? QStringLiteral("nfeProc")
                                                              : QStringLiteral("procNFe");
        // The multi-argument arg fills all six placeholders in one pass, so %1 supplies both the
        // opening and the closing root name, and a percent sign inside the generated XML is not
        // read as a placeholder. The line break appears only after the opening root tag.
        return QStringLiteral("<%1 versao=\"%2\" xmlns=\"%3\">%4%5%6</%1>")
            .arg(raiz, o_.versao, kNamespace, o_.quebraLinha, nfe, protocolo.texto());
    }

private:
    // V3 holds for 3.x and 4.x, V4 only from 4.0; every layout branch below keys on these two
    // comparisons.
    bool V3() const { return versao_ >= 3; }
    bool V4() const { return versao_ >= 4; }

    // The calls run in output order: ide, emit, avulsa, dest, the pickup, delivery and autXML
    // groups, the items, total, transp, cobr, pag, infIntermed, infAdic and the trailing groups.
    void InfNFe() {
        Ide();
        Emit();
        // avulsa sits between emit and dest and, like the other groups tied to partes, appears
        // only when partes is set.
        if (o_.partes)
            x_.g(QStringLiteral("avulsa"), [this] {
                x_.c(QStringLiteral("CNPJ"), QStringLiteral("11222333000181"))
                    .c(QStringLiteral("xOrgao"), QStringLiteral("Secretaria da Fazenda"))
                    .c(QStringLiteral("matr"), QStringLiteral("12345"))
                    .c(QStringLiteral("xAgente"), QStringLiteral("Agente Fiscal"))
                    .c(QStringLiteral("fone"), QStringLiteral("1133334444"))
                    .c(QStringLiteral("UF"), QStringLiteral("SP"))
                    .c(QStringLiteral("nDAR"), QStringLiteral("998877"))
                    .c(QStringLiteral("dEmi"), QStringLiteral("2023-01-10"))
                    .c(QStringLiteral("vDAR"), QStringLiteral("150.75"))
                    .c(QStringLiteral("repEmi"), QStringLiteral("Posto Fiscal"))
                    .c(QStringLiteral("dPag"), QStringLiteral("2023-01-11"));
            });
        Dest();
        if (o_.partes) {
            Local(QStringLiteral("retirada"), QStringLiteral("CNPJ"),
                  QStringLiteral("44555666000170"));
            Local(QStringLiteral("entrega"), QStringLiteral("CPF"), QStringLiteral("98765432100"));
            // Two autXML groups, the first holding a CNPJ and the second a CPF.
            x_.g(QStringLiteral("autXML"),
                 [this] { x_.c(QStringLiteral("CNPJ"), QStringLiteral("77888999000155")); });
            x_.g(QStringLiteral("autXML"),
                 [this] { x_.c(QStringLiteral("CPF"), QStringLiteral("11122233396")); });
        }
        // Items are numbered from 1; itens of zero or less writes no det at all.
        for (int i = 1; i <= o_.itens; ++i)
            Item(i);
        Total();
        Transp();
        // cobr appears only when cobranca is set; Pag is always called and decides for itself
        // whether to write anything.
        if (o_.cobranca)
            Cobr();
        Pag();
        // infIntermed needs both outrosGrupos and layout 4.
        if (o_.outrosGrupos && V4())
            x_.g(QStringLiteral("infIntermed"), [this] {
                x_.c(QStringLiteral("CNPJ"), QStringLiteral("33444555000190"))
                    .c(QStringLiteral("idCadIntTran"), QStringLiteral("loja-123"));
            });
        // infAdic and the trailing groups are independent options, written in this order when both
        // are set.
        if (o_.infAdic)
            InfAdic();
        if (o_.outrosGrupos)
            OutrosGrupos();
    }

    // Layout decides the date fields: below 3 the issue and exit dates plus the exit time come as
    // dEmi, dSaiEnt and hSaiEnt, while from 3 on they become the dhEmi and dhSaiEnt date-times.
    // indPag stays in ide for every layout below 4.
    void Ide() {
        x_.g(QStringLiteral("ide"), [this] {
            x_.c(QStringLiteral("cUF"), QStringLiteral("35"))
                .c(QStringLiteral("cNF"), QStringLiteral("12345678"))
                .c(QStringLiteral("natOp"), QStringLiteral("Venda de mercadoria"));
            if (!V4())
                x_.c(QStringLiteral("indPag"), QStringLiteral("1"));
            x_.c(QStringLiteral("mod"), QStringLiteral("55"))
                .c(QStringLiteral("serie"), QStringLiteral("1"))
                .c(QStringLiteral("nNF"), QStringLiteral("1234"));
            if (V3()) {
                x_.c(QStringLiteral("dhEmi"), QStringLiteral("2023-01-15T10:20:30-03:00"))
                    .c(QStringLiteral("dhSaiEnt"), QStringLiteral("2023-01-16T08:00:00-03:00"));
            } else {
                x_.c(QStringLiteral("dEmi"), QStringLiteral("2023-01-15"))
                    .c(QStringLiteral("dSaiEnt"), QStringLiteral("2023-01-16"))
                    .c(QStringLiteral("hSaiEnt"), QStringLiteral("11:22:33"));
            }
            x_.c(QStringLiteral("tpNF"), QStringLiteral("1"));
            if (V3())
                x_.c(QStringLiteral("idDest"), QStringLiteral("2"));
            x_.c(QStringLiteral("cMunFG"), QStringLiteral("3550308"));
            // With partes, the NFref references sit between cMunFG and tpImp.
            if (o_.partes)
                NFref();
            // cDV takes the last character of the key in use, whether that is ChaveFixture or a
            // key given in the options; tpEmis is copied from the options.
            x_.c(QStringLiteral("tpImp"), QStringLiteral("1"))
                .c(QStringLiteral("tpEmis"), o_.tpEmis)
                .c(QStringLiteral("cDV"), chave_.right(1))
                .c(QStringLiteral("tpAmb"), QStringLiteral("2"))
                .c(QStringLiteral("finNFe"), QStringLiteral("1"));
            if (V3())
                x_.c(QStringLiteral("indFinal"), QStringLiteral("1"))
                    .c(QStringLiteral("indPres"), QStringLiteral("2"));
            if (V4())
                x_.c(QStringLiteral("indIntermed"), QStringLiteral("1"));
            x_.c(QStringLiteral("procEmi"), QStringLiteral("0"))
                .c(QStringLiteral("verProc"), QStringLiteral("Fixture 1.0"));
            // The contingency pair is written only when dhCont is non-empty, and xJust always
            // comes with it.
            if (!o_.dhCont.isEmpty())
                x_.c(QStringLiteral("dhCont"), o_.dhCont)
                    .c(QStringLiteral("xJust"), QStringLiteral("Falha de comunicação com a SEFAZ"));
        });
    }

    // Writes four NFref groups, each wrapping exactly one of refNFe, refNF, refNFP and refECF, in
    // that order.
    void NFref() {
        // ref only wraps its argument in an NFref group, so the four calls below differ only in
        // their content.
        const auto ref = [this](const std::function<void()>& f) {
            x_.g(QStringLiteral("NFref"), f);
        };
        ref([this] {
            x_.c(QStringLiteral("refNFe"),
                 QStringLiteral("35221299888777000166550010000000011000000018"));
        });
        ref([this] {
            x_.g(QStringLiteral("refNF"), [this] {
                x_.c(QStringLiteral("cUF"), QStringLiteral("31"))
                    .c(QStringLiteral("AAMM"), QStringLiteral("2212"))
                    .c(QStringLiteral("CNPJ"), QStringLiteral("99888777000166"))
                    .c(QStringLiteral("mod"), QStringLiteral("01"))
                    .c(QStringLiteral("serie"), QStringLiteral("2"))
                    .c(QStringLiteral("nNF"), QStringLiteral("555"));
            });
        });
        ref([this] {
            x_.g(QStringLiteral("refNFP"), [this] {
                x_.c(QStringLiteral("cUF"), QStringLiteral("41"))
                    .c(QStringLiteral("AAMM"), QStringLiteral("2211"))
                    .c(QStringLiteral("CPF"), QStringLiteral("12312312387"))
                    .c(QStringLiteral("IE"), QStringLiteral("ISENTO"))
                    .c(QStringLiteral("mod"), QStringLiteral("4"))
                    .c(QStringLiteral("serie"), QStringLiteral("3"))
                    .c(QStringLiteral("nNF"), QStringLiteral("777"));
            });
        });
        ref([this] {
            x_.g(QStringLiteral("refECF"), [this] {
                x_.c(QStringLiteral("mod"), QStringLiteral("2D"))
                    .c(QStringLiteral("nECF"), QStringLiteral("005"))
                    .c(QStringLiteral("nCOO"), QStringLiteral("123456"));
            });
        });
    }

    // Shared by emit and dest. comPais adds cPais and xPais before fone, so the emitter's address
    // carries the country and the recipient's does not.
    void Endereco(const QString& tag, bool comPais) {
        x_.g(tag, [this, comPais] {
            x_.c(QStringLiteral("xLgr"), QStringLiteral("Rua das Flores"))
                .c(QStringLiteral("nro"), QStringLiteral("100"))
                .c(QStringLiteral("xCpl"), QStringLiteral("Sala 2"))
                .c(QStringLiteral("xBairro"), QStringLiteral("Centro"))
                .c(QStringLiteral("cMun"), QStringLiteral("3550308"))
                .c(QStringLiteral("xMun"), QStringLiteral("São Paulo"))
                .c(QStringLiteral("UF"), QStringLiteral("SP"))
                .c(QStringLiteral("CEP"), QStringLiteral("01001000"));
            if (comPais)
                x_.c(QStringLiteral("cPais"), QStringLiteral("1058"))
                    .c(QStringLiteral("xPais"), QStringLiteral("Brasil"));
            x_.c(QStringLiteral("fone"), QStringLiteral("1132104400"));
        });
    }

    void Emit() {
        x_.g(QStringLiteral("emit"), [this] {
            x_.c(QStringLiteral("CNPJ"), QStringLiteral("12345678000195"))
                .c(QStringLiteral("xNome"), QStringLiteral("Loja Exemplo Comércio Ltda"))
                .c(QStringLiteral("xFant"), QStringLiteral("Loja Exemplo"));
            Endereco(QStringLiteral("enderEmit"), true);
            x_.c(QStringLiteral("IE"), QStringLiteral("111222333444"))
                .c(QStringLiteral("IEST"), QStringLiteral("555666777"))
                .c(QStringLiteral("IM"), QStringLiteral("9988776"))
                .c(QStringLiteral("CNAE"), QStringLiteral("4751201"))
                .c(QStringLiteral("CRT"), QStringLiteral("3"));
        });
    }

    // The recipient name comes from the options. indIEDest and IM are written only from layout 3
    // and ISUF in every layout, keeping the order CPF, xNome, address, indIEDest, ISUF, IM, email.
    void Dest() {
        x_.g(QStringLiteral("dest"), [this] {
            x_.c(QStringLiteral("CPF"), QStringLiteral("12345678909"))
                .c(QStringLiteral("xNome"), o_.xNomeDest);
            Endereco(QStringLiteral("enderDest"), false);
            if (V3())
                x_.c(QStringLiteral("indIEDest"), QStringLiteral("9"));
            x_.c(QStringLiteral("ISUF"), QStringLiteral("123456789"));
            if (V3())
                x_.c(QStringLiteral("IM"), QStringLiteral("5544"));
            x_.c(QStringLiteral("email"), QStringLiteral("jose@example.com"));
        });
    }

    // Builds retirada or entrega. doc picks the CPF or CNPJ tag for numero, and the tag name
    // itself is folded into xNome and the email, so the two groups differ in those fields. The
    // lambda captures the arguments by reference and runs within this call.
    void Local(const QString& tag, const QString& doc, const QString& numero) {
        x_.g(tag, [&] {
            x_.c(doc, numero)
                .c(QStringLiteral("xNome"), QStringLiteral("Depósito ") + tag)
                .c(QStringLiteral("xLgr"), QStringLiteral("Avenida Brasil"))
                .c(QStringLiteral("nro"), QStringLiteral("2000"))
                .c(QStringLiteral("xCpl"), QStringLiteral("Galpão 3"))
                .c(QStringLiteral("xBairro"), QStringLiteral("Industrial"))
                .c(QStringLiteral("cMun"), QStringLiteral("3304557"))
                .c(QStringLiteral("xMun"), QStringLiteral("Rio de Janeiro"))
                .c(QStringLiteral("UF"), QStringLiteral("RJ"))
                .c(QStringLiteral("CEP"), QStringLiteral("20000000"))
                .c(QStringLiteral("cPais"), QStringLiteral("1058"))
                .c(QStringLiteral("xPais"), QStringLiteral("BRASIL"))
                .c(QStringLiteral("fone"), QStringLiteral("2133334444"))
                .c(QStringLiteral("email"), tag + QStringLiteral("@example.com"))
                .c(QStringLiteral("IE"), QStringLiteral("78945612"));
        });
    }

    // nItem is i, except that item 1 takes nItemPrimeiro whenever that string is not null; an
    // empty but non-null value therefore still replaces the number.
    void Item(int i) {
        const QString numero =
            i == 1 && !o_.nItemPrimeiro.isNull() ? o_.nItemPrimeiro : QString::number(i);
        x_.g(
            QStringLiteral("det"),
            [this, i] {
                Prod(i);
                Imposto(i);
                if (o_.todosImpostos && i == 2)
                    x_.g(QStringLiteral("impostoDevol"), [this] {
                        x_.c(QStringLiteral("pDevol"), QStringLiteral("50.00"));
                        x_.g(QStringLiteral("IPI"),
                             [this] { x_.c(QStringLiteral("vIPIDevol"), QStringLiteral("3.21")); });
                    });
                // Odd items get infAdProd, whose text holds markup characters and a det-like
                // fragment carrying another item number.
                if (i % 2 == 1)
                    x_.c(QStringLiteral("infAdProd"),
                         QStringLiteral("Informação do item %1; <det nItem=\"99\"> não é item")
                             .arg(i));
            },
            QStringLiteral("nItem=\"%1\"").arg(numero));
    }

    // Values derive from i: item 3, for example, gets cProd P0003, qCom 3.5000 and vProd 30.37.
    // The product name holds quotes, angle brackets, an ampersand and accented letters.
    void Prod(int i) {
        x_.g(QStringLiteral("prod"), [this, i] {
            x_.c(QStringLiteral("cProd"), QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')))
                .c(QStringLiteral("cEAN"), QStringLiteral("SEM GTIN"))
                .c(QStringLiteral("xProd"),
                   QStringLiteral("Produto %1 \"especial\" <A&B> ação").arg(i))
                .c(QStringLiteral("NCM"), QStringLiteral("61091000"));
            // The two NVE entries go only on item 1, and only when gruposProduto is set.
            if (o_.gruposProduto && i == 1) {
                x_.c(QStringLiteral("NVE"), QStringLiteral("AA0001"))
                    .c(QStringLiteral("NVE"), QStringLiteral("AB0002"));
            }
            x_.c(QStringLiteral("CEST"), QStringLiteral("2803800"));
            // indEscala, CNPJFab and cBenef exist only in layout 4, between CEST and EXTIPI.
            if (V4())
                x_.c(QStringLiteral("indEscala"), QStringLiteral("N"))
                    .c(QStringLiteral("CNPJFab"), QStringLiteral("55666777000188"))
                    .c(QStringLiteral("cBenef"), QStringLiteral("SP070001"));
            x_.c(QStringLiteral("EXTIPI"), QStringLiteral("01"))
                .c(QStringLiteral("CFOP"), QStringLiteral("5102"))
                .c(QStringLiteral("uCom"), QStringLiteral("UN"))
                .c(QStringLiteral("qCom"), QStringLiteral("%1.5000").arg(i))
                .c(QStringLiteral("vUnCom"), QStringLiteral("10.1234567891"))
                .c(QStringLiteral("vProd"), QStringLiteral("%1.37").arg(10 * i))
                .c(QStringLiteral("cEANTrib"), QStringLiteral("SEM GTIN"))
                .c(QStringLiteral("uTrib"), QStringLiteral("KG"))
                .c(QStringLiteral("qTrib"), QStringLiteral("0.7500"))
                .c(QStringLiteral("vUnTrib"), QStringLiteral("3.3333333333"))
                .c(QStringLiteral("vFrete"), QStringLiteral("1.10"))
                .c(QStringLiteral("vSeg"), QStringLiteral("0.20"))
                .c(QStringLiteral("vDesc"), QStringLiteral("0.30"))
                .c(QStringLiteral("vOutro"), QStringLiteral("0.40"))
                .c(QStringLiteral("indTot"), QStringLiteral("1"));
            // The product-specific groups come after indTot and before xPed.
            if (o_.gruposProduto)
                GruposProduto(i);
            x_.c(QStringLiteral("xPed"), QStringLiteral("PED-%1").arg(i))
                .c(QStringLiteral("nItemPed"), QString::number(i))
                .c(QStringLiteral("nFCI"), QStringLiteral("B01F70AF-10BF-4B1F-848C-65FF57F616FE"));
        });
    }

    // Picks one specific group by item number. Item 1 gets DI with two adi, two detExport and two
    // rastro. Item 2 gets veicProd, item 3 med, item 4 arma and item 5 comb, while any later item
    // gets none. All of these groups appear only when itens is at least 5.
    void GruposProduto(int i) {
        if (i == 1) {
            x_.g(QStringLiteral("DI"), [this] {
                x_.c(QStringLiteral("nDI"), QStringLiteral("2301234567"))
                    .c(QStringLiteral("dDI"), QStringLiteral("2023-01-02"))
                    .c(QStringLiteral("xLocDesemb"), QStringLiteral("Santos"))
                    .c(QStringLiteral("UFDesemb"), QStringLiteral("SP"))
                    .c(QStringLiteral("dDesemb"), QStringLiteral("2023-01-05"))
                    .c(QStringLiteral("tpViaTransp"), QStringLiteral("1"))
                    .c(QStringLiteral("vAFRMM"), QStringLiteral("12.34"))
                    .c(QStringLiteral("tpIntermedio"), QStringLiteral("2"))
                    .c(QStringLiteral("CNPJ"), QStringLiteral("66777888000199"))
                    .c(QStringLiteral("UFTerceiro"), QStringLiteral("RJ"))
                    .c(QStringLiteral("cExportador"), QStringLiteral("EXP-01"));
                // Each adi derives from a: a=1 gives nSeqAdic 11 and vDescDI 0.51, while a=2 gives
                // 12 and 0.52.
                for (int a = 1; a <= 2; ++a)
                    x_.g(QStringLiteral("adi"), [this, a] {
                        x_.c(QStringLiteral("nAdicao"), QString::number(a))
                            .c(QStringLiteral("nSeqAdic"), QString::number(10 + a))
                            .c(QStringLiteral("cFabricante"), QStringLiteral("FAB%1").arg(a))
                            .c(QStringLiteral("vDescDI"), QStringLiteral("0.5%1").arg(a))
                            .c(QStringLiteral("nDraw"), QStringLiteral("2023000000%1").arg(a));
                    });
            });
            // The first detExport has only nDraw; the second adds an exportInd subgroup after it.
            x_.g(QStringLiteral("detExport"),
                 [this] { x_.c(QStringLiteral("nDraw"), QStringLiteral("20230000011")); });
            x_.g(QStringLiteral("detExport"), [this] {
                x_.c(QStringLiteral("nDraw"), QStringLiteral("20230000012"));
                x_.g(QStringLiteral("exportInd"), [this] {
                    x_.c(QStringLiteral("nRE"), QStringLiteral("123456789012"))
                        .c(QStringLiteral("chNFe"),
                           QStringLiteral("35230199888777000166550010000000021000000026"))
                        .c(QStringLiteral("qExport"), QStringLiteral("1.2345"));
                });
            });
            // Two rastro lots, L1 and L2, with qLote 1.125 and 2.125 and the day digit of each
            // date taken from r.
            for (int r = 1; r <= 2; ++r)
                x_.g(QStringLiteral("rastro"), [this, r] {
                    x_.c(QStringLiteral("nLote"), QStringLiteral("L%1").arg(r))
                        .c(QStringLiteral("qLote"), QStringLiteral("%1.125").arg(r))
                        .c(QStringLiteral("dFab"), QStringLiteral("2022-12-0%1").arg(r))
                        .c(QStringLiteral("dVal"), QStringLiteral("2024-12-0%1").arg(r))
                        .c(QStringLiteral("cAgreg"), QStringLiteral("AG%1").arg(r));
                });
        } else if (i == 2) {
            x_.g(QStringLiteral("veicProd"), [this] {
                // Pairs of tag and value, 24 fields in all, written in array order, so the order
                // of the array is the order in the output.
                const std::pair<const char*, const char*> campos[] = {
                    {"tpOp", "1"},        {"chassi", "9BWZZZ377VT004251"},
                    {"cCor", "1"},        {"xCor", "PRATA"},
                    {"pot", "110"},       {"cilin", "1600"},
                    {"pesoL", "1100"},    {"pesoB", "1200"},
                    {"nSerie", "SER123"}, {"tpComb", "16"},
                    {"nMotor", "MOT987"}, {"CMT", "1500"},
                    {"dist", "2500"},     {"anoMod", "2023"},
                    {"anoFab", "2022"},   {"tpPint", "M"},
                    {"tpVeic", "6"},      {"espVeic", "1"},
                    {"VIN", "N"},         {"condVeic", "1"},
                    {"cMod", "123456"},   {"cCorDENATRAN", "10"},
                    {"lota", "5"},        {"tpRest", "0"}};
                for (const auto& [tag, valor] : campos)
                    x_.c(QString::fromLatin1(tag), QString::fromLatin1(valor));
            });
        } else if (i == 3) {
            // Layout 4.00 admits one medicine group per item; the older ones repeated it.
            for (int m = 1; m <= (V4() ? 1 : 2); ++m)
                x_.g(QStringLiteral("med"), [this, m] {
                    x_.c(QStringLiteral("cProdANVISA"), QStringLiteral("100000000000%1").arg(m))
                        .c(QStringLiteral("xMotivoIsencao"), QStringLiteral("Isento %1").arg(m))
                        .c(QStringLiteral("nLote"), QStringLiteral("M%1").arg(m))
                        .c(QStringLiteral("qLote"), QStringLiteral("2.500"))
                        .c(QStringLiteral("dFab"), QStringLiteral("2022-11-1%1").arg(m))
                        .c(QStringLiteral("dVal"), QStringLiteral("2025-11-1%1").arg(m))
                        .c(QStringLiteral("vPMC"), QStringLiteral("45.9%1").arg(m));
                });
        } else if (i == 4) {
            x_.g(QStringLiteral("arma"), [this] {
                x_.c(QStringLiteral("tpArma"), QStringLiteral("1"))
                    .c(QStringLiteral("nSerie"), QStringLiteral("AR-1"))
                    .c(QStringLiteral("nCano"), QStringLiteral("CN-2"))
                    .c(QStringLiteral("descr"), QStringLiteral("Pistola calibre .380"));
            });
        } else if (i == 5) {
            // comb carries its own fields first and then the CIDE and encerrante subgroups.
            x_.g(QStringLiteral("comb"), [this] {
                x_.c(QStringLiteral("cProdANP"), QStringLiteral("320102001"))
                    .c(QStringLiteral("descANP"), QStringLiteral("GASOLINA C COMUM"))
                    .c(QStringLiteral("pGLP"), QStringLiteral("10.5000"))
                    .c(QStringLiteral("pGNn"), QStringLiteral("20.2500"))
                    .c(QStringLiteral("pGNi"), QStringLiteral("30.1250"))
                    .c(QStringLiteral("vPart"), QStringLiteral("4.56"))
                    .c(QStringLiteral("CODIF"), QStringLiteral("123456789"))
                    .c(QStringLiteral("qTemp"), QStringLiteral("100.1234"))
                    .c(QStringLiteral("UFCons"), QStringLiteral("SP"));
                x_.g(QStringLiteral("CIDE"), [this] {
                    x_.c(QStringLiteral("qBCProd"), QStringLiteral("100.0000"))
                        .c(QStringLiteral("vAliqProd"), QStringLiteral("0.1000"))
                        .c(QStringLiteral("vCIDE"), QStringLiteral("10.00"));
                });
                x_.g(QStringLiteral("encerrante"), [this] {
                    x_.c(QStringLiteral("nBico"), QStringLiteral("3"))
                        .c(QStringLiteral("nBomba"), QStringLiteral("2"))
                        .c(QStringLiteral("nTanque"), QStringLiteral("1"))
                        .c(QStringLiteral("vEncIni"), QStringLiteral("1000.123"))
                        .c(QStringLiteral("vEncFin"), QStringLiteral("1100.456"));
                });
            });
        }
    }

    void Imposto(int i) {
        x_.g(QStringLiteral("imposto"), [this, i] {
            x_.c(QStringLiteral("vTotTrib"), QStringLiteral("%1.11").arg(i));
            const int variante = o_.todosImpostos ? (i - 1) % 9 : 0;
            Icms(variante);
            if (o_.todosImpostos && i == 4)
                Issqn();
            if (o_.todosImpostos && i % 3 == 0)
                x_.g(QStringLiteral("ICMSUFDest"), [this] {
                    // Each value is n followed by n * 7 mod 100, padded to two digits: n=1 gives
                    // 1.07, n=3 gives 3.21 and n=9 gives 9.63.
                    const char* campos[] = {"vBCUFDest",   "vBCFCPUFDest", "pFCPUFDest",
                                            "pICMSUFDest", "pICMSInter",   "pICMSInterPart",
                                            "vFCPUFDest",  "vICMSUFDest",  "vICMSUFRemet"};
                    int n = 0;
                    for (const char* c : campos) {
                        ++n;
                        x_.c(QString::fromLatin1(c), QStringLiteral("%1.%2").arg(n).arg(
                                                         n * 7 % 100, 2, 10, QLatin1Char('0')));
                    }
                });
            if (o_.todosImpostos)
                Ipi(i);
            if (o_.todosImpostos && i == 2)
                x_.g(QStringLiteral("II"), [this] {
                    x_.c(QStringLiteral("vBC"), QStringLiteral("100.00"))
                        .c(QStringLiteral("vDespAdu"), QStringLiteral("5.00"))
                        .c(QStringLiteral("vII"), QStringLiteral("12.00"))
                        .c(QStringLiteral("vIOF"), QStringLiteral("0.38"));
                });
            PisCofins(i);
        });
    }

    // variante indexes the nine-entry table directly, so only 0 to 8 are valid. Imposto stays in
    // that range because (i - 1) % 9 lies there for any i of 1 or more.
    void Icms(int variante) {
        struct Situacao {
            const char* grupo;
            std::vector<std::pair<const char*, const char*>> campos;
        };
        // Built once and shared by all calls; each entry names the ICMS subgroup and lists its
        // fields in output order.
        static const Situacao situacoes[] = {
            {"ICMS00",
             {{"orig", "0"},
              {"CST", "00"},
              {"modBC", "3"},
              {"vBC", "100.00"},
              {"pICMS", "18.00"},
              {"vICMS", "18.00"},
              {"pFCP", "2.0000"},
              {"vFCP", "2.00"}}},
            {"ICMS10",
             {{"orig", "1"},
              {"CST", "10"},
              {"modBC", "3"},
              {"vBC", "50.00"},
              {"pICMS", "12.00"},
              {"vICMS", "6.00"},
              {"vBCFCP", "50.00"},
              {"pFCP", "1.0000"},
              {"vFCP", "0.50"},
              {"modBCST", "4"},
              {"pMVAST", "40.00"},
              {"pRedBCST", "10.00"},
              {"vBCST", "70.00"},
              {"pICMSST", "18.00"},
              {"vICMSST", "6.60"},
              {"vBCFCPST", "70.00"},
              {"pFCPST", "2.0000"},
              {"vFCPST", "1.40"}}},
            {"ICMSPart",
             {{"orig", "0"},
              {"CST", "10"},
              {"modBC", "3"},
              {"vBC", "80.00"},
              {"pRedBC", "5.00"},
              {"pICMS", "12.00"},
              {"vICMS", "9.60"},
              {"modBCST", "4"},
              {"vBCST", "90.00"},
              {"pICMSST", "18.00"},
              {"vICMSST", "6.60"},
              {"pBCOp", "60.00"},
              {"UFST", "MG"}}},
            {"ICMSST",
             {{"orig", "0"},
              {"CST", "60"},
              {"vBCSTRet", "30.00"},
              {"vICMSSTRet", "5.40"},
              {"vBCSTDest", "31.00"},
              {"vICMSSTDest", "5.58"}}},
            {"ICMSSN101",
             {{"orig", "0"}, {"CSOSN", "101"}, {"pCredSN", "2.56"}, {"vCredICMSSN", "1.28"}}},
            {"ICMS20",
             {{"orig", "2"},
              {"CST", "20"},
              {"modBC", "3"},
              {"pRedBC", "33.33"},
              {"vBC", "66.67"},
              {"pICMS", "18.00"},
              {"vICMS", "12.00"},
              {"vICMSDeson", "6.00"},
              {"motDesICMS", "9"}}},
            {"ICMS51",
             {{"orig", "0"},
              {"CST", "51"},
              {"modBC", "3"},
              {"vBC", "100.00"},
              {"pICMS", "18.00"},
              {"vICMSOp", "18.00"},
              {"pDif", "33.3333"},
              {"vICMSDif", "6.00"},
              {"vICMS", "12.00"},
              {"pFCPDif", "1.5000"},
              {"vFCPDif", "0.50"},
              {"vFCPEfet", "1.00"}}},
            {"ICMS60",
             {{"orig", "0"},
              {"CST", "60"},
              {"vBCSTRet", "40.00"},
              {"pST", "18.0000"},
              {"vICMSSubstituto", "3.00"},
              {"vICMSSTRet", "4.20"},
              {"vBCFCPSTRet", "40.00"},
              {"pFCPSTRet", "2.0000"},
              {"vFCPSTRet", "0.80"},
              {"pRedBCEfet", "10.0000"},
              {"vBCEfet", "36.00"},
              {"pICMSEfet", "18.0000"},
              {"vICMSEfet", "6.48"}}},
            {"ICMSSN900",
             {{"orig", "0"},
              {"CSOSN", "900"},
              {"modBC", "3"},
              {"vBC", "10.00"},
              {"pICMS", "7.00"},
              {"vICMS", "0.70"},
              {"modBCST", "5"},
              {"vBCST", "11.00"},
              {"pICMSST", "7.00"},
              {"vICMSST", "0.07"},
              {"vICMSSTDeson", "0.01"},
              {"motDesICMSST", "3"}}},
        };
        // The lambdas capture s by reference, and s refers into the static table.
        const Situacao& s = situacoes[variante];
        x_.g(QStringLiteral("ICMS"), [&] {
            x_.g(QString::fromLatin1(s.grupo), [&] {
                for (const auto& [tag, valor] : s.campos)
                    x_.c(QString::fromLatin1(tag), QString::fromLatin1(valor));
            });
        });
    }

    // IPI always has the four common fields. Odd items add IPITrib, items with i % 4 == 2 add
    // IPINT, and multiples of 4 get neither: item 3 gets IPITrib, item 6 gets IPINT, and item 4
    // gets only the common fields.
    void Ipi(int i) {
        x_.g(QStringLiteral("IPI"), [this, i] {
            x_.c(QStringLiteral("CNPJProd"), QStringLiteral("12345678000195"))
                .c(QStringLiteral("cSelo"), QStringLiteral("SELO1"))
                .c(QStringLiteral("qSelo"), QStringLiteral("3"))
                .c(QStringLiteral("cEnq"), QStringLiteral("999"));
            if (i % 2 == 1)
                x_.g(QStringLiteral("IPITrib"), [this] {
                    x_.c(QStringLiteral("CST"), QStringLiteral("50"))
                        .c(QStringLiteral("vBC"), QStringLiteral("100.00"))
                        .c(QStringLiteral("pIPI"), QStringLiteral("5.00"))
                        .c(QStringLiteral("vIPI"), QStringLiteral("5.00"));
                });
            else if (i % 4 == 2)
                x_.g(QStringLiteral("IPINT"),
                     [this] { x_.c(QStringLiteral("CST"), QStringLiteral("53")); });
        });
    }

    // Writes PIS and then COFINS through one helper. p equals nome in both calls, so the rate and
    // value tags become pPIS and vPIS, or pCOFINS and vCOFINS.
    void PisCofins(int i) {
        const auto grupo = [this, i](const QString& nome, const QString& p) {
            x_.g(nome, [&] {
                // Odd items use the rate form with CST 01; even items use the quantity form with
                // CST 03.
                if (i % 2 == 1)
                    x_.g(nome + QStringLiteral("Aliq"), [&] {
                        x_.c(QStringLiteral("CST"), QStringLiteral("01"))
                            .c(QStringLiteral("vBC"), QStringLiteral("100.00"))
                            .c(QStringLiteral("p") + p, QStringLiteral("1.65"))
                            .c(QStringLiteral("v") + p, QStringLiteral("1.65"));
                    });
                else
                    x_.g(nome + QStringLiteral("Qtde"), [&] {
                        x_.c(QStringLiteral("CST"), QStringLiteral("03"))
                            .c(QStringLiteral("qBCProd"), QStringLiteral("10.0000"))
                            .c(QStringLiteral("vAliqProd"), QStringLiteral("0.1234"))
                            .c(QStringLiteral("v") + p, QStringLiteral("1.23"));
                    });
            });
            if (o_.todosImpostos && i == 3)
                x_.g(nome + QStringLiteral("ST"), [&] {
                    x_.c(QStringLiteral("vBC"), QStringLiteral("20.00"))
                        .c(QStringLiteral("p") + p, QStringLiteral("7.60"))
                        .c(QStringLiteral("v") + p, QStringLiteral("1.52"))
                        .c(QStringLiteral("indSoma") + nome + QStringLiteral("ST"),
                           QStringLiteral("1"));
                });
        };
        grupo(QStringLiteral("PIS"), QStringLiteral("PIS"));
        grupo(QStringLiteral("COFINS"), QStringLiteral("COFINS"));
    }

    // Only item 4 reaches this, and then in addition to its ICMS group, because Imposto writes
    // ICMS for every item.
    void Issqn() {
        x_.g(QStringLiteral("ISSQN"), [this] {
            x_.c(QStringLiteral("vBC"), QStringLiteral("200.00"))
                .c(QStringLiteral("vAliq"), QStringLiteral("5.00"))
                .c(QStringLiteral("vISSQN"), QStringLiteral("10.00"))
                .c(QStringLiteral("cMunFG"), QStringLiteral("3550308"))
                .c(QStringLiteral("cListServ"), QStringLiteral("14.01"))
                .c(QStringLiteral("vDeducao"), QStringLiteral("1.00"))
                .c(QStringLiteral("vOutro"), QStringLiteral("2.00"))
                .c(QStringLiteral("vDescIncond"), QStringLiteral("3.00"))
                .c(QStringLiteral("vDescCond"), QStringLiteral("4.00"))
                .c(QStringLiteral("vISSRet"), QStringLiteral("0.50"))
                .c(QStringLiteral("indISS"), QStringLiteral("1"))
                .c(QStringLiteral("cServico"), QStringLiteral("1401"))
                .c(QStringLiteral("cMun"), QStringLiteral("3550308"))
                .c(QStringLiteral("cPais"), QStringLiteral("1058"))
                .c(QStringLiteral("nProcesso"), QStringLiteral("PROC-1"))
                .c(QStringLiteral("indIncentivo"), QStringLiteral("2"));
        });
    }

    void Total() {
        x_.g(QStringLiteral("total"), [this] {
            x_.g(QStringLiteral("ICMSTot"), [this] {
                const char* campos[] = {
                    "vBC",    "vICMS",   "vICMSDeson", "vFCPUFDest", "vICMSUFDest", "vICMSUFRemet",
                    "vFCP",   "vBCST",   "vST",        "vFCPST",     "vFCPSTRet",   "vProd",
                    "vFrete", "vSeg",    "vDesc",      "vII",        "vIPI",        "vIPIDevol",
                    "vPIS",   "vCOFINS", "vOutro",     "vNF",        "vTotTrib"};
                int n = 0;
                for (const char* c : campos) {
                    ++n;
                    x_.c(QString::fromLatin1(c),
                         QStringLiteral("%1.%2").arg(n * 101).arg(n, 2, 10, QLatin1Char('0')));
                }
            });
            if (!o_.todosImpostos)
                return;
            x_.g(QStringLiteral("ISSQNtot"), [this] {
                x_.c(QStringLiteral("vServ"), QStringLiteral("200.00"))
                    .c(QStringLiteral("vBC"), QStringLiteral("200.00"))
                    .c(QStringLiteral("vISS"), QStringLiteral("10.00"))
                    .c(QStringLiteral("vPIS"), QStringLiteral("3.30"))
                    .c(QStringLiteral("vCOFINS"), QStringLiteral("15.20"));
                // The extra ISSQNtot fields from dCompet to cRegTrib are written only from layout
                // 3.
                if (V3())
                    x_.c(QStringLiteral("dCompet"), QStringLiteral("2023-01-14"))
                        .c(QStringLiteral("vDeducao"), QStringLiteral("1.00"))
                        .c(QStringLiteral("vOutro"), QStringLiteral("2.00"))
                        .c(QStringLiteral("vDescIncond"), QStringLiteral("3.00"))
                        .c(QStringLiteral("vDescCond"), QStringLiteral("4.00"))
                        .c(QStringLiteral("vISSRet"), QStringLiteral("0.50"))
                        .c(QStringLiteral("cRegTrib"), QStringLiteral("6"));
            });
            // retTrib follows ISSQNtot inside total.
            x_.g(QStringLiteral("retTrib"), [this] {
                const char* campos[] = {"vRetPIS", "vRetCOFINS", "vRetCSLL", "vBCIRRF",
                                        "vIRRF",   "vBCRetPrev", "vRetPrev"};
                int n = 0;
                // Both %1 in the pattern take the same n, so vRetPIS is 1.51 and vRetPrev is 7.57.
                for (const char* c : campos)
                    x_.c(QString::fromLatin1(c), QStringLiteral("%1.5%1").arg(++n));
            });
        });
    }

    // modFrete is 1 with transporte and 9 without it; without transporte the group holds nothing
    // but modFrete.
    void Transp() {
        x_.g(QStringLiteral("transp"), [this] {
            x_.c(QStringLiteral("modFrete"),
                 o_.transporte ? QStringLiteral("1") : QStringLiteral("9"));
            if (!o_.transporte)
                return;
            x_.g(QStringLiteral("transporta"), [this] {
                x_.c(QStringLiteral("CNPJ"), QStringLiteral("22333444000181"))
                    .c(QStringLiteral("xNome"), QStringLiteral("Transportadora Rápida"))
                    .c(QStringLiteral("IE"), QStringLiteral("123123123"))
                    .c(QStringLiteral("xEnder"), QStringLiteral("Rodovia BR-116, km 10"))
                    .c(QStringLiteral("xMun"), QStringLiteral("Guarulhos"))
                    .c(QStringLiteral("UF"), QStringLiteral("SP"));
            });
            x_.g(QStringLiteral("retTransp"), [this] {
                x_.c(QStringLiteral("vServ"), QStringLiteral("300.00"))
                    .c(QStringLiteral("vBCRet"), QStringLiteral("300.00"))
                    .c(QStringLiteral("pICMSRet"), QStringLiteral("12.00"))
                    .c(QStringLiteral("vICMSRet"), QStringLiteral("36.00"))
                    .c(QStringLiteral("CFOP"), QStringLiteral("5353"))
                    .c(QStringLiteral("cMunFG"), QStringLiteral("3518800"));
            });
            // veicTransp comes after transporta and retTransp and before the two reboque groups.
            x_.g(QStringLiteral("veicTransp"), [this] {
                x_.c(QStringLiteral("placa"), QStringLiteral("ABC1D23"))
                    .c(QStringLiteral("UF"), QStringLiteral("SP"))
                    .c(QStringLiteral("RNTC"), QStringLiteral("12345678"));
            });
            // Two reboque groups, with r worked into each plate and RNTC.
            for (int r = 1; r <= 2; ++r)
                x_.g(QStringLiteral("reboque"), [this, r] {
                    x_.c(QStringLiteral("placa"), QStringLiteral("REB%1A00").arg(r))
                        .c(QStringLiteral("UF"), QStringLiteral("PR"))
                        .c(QStringLiteral("RNTC"), QStringLiteral("8765432%1").arg(r));
                });
            // Volume v gets qVol 5v, pesoL of 10v followed by .125, and pesoB of 11v followed by
            // .250, so v=2 gives 10, 20.125 and 22.250.
            for (int v = 1; v <= 2; ++v)
                x_.g(QStringLiteral("vol"), [this, v] {
                    x_.c(QStringLiteral("qVol"), QString::number(v * 5))
                        .c(QStringLiteral("esp"), QStringLiteral("CAIXA"))
                        .c(QStringLiteral("marca"), QStringLiteral("ACME"))
                        .c(QStringLiteral("nVol"), QStringLiteral("V%1").arg(v))
                        .c(QStringLiteral("pesoL"), QStringLiteral("%1.125").arg(v * 10))
                        .c(QStringLiteral("pesoB"), QStringLiteral("%1.250").arg(v * 11));
                    // 3 - v seals: two for the first volume, one for the second.
                    for (int l = 1; l <= 3 - v; ++l)
                        x_.g(QStringLiteral("lacres"), [this, v, l] {
                            x_.c(QStringLiteral("nLacre"),
                                 QStringLiteral("LAC-%1-%2").arg(v).arg(l));
                        });
                });
        });
    }

    // fat shows 300.00 less a 10.00 discount as vLiq 290.00. Three dup follow, numbered 001 to
    // 003, each with due month d + 1 and a value ending in d, so d=2 gives 96.62.
    void Cobr() {
        x_.g(QStringLiteral("cobr"), [this] {
            x_.g(QStringLiteral("fat"), [this] {
                x_.c(QStringLiteral("nFat"), QStringLiteral("FAT-1234"))
                    .c(QStringLiteral("vOrig"), QStringLiteral("300.00"))
                    .c(QStringLiteral("vDesc"), QStringLiteral("10.00"))
                    .c(QStringLiteral("vLiq"), QStringLiteral("290.00"));
            });
            for (int d = 1; d <= 3; ++d)
                x_.g(QStringLiteral("dup"), [this, d] {
                    x_.c(QStringLiteral("nDup"),
                         QStringLiteral("%1").arg(d, 3, 10, QLatin1Char('0')))
                        .c(QStringLiteral("dVenc"), QStringLiteral("2023-0%1-15").arg(d + 1))
                        .c(QStringLiteral("vDup"), QStringLiteral("96.6%1").arg(d));
                });
        });
    }

    // indPag is p % 2, so 1 for the first payment and 0 for the second. tPag is 03 only for the
    // first, and in layout 4 the others carry xPag. vPag is p * 100 plus .50, giving 200.50 for
    // p=2. Only the first payment gets card, and only when cartao is set.
    void Pagamento(int p) {
        x_.c(QStringLiteral("indPag"), QString::number(p % 2))
            .c(QStringLiteral("tPag"), p == 1 ? QStringLiteral("03") : QStringLiteral("99"));
        if (p != 1 && V4())
            x_.c(QStringLiteral("xPag"), QStringLiteral("Vale da casa"));
        x_.c(QStringLiteral("vPag"), QStringLiteral("%1.50").arg(p * 100));
        if (o_.cartao && p == 1)
            x_.g(QStringLiteral("card"), [this] {
                x_.c(QStringLiteral("tpIntegra"), QStringLiteral("1"))
                    .c(QStringLiteral("CNPJ"), QStringLiteral("01027058000191"))
                    .c(QStringLiteral("tBand"), QStringLiteral("02"))
                    .c(QStringLiteral("cAut"), QStringLiteral("AUT123456"));
            });
    }

    // No payment group is written below layout 3 or when pagamentos is zero or less. Layout 3
    // repeats pag once per payment with the fields directly inside. Layout 4 writes one pag
    // holding a detPag per payment, followed by vTroco.
    void Pag() {
        if (!V3() || o_.pagamentos <= 0)
            return;
        if (!V4()) {
            for (int p = 1; p <= o_.pagamentos; ++p)
                x_.g(QStringLiteral("pag"), [this, p] { Pagamento(p); });
            return;
        }
        x_.g(QStringLiteral("pag"), [this] {
            for (int p = 1; p <= o_.pagamentos; ++p)
                x_.g(QStringLiteral("detPag"), [this, p] { Pagamento(p); });
            x_.c(QStringLiteral("vTroco"), QStringLiteral("7.25"));
        });
    }

    // Fixed content: infAdFisco and infCpl, then two obsCont with xCampo Campo1 and Campo2, one
    // obsFisco and one procRef.
    void InfAdic() {
        x_.g(QStringLiteral("infAdic"), [this] {
            x_.c(QStringLiteral("infAdFisco"), QStringLiteral("Documento emitido por ME ou EPP"))
                .c(QStringLiteral("infCpl"),
                   QStringLiteral("Pedido 42;Entregar das 8h às 18h;Obrigado pela preferência"));
            for (int n = 1; n <= 2; ++n)
                x_.g(
                    QStringLiteral("obsCont"),
                    [this, n] {
                        x_.c(QStringLiteral("xTexto"), QStringLiteral("Texto %1").arg(n));
                    },
                    QStringLiteral("xCampo=\"Campo%1\"").arg(n));
            x_.g(
                QStringLiteral("obsFisco"),
                [this] { x_.c(QStringLiteral("xTexto"), QStringLiteral("Fisco")); },
                QStringLiteral("xCampo=\"CampoFisco\""));
            x_.g(QStringLiteral("procRef"), [this] {
                x_.c(QStringLiteral("nProc"), QStringLiteral("PROC-99"))
                    .c(QStringLiteral("indProc"), QStringLiteral("1"));
            });
        });
    }

    // exporta uses UFSaidaPais, xLocExporta and xLocDespacho from layout 3, and UFEmbarq with
    // xLocEmbarq below it. compra and cana follow, and infRespTec appears only in layout 4.
    void OutrosGrupos() {
        x_.g(QStringLiteral("exporta"), [this] {
            if (V3())
                x_.c(QStringLiteral("UFSaidaPais"), QStringLiteral("SP"))
                    .c(QStringLiteral("xLocExporta"), QStringLiteral("Porto de Santos"))
                    .c(QStringLiteral("xLocDespacho"), QStringLiteral("Recinto 1"));
            else
                x_.c(QStringLiteral("UFEmbarq"), QStringLiteral("SP"))
                    .c(QStringLiteral("xLocEmbarq"), QStringLiteral("Santos"));
        });
        x_.g(QStringLiteral("compra"), [this] {
            x_.c(QStringLiteral("xNEmp"), QStringLiteral("EMP-1"))
                .c(QStringLiteral("xPed"), QStringLiteral("PC-2"))
                .c(QStringLiteral("xCont"), QStringLiteral("CT-3"));
        });
        x_.g(QStringLiteral("cana"), [this] {
            x_.c(QStringLiteral("safra"), QStringLiteral("2022/2023"))
                .c(QStringLiteral("ref"), QStringLiteral("01/2023"));
            // Two forDia groups with dia 11 and 12; their qtde values 1.1234567891 and
            // 2.1234567891 add up to the qTotMes below.
            for (int d = 1; d <= 2; ++d)
                x_.g(
                    QStringLiteral("forDia"),
                    [this, d] {
                        x_.c(QStringLiteral("qtde"), QStringLiteral("%1.1234567891").arg(d));
                    },
                    QStringLiteral("dia=\"%1\"").arg(d + 10));
            // qTotGer equals qTotMes plus qTotAnt: 3.2469135782 + 10.0000000001 = 13.2469135783.
            x_.c(QStringLiteral("qTotMes"), QStringLiteral("3.2469135782"))
                .c(QStringLiteral("qTotAnt"), QStringLiteral("10.0000000001"))
                .c(QStringLiteral("qTotGer"), QStringLiteral("13.2469135783"));
            x_.g(QStringLiteral("deduc"), [this] {
                x_.c(QStringLiteral("xDed"), QStringLiteral("Taxa"))
                    .c(QStringLiteral("vDed"), QStringLiteral("1.50"));
            });
            // vLiqFor is vFor less vTotDed: 100.00 - 1.50 = 98.50.
            x_.c(QStringLiteral("vFor"), QStringLiteral("100.00"))
                .c(QStringLiteral("vTotDed"), QStringLiteral("1.50"))
                .c(QStringLiteral("vLiqFor"), QStringLiteral("98.50"));
        });
        if (V4())
            x_.g(QStringLiteral("infRespTec"), [this] {
                x_.c(QStringLiteral("CNPJ"), QStringLiteral("99000111000122"))
                    .c(QStringLiteral("xContato"), QStringLiteral("Suporte Técnico"))
                    .c(QStringLiteral("email"), QStringLiteral("suporte@example.com"))
                    .c(QStringLiteral("fone"), QStringLiteral("1140040000"))
                    .c(QStringLiteral("idCSRT"), QStringLiteral("1"))
                    .c(QStringLiteral("hashCSRT"), QStringLiteral("aGFzaA=="));
            });
    }

    // The Signature carries its own namespace declaration. Its Reference URI is # plus the same
    // NFe-prefixed key used in the infNFe Id, so the two follow whichever key is in use.
    void Assinatura() {
        x_.g(
            QStringLiteral("Signature"),
            [this] {
                x_.g(QStringLiteral("SignedInfo"), [this] {
                    x_.g(
                        QStringLiteral("Reference"),
                        [this] { x_.c(QStringLiteral("DigestValue"), QStringLiteral("ZGlnZXN0")); },
                        QStringLiteral("URI=\"#NFe%1\"").arg(chave_));
                });
                x_.c(QStringLiteral("SignatureValue"), QStringLiteral("c2lnbmF0dXJl"));
                x_.g(QStringLiteral("KeyInfo"), [this] {
                    x_.g(QStringLiteral("X509Data"), [this] {
                        x_.c(QStringLiteral("X509Certificate"), QStringLiteral("Y2VydA=="));
                    });
                });
            },
            QStringLiteral("xmlns=\"http://www.w3.org/2000/09/xmldsig#\""));
    }

    // Only a reference to the options is kept, so they must outlive the Gerador; GerarNFe creates
    // it as a temporary within a single expression.
    const OpcoesNFe& o_;
    Xml x_;
    QString chave_;
    double versao_;
};

} // namespace

// Default access key, used whenever the options leave chave empty.
QString ChaveFixture() {
    return QStringLiteral("35230112345678000195550010000012341123456780");
}

// Builds a fresh Gerador per call, so nothing carries over from one document to the next.
QString GerarNFe(const OpcoesNFe& opcoes) {
    return Gerador(opcoes).NFe();
}

QString GerarNFeCompleta(int itens, const QString& quebraLinha) {
    OpcoesNFe o;
    o.envelope = Envelope::NfeProc;
    o.itens = itens;
    o.todosImpostos = o.gruposProduto = o.transporte = o.cobranca = o.cartao = o.infAdic = true;
    o.outrosGrupos = o.assinatura = true;
    o.pagamentos = 2;
    o.quebraLinha = quebraLinha;
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + GerarNFe(o);
}

// Request text of an event, with the key filling %1 and the event type filling %2; the other
// fields are fixed.
QString GerarPedidoEvento(const QString& chave, const QString& tpEvento) {
    return QStringLiteral(
               R"(<evento versao="1.00"><infEvento Id="ID%2%101"><cOrgao>35</cOrgao>)"
               R"(<tpAmb>1</tpAmb><CNPJ>12345678000195</CNPJ><chNFe>%1</chNFe>)"
               R"(<dhEvento>2023-01-16T09:00:00-03:00</dhEvento><tpEvento>%2</tpEvento>)"
               R"(<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>)"
               R"(<detEvento versao="1.00"><descEvento>Cancelamento</descEvento>)"
               R"(<nProt>135230000012345</nProt><xJust>Pedido desfeito pelo cliente</xJust>)"
               R"(</detEvento></infEvento></evento>)")
        .arg(chave, tpEvento);
}

// Filled in one pass: %1 is the key, %2 the event type and %3 cStat, following the argument order
// here.
QString GerarRespostaEvento(const QString& chave, const QString& cStat, const QString& tpEvento) {
    return QStringLiteral(
               R"(<retEvento versao="1.00"><infEvento Id="ID135230000099999"><tpAmb>1</tpAmb>)"
               R"(<verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao><cStat>%3</cStat>)"
               R"(<xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>%1</chNFe>)"
               R"(<tpEvento>%2</tpEvento><xEvento>Cancelamento registrado</xEvento>)"
               R"(<nSeqEvento>1</nSeqEvento><dhRegEvento>2023-01-16T09:00:05-03:00</dhRegEvento>)"
               R"(<nProt>135230000099999</nProt></infEvento></retEvento>)")
        .arg(chave, tpEvento, cStat);
}

// Places the request and then the response under one procEventoNFe root carrying the NF-e
// namespace, with no line breaks between the parts.
QString GerarEvento(const QString& chave, const QString& cStat, const QString& tpEvento) {
    return QStringLiteral(
               R"(<procEventoNFe versao="1.00" xmlns="http://www.portalfiscal.inf.br/nfe">)") +
           GerarPedidoEvento(chave, tpEvento) + GerarRespostaEvento(chave, cStat, tpEvento) +
           QStringLiteral("</procEventoNFe>");
}

// The pattern matches only < or </ followed by a letter, so neither <?xml nor <![CDATA[ is
// touched. With prefixo ns, <NFe> becomes <ns:NFe> and </NFe> becomes </ns:NFe>.
QString ComPrefixo(const QString& xml, const QString& prefixo) {
    static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z])"));
    QString r = xml;
    r.replace(tag, QStringLiteral("<\\1") + prefixo + QStringLiteral(":\\2"));
    // Every xmlns=" declaration then becomes xmlns:prefix=", binding the prefix to the namespace
    // that declaration named.
    return r.replace(QStringLiteral("xmlns=\""), QStringLiteral("xmlns:") + prefixo + u'=' + u'"');
}
