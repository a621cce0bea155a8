#include "app/data/u_DMBobina.h"

#include "app/data/u_DM.h"
#include "app/library/u_BibliotecaPreenche.h"
#include "app/library/u_BibliotecaSistema.h"
#include "app/library/u_SemCadastro.h"
#include "app/reports/u_ValoresPedido.h"
#include "posprinter/tags/kvtags_vocabulario.h"
#include "posprinter/util/kvinifile.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_dataformato.h"
#include "posprinter/util/kvutil_formato.h"
#include "posprinter/util/kvutil_pasta.h"
#include "posprinter/util/kvutil_regional.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

const QString kMascaraValor = QStringLiteral("#,##0.00");

// ---- Values as the receipt prints them

// A database value as it stands.
QString Bruto(const RemoteDataSet& ds, const char* campo) {
    return ds.fieldByName(QLatin1String(campo)).asString();
}

// A database value as receipt text: whatever tags it holds print as typed and never act, and
// its control bytes never reach the printer.
QString Texto(const RemoteDataSet& ds, const char* campo) {
    return ProtegerTags(Bruto(ds, campo));
}

// Free text (names, addresses, descriptions, the note) in lines of the printer's columns,
// broken at word breaks, as receipt text: the printer itself would break it mid-word. Bold
// text (the same width) is bold on each of its lines.
QStringList Quebrado(const QString& texto, int colunas, bool negrito = false,
                     bool permiteQuebras = false) {
    QStringList linhas;
    for (const QString& linha : QuebraEmPalavras(texto, colunas)) {
        const QString seguro = ProtegerTags(linha, permiteQuebras);
        linhas << (negrito ? QStringLiteral("<n>") + seguro + QStringLiteral("</n>") : seguro);
    }
    return linhas;
}

QString Valor(double valor, const QString& mascara = kMascaraValor) {
    return FormatarNumeroComMascara(valor, mascara, FormatoRegionalAtual());
}

QString Valor(qint64 centavos, const QString& mascara = kMascaraValor) {
    return Valor(Reais(centavos), mascara);
}

QString Agora() {
    const TFormatoRegional& formato = FormatoRegionalAtual();
    return FormatarDataHoraComMascara(
        DataHoraAtual(), formato.formatoDataCurta + u' ' + formato.formatoHoraLonga, formato);
}

// A right-aligned line. The printer component cuts an alignment block wider than its columns
// at the right end, where the amounts are: a wider text first loses the blanks in front of
// it, and when it still does not fit it is printed whole, unaligned.
QString AlinhadoDireita(QString conteudo, int colunas) {
    qsizetype brancos = 0;
    while (conteudo.size() - brancos > colunas && brancos < conteudo.size() &&
           conteudo[brancos] == u' ')
        ++brancos;
    conteudo.remove(0, brancos);
    if (conteudo.size() > colunas)
        return conteudo;
    return QStringLiteral("<ad>") + conteudo + QStringLiteral("</ad>");
}

// ---- The receipt's parts

QStringList Cabecalho(const RemoteDataSet& loja, const RemoteDataSet& pedido, int colunas) {
    const auto negrito = [colunas](const QString& texto) { return Quebrado(texto, colunas, true); };
    const auto normal = [colunas](const QString& texto) { return Quebrado(texto, colunas); };
    // The order's customer by the name the order stored, marked when the customer's row is
    // gone.
    const QString cliente = NomeDoClienteImpresso(
        Bruto(pedido, "NUMERO"), Bruto(pedido, "NOME_CLIENTE"), Bruto(pedido, "NOME_CLIENTE"));
    return QStringList{QStringLiteral("</zera>")} + negrito(Bruto(loja, "RSOCIAL")) +
           normal(Bruto(loja, "ENDERES") + u',' + Bruto(loja, "NUMRES") + u' ' +
                  Bruto(loja, "BAIRRO")) +
           normal(Bruto(loja, "CIDADE") + u'/' + Bruto(loja, "UF") + QStringLiteral(" CEP:") +
                  Bruto(loja, "CEP") + QStringLiteral(" TELEFONE:") + Bruto(loja, "FONE1")) +
           QStringList{QStringLiteral("</linha_simples>"), AlinhadoDireita(Agora(), colunas)} +
           negrito(QStringLiteral("ORÇAMENTO : ") + Bruto(pedido, "ID")) +
           negrito(QStringLiteral("DATA : ") + Bruto(pedido, "DATA")) +
           negrito(Bruto(pedido, "CLIENTE") + u' ' + cliente) +
           negrito(Bruto(pedido, "FONE1") + QStringLiteral("  ") + Bruto(pedido, "FONE2")) +
           negrito(Bruto(pedido, "ENDERES") + u' ' + Bruto(pedido, "BAIRRO")) +
           negrito(Bruto(pedido, "CIDADE") + QStringLiteral(" - ") + Bruto(pedido, "UF") +
                   QStringLiteral(" Cep: ") + Bruto(pedido, "CEP")) +
           QStringList{QStringLiteral("</linha_dupla>")};
}

