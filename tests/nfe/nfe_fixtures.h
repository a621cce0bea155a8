#pragma once
// A small builder of NF-e XML documents for the tests and the benchmark: layout 4.00 by
// default (3.10 and 2.00 with the groups and tags of those layouts), bare or wrapped with
// its authorisation protocol, with the groups the test asks for.
#include <QString>

enum class Envelope { Nenhum, NfeProc, ProcNFe };

struct OpcoesNFe {
    QString versao = QStringLiteral("4.00");
    Envelope envelope = Envelope::Nenhum;
    int itens = 2;
    // Each item with another ICMS situation and every other tax group over the items.
    bool todosImpostos = false;
    // Import, export, batch, vehicle, medicine, weapon and fuel groups in the items.
    bool gruposProduto = false;
    bool partes = true; // avulsa, retirada, entrega, autXML besides emit and dest
    bool transporte = false;
    bool cobranca = false;
    int pagamentos = 1;
    bool cartao = false;
    bool infAdic = false;
    bool outrosGrupos = false; // infIntermed, exporta, compra, cana, infRespTec, infNFeSupl
    bool assinatura = false;
    QString tpEmis = QStringLiteral("1");
    QString dhCont; // contingency entry, with xJust
    QString chave;  // the access key; a fixed one when empty
    QString xNomeDest = QStringLiteral("José da Conceição & Filhos");
    QString quebraLinha;   // written between elements (e.g. "\r\n")
    QString nItemPrimeiro; // the first item's nItem attribute as written
};

// The XML text without a declaration.
QString GerarNFe(const OpcoesNFe& opcoes = OpcoesNFe());

// An nfeProc document of that many items with every group filled, its XML declaration first:
// the benchmarks' note.
QString GerarNFeCompleta(int itens, const QString& quebraLinha = QString());

// The access key used when none is given.
QString ChaveFixture();

// The request of an event for the access key (evento; its type 110111 is the cancellation)
// and the authority's answer (retEvento) with that status (135: registered and linked to the
// note), as a file carries them beside the note's protocol inside its nfeProc.
QString GerarPedidoEvento(const QString& chave, const QString& tpEvento = QStringLiteral("110111"));
QString GerarRespostaEvento(const QString& chave, const QString& cStat = QStringLiteral("135"),
                            const QString& tpEvento = QStringLiteral("110111"));

// The text with every tag written with the namespace prefix ("<nfe:retEvento>"), and its
// namespace declared for the prefix.
QString ComPrefixo(const QString& xml, const QString& prefixo);

// A procEventoNFe for the access key: the request of the event type (110111, the
// cancellation, when not given) and its answer with that status (135: registered and linked
// to the note).
QString GerarEvento(const QString& chave, const QString& cStat = QStringLiteral("135"),
                    const QString& tpEvento = QStringLiteral("110111"));