// An item's first two lines: number, code and description; product, variation and size. Its
// amounts follow (LinhasValoresDosItensNaBobina).
QStringList Itens(RemoteDataSet& itens, const QStringList& valores, int colunas) {
    QStringList linhas;
    qsizetype i = 0;
    for (itens.first(); !itens.eof(); itens.next()) {
        linhas << Quebrado(Bruto(itens, "NUM_ITEM") + u' ' + Bruto(itens, "CODCOM") + u' ' +
                               Bruto(itens, "DESCRICAO_PRODUTO"),
                           colunas);
        linhas << Quebrado(Bruto(itens, "COD") + u' ' + Bruto(itens, "VARIACAO") + u' ' +
                               Bruto(itens, "TAM"),
                           colunas);
        linhas << valores[i++].split(u'\n');
    }
    return linhas;
}

QStringList Totais(const ValoresPedido& v, int colunas) {
    QStringList linhas = {
        QStringLiteral("</linha_dupla>"),
        QStringLiteral("</fn></ce><n>Total R$ ") + Valor(v.bruto) + QStringLiteral("</n>"),
    };
    if (v.desconto > 0)
        linhas << QStringLiteral("</fn></ce><n>Desconto R$ ") + Valor(-v.desconto) +
                      QStringLiteral("</n>");
    linhas << QString();
    // The amount to pay is printed in double width: on a narrow printer it gets a line of its
    // own rather than wrap.
    const QString rotulo = QStringLiteral("TOTAL A PAGAR :");
    const QString aPagar = Valor(v.total);
    if (rotulo.size() + 1 + 2 * aPagar.size() <= colunas)
        linhas << QStringLiteral("</fn></ce>") + rotulo + QStringLiteral(" <e>") + aPagar +
                      QStringLiteral("</e></fn></ce>");
    else
        linhas << QStringLiteral("</fn></ce>") + rotulo
               << QStringLiteral("</fn></ce><e>") + aPagar + QStringLiteral("</e></fn></ce>");
    linhas << QStringLiteral("</ae>") << QString();
    return linhas;
}

QStringList Rodape(const RemoteDataSet& pedido, const QString& operador, int colunas) {
    QStringList linhas =
        Quebrado(QStringLiteral("Vendedor : ") + Bruto(pedido, "VENDEDORA"), colunas) +
        Quebrado(QStringLiteral("Operador  : ") + operador, colunas);
    linhas << QString();
    // The note's own line breaks start new receipt lines.
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    for (const QString& linha : Bruto(pedido, "OBSERVACAO").split(quebra))
        linhas << Quebrado(linha, colunas, false, true);
    linhas << QString()
           << QStringLiteral("</ce><code128>") + Texto(pedido, "ID") + QStringLiteral("</code128>")
           << QString() << QString() << QStringLiteral("</linha_simples>")
           << QStringLiteral("</fn></ce><n>Assinatura") << QStringLiteral("</corte_total>");
    return linhas;
}

// Reads a key with the current value as its default.
struct LeitorIni {
    const IniFile& ini;
    QString secao;

    QString texto(const char* chave, const QString& atual) const {
        return ini.readString(secao, QLatin1String(chave), atual);
    }
    int inteiro(const char* chave, int atual) const {
        return ini.readInteger(secao, QLatin1String(chave), atual);
    }
    quint8 byte(const char* chave, quint8 atual) const {
        return static_cast<quint8>(inteiro(chave, atual));
    }
    bool logico(const char* chave, bool atual) const {
        return ini.readBool(secao, QLatin1String(chave), atual);
    }
};

} // namespace

namespace {

// The widths of an item's amount columns: quantity, price, discount (with the blank in front of
// its sign) and net, between them " x " and " ".
struct ColunasValores {
    int qtde = 0;
    int preco = 0;
    int desconto = 0;
    int liquido = 0;

    int soma(bool comLiquido) const {
        return qtde + 3 + preco + desconto + (comLiquido ? 1 + liquido : 0);
    }
};

// What the columns take on a printer of that many, when the order's amounts fit them.
ColunasValores ColunasPreferidas(int colunas) {
    if (colunas >= 47)
        return {10, 9, 9, 15};
    if (colunas >= 42)
        return {6, 9, 9, 14};
    return {3, 8, 8, 9};
}

// Each column as wide as its preference or the widest of its texts; then, while the line is
// wider than the printer, the room a column has beyond its texts is given back, from the left.
ColunasValores AjustarColunas(ColunasValores c, const ColunasValores& minimo, int colunas,
                              bool comLiquido) {
    c.qtde = std::max(c.qtde, minimo.qtde);
    c.preco = std::max(c.preco, minimo.preco);
    c.desconto = std::max(c.desconto, minimo.desconto);
    c.liquido = std::max(c.liquido, minimo.liquido);
    int excesso = c.soma(comLiquido) - colunas;
    for (auto [largura, menor] : {std::pair{&c.qtde, minimo.qtde},
                                  {&c.preco, minimo.preco},
                                  {&c.desconto, minimo.desconto},
                                  {&c.liquido, minimo.liquido}}) {
        const int devolvido = std::clamp(*largura - menor, 0, std::max(excesso, 0));
        *largura -= devolvido;
        excesso -= devolvido;
    }
    return c;
}

} // namespace

QStringList LinhasValoresDosItensNaBobina(const ValoresPedido& valores,
                                          const QStringList& quantidades, int colunas) {
    struct Textos {
        QString qtde, preco, desconto, liquido;
    };
    QList<Textos> textos;
    ColunasValores minimo;
    for (qsizetype i = 0; i < valores.itens.size(); ++i) {
        const ValoresItemPedido& v = valores.itens[i];
        Textos t{quantidades.value(i), Valor(v.preco),
                 Valor(v.desconto, QStringLiteral("- #,##0.00")),
                 Valor(v.liquido, QStringLiteral("= #,##0.00"))};
        minimo.qtde = std::max(minimo.qtde, int(t.qtde.size()));
        minimo.preco = std::max(minimo.preco, int(t.preco.size()));
        minimo.desconto = std::max(minimo.desconto, int(t.desconto.size()) + 1);
        minimo.liquido = std::max(minimo.liquido, int(t.liquido.size()));
        textos.append(t);
    }
    // One line an item when the columns fit the printer; otherwise the net goes on a line of
    // its own, at the right edge, under the quantity, price and discount.
    ColunasValores c = AjustarColunas(ColunasPreferidas(colunas), minimo, colunas, true);
    const bool umaLinha = c.soma(true) <= colunas;
    if (!umaLinha)
        c = AjustarColunas(ColunasPreferidas(colunas), minimo, colunas, false);
    QStringList linhas;
    for (const Textos& t : textos) {
        QString linha = PreencheEsquerda(t.qtde, u' ', c.qtde) + QStringLiteral(" x ") +
                        PreencheEsquerda(t.preco, u' ', c.preco) +
                        PreencheEsquerda(t.desconto, u' ', c.desconto);
        if (umaLinha)
            linhas << AlinhadoDireita(linha + u' ' + PreencheEsquerda(t.liquido, u' ', c.liquido),
                                      colunas);
        else
            linhas << AlinhadoDireita(linha, colunas) + u'\n' + AlinhadoDireita(t.liquido, colunas);
    }
    return linhas;
}

QString ArquivoConfiguracaoBobina() {
    return PastaDoPrograma() + QFileInfo(ArquivoDoPrograma()).fileName() + QStringLiteral(".ini");
}

void TDM::CriaKvPosPrinter1() {
    TKvPosPrinter& p = KvPosPrinter1;
    p.SetModelo(ppEscPosEpson);
    p.Device().SetNomeDocumento(QStringLiteral("KvPorPrinterDemo"));
    p.ConfigBarras = TKvECFConfigBarras();
    p.ConfigQRCode.SetTipo(2);
    p.ConfigQRCode.SetLarguraModulo(4);
    p.ConfigQRCode.SetErrorLevel(0);
    p.LinhasEntreCupons = 0;
    p.CortaPapel = false; // configuraKvEscPos turns it on for every receipt
    p.VerificarImpressora = true;
    p.Loaded();
}

void TDM::configuraKvEscPos() {
    const IniFile ini(ArquivoConfiguracaoBobina());
    TKvPosPrinter& p = KvPosPrinter1;
    p.Desativar();

    const LeitorIni pos{ini, QStringLiteral("PosPrinter")};
    p.SetPorta(pos.texto("Porta", p.Porta()));
    p.LinhasBuffer = pos.inteiro("LinhasBuffer", p.LinhasBuffer);
    p.LinhasEntreCupons = pos.inteiro("LinhasPular", p.LinhasEntreCupons);
    p.EspacoEntreLinhas = pos.byte("EspacoEntreLinhas", p.EspacoEntreLinhas);
    // No column at all would leave the rules and the right-aligned lines empty.
    const int colunas = pos.inteiro("Colunas", p.ColunasFonteNormal);
    if (colunas > 0)
        p.ColunasFonteNormal = colunas;
    p.ControlePorta = pos.logico("ControlePorta", p.ControlePorta);
    // Seconds a print-queue receipt waits for CUPS to print it; below 1 keeps the current wait.
    const int esperaFila = pos.inteiro("TimeOutFila", p.Device().TimeOutFilaMilissegundos() / 1000);
    if (esperaFila > 0 && esperaFila <= INT32_MAX / 1000)
        p.Device().SetTimeOutFilaMilissegundos(esperaFila * 1000);
    p.CortaPapel = true;
    p.SetTraduzirTags(pos.logico("TraduzirTags", p.TraduzirTags()));
    p.SetIgnorarTags(pos.logico("IgnorarTags", p.IgnorarTags()));

    const LeitorIni barras{ini, QStringLiteral("Barras")};
    p.ConfigBarras.MostrarCodigo = barras.logico("HRI", p.ConfigBarras.MostrarCodigo);
    p.ConfigBarras.LarguraLinha = barras.inteiro("Largura", p.ConfigBarras.LarguraLinha);
    p.ConfigBarras.Altura = barras.inteiro("Altura", p.ConfigBarras.Altura);

    const LeitorIni qrcode{ini, QStringLiteral("QRCode")};
    p.ConfigQRCode.SetTipo(qrcode.inteiro("Tipo", p.ConfigQRCode.Tipo()));
    p.ConfigQRCode.SetLarguraModulo(
        qrcode.inteiro("LarguraModulo", p.ConfigQRCode.LarguraModulo()));
    p.ConfigQRCode.SetErrorLevel(qrcode.inteiro("ErrorLevel", p.ConfigQRCode.ErrorLevel()));

    const LeitorIni logo{ini, QStringLiteral("Logo")};
    p.ConfigLogo.KeyCode1 = logo.byte("KC1", p.ConfigLogo.KeyCode1);
    p.ConfigLogo.KeyCode2 = logo.byte("KC2", p.ConfigLogo.KeyCode2);
    p.ConfigLogo.FatorX = logo.byte("FatorX", p.ConfigLogo.FatorX);
    p.ConfigLogo.FatorY = logo.byte("FatorY", p.ConfigLogo.FatorY);
}

void TDM::ImprimePedidoESC_POS(const QString& ALoja, int AID) {
    if (!AbrePedidoParaImpressao(ALoja, AID))
        return;
    // An order gone since it was listed would print as a receipt of nothing.
    if (qryPrintCADORC.isEmpty()) {
        Alerta(QStringLiteral("Atenção!"), QStringLiteral("Pedido não encontrado."));
        return;
    }

    const QString operador =
        UsuarioLogado() ? qryLogin.fieldByName(QStringLiteral("NOME")).asString() : QString();
    try {
        configuraKvEscPos();
        const int colunas = KvPosPrinter1.ColunasFonteNormal;
        const ValoresPedido valores = ValoresDoPedido(qryPrintCADORC, qryPrintCADIORC);
        QStringList quantidades;
        for (qryPrintCADIORC.first(); !qryPrintCADIORC.eof(); qryPrintCADIORC.next())
            quantidades << Texto(qryPrintCADIORC, "QTDE");
        const QStringList linhas =
            Cabecalho(qryPrintCADLOJ, qryPrintCADORC, colunas) +
            Itens(qryPrintCADIORC, LinhasValoresDosItensNaBobina(valores, quantidades, colunas),
                  colunas) +
            Totais(valores, colunas) + Rodape(qryPrintCADORC, operador, colunas);
        KvPosPrinter1.Ativar();
        KvPosPrinter1.Buffer().SetText(linhas.join(QStringLiteral("\r\n")));
        KvPosPrinter1.Imprimir(QString(), false, true, true, 1);
    } catch (...) {
        // The printer's own error is the one the user must see.
        try {
            KvPosPrinter1.Desativar();
        } catch (...) {
        }
        throw;
    }
    KvPosPrinter1.Desativar();
}
