#include "app/data/u_DMBobina.h"

#include "app/data/u_DM.h"
#include "app/library/u_BibliotecaPreenche.h"
#include "app/library/u_BibliotecaSistema.h"
#include "nfe/model/kvcurrency.h"
#include "posprinter/tags/kvtags_vocabulario.h"
#include "posprinter/util/kvinifile.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_dataformato.h"
#include "posprinter/util/kvutil_formato.h"
#include "posprinter/util/kvutil_pasta.h"
#include "posprinter/util/kvutil_regional.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kMascaraValor = QStringLiteral("#,##0.00");

// ---- Values as the receipt prints them

// A database value as receipt text: whatever tags it holds print as typed and never act, and
// its control bytes never reach the printer (a field of several lines keeps its breaks).
QString Texto(const RemoteDataSet& ds, const char* campo, bool permiteQuebras = false) {
    return ProtegerTags(ds.fieldByName(QLatin1String(campo)).asString(), permiteQuebras);
}

// Money is taken as currency, four decimals, before it is formatted.
Currency Moeda(const RemoteDataSet& ds, const char* campo) {
    const double valor = ds.fieldByName(QLatin1String(campo)).asFloat();
    bool ok = false;
    const Currency moeda = Currency::fromDouble(valor, &ok);
    return ok ? moeda : Currency();
}

QString Valor(double valor, const QString& mascara = kMascaraValor) {
    return FormatarNumeroComMascara(valor, mascara, FormatoRegionalAtual());
}

// The amount in whole cents, halves away from zero: what the receipt prints of it.
Currency Centavos(Currency valor) {
    constexpr std::int64_t centavo = Currency::Escala / 100;
    const std::int64_t raw = valor.raw();
    const std::int64_t meio = raw >= 0 ? centavo / 2 : -centavo / 2;
    return Currency::fromRaw((raw + meio) / centavo * centavo);
}

// An item's amounts as its line prints them: the net is worked out from the printed price and
// discount, so that "quantity x price - discount = net" adds up on paper.
struct ValoresItem {
    Currency preco;
    Currency desconto;
    Currency liquido;
};

ValoresItem ValoresDoItem(const RemoteDataSet& item) {
    ValoresItem v;
    v.preco = Centavos(Moeda(item, "PRECO"));
    v.desconto = Centavos(Moeda(item, "DESCONTO"));
    const double quantidade = item.fieldByName(QStringLiteral("QTDE")).asFloat();
    bool ok = false;
    const Currency bruto = Currency::fromDouble(quantidade * v.preco.toDouble(), &ok);
    v.liquido = Centavos(ok ? bruto : Currency()) - v.desconto;
    return v;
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
    const auto negrito = [](const QString& texto) {
        return QStringLiteral("<n>") + texto + QStringLiteral("</n>");
    };
    return {
        QStringLiteral("</zera>"),
        negrito(Texto(loja, "RSOCIAL")),
        Texto(loja, "ENDERES") + u',' + Texto(loja, "NUMRES") + u' ' + Texto(loja, "BAIRRO"),
        Texto(loja, "CIDADE") + u'/' + Texto(loja, "UF") + QStringLiteral(" CEP:") +
            Texto(loja, "CEP") + QStringLiteral(" TELEFONE:") + Texto(loja, "FONE1"),
        QStringLiteral("</linha_simples>"),
        AlinhadoDireita(Agora(), colunas),
        negrito(QStringLiteral("ORÇAMENTO : ") + Texto(pedido, "ID")),
        negrito(QStringLiteral("DATA : ") + Texto(pedido, "DATA")),
        negrito(Texto(pedido, "CLIENTE") + u' ' + Texto(pedido, "NOME_CLIENTE")),
        negrito(Texto(pedido, "FONE1") + QStringLiteral("  ") + Texto(pedido, "FONE2")),
        negrito(Texto(pedido, "ENDERES") + u' ' + Texto(pedido, "BAIRRO")),
        negrito(Texto(pedido, "CIDADE") + QStringLiteral(" - ") + Texto(pedido, "UF") +
                QStringLiteral(" Cep: ") + Texto(pedido, "CEP")),
        QStringLiteral("</linha_dupla>"),
    };
}

// Three lines an item: number, code and description; product, variation and size; the
// quantity, price, discount and net value in their columns.
QStringList Itens(RemoteDataSet& itens, int colunas) {
    QStringList linhas;
    for (itens.first(); !itens.eof(); itens.next()) {
        linhas << Texto(itens, "NUM_ITEM") + u' ' + Texto(itens, "CODCOM") + u' ' +
                      Texto(itens, "DESCRICAO_PRODUTO");
        linhas << Texto(itens, "COD") + u' ' + Texto(itens, "VARIACAO") + u' ' +
                      Texto(itens, "TAM");
        linhas << AlinhadoDireita(ValoresDoItemNaBobina(itens), colunas);
    }
    return linhas;
}

QStringList Totais(const RemoteDataSet& pedido) {
    const Currency desconto = Moeda(pedido, "DESCONTO");
    QStringList linhas = {
        QStringLiteral("</linha_dupla>"),
        QStringLiteral("</fn></ce><n>Total R$ ") +
            Valor((Moeda(pedido, "VALOR") + desconto).toDouble()) + QStringLiteral("</n>"),
    };
    if (pedido.fieldByName(QStringLiteral("DESCONTO")).asFloat() > 0)
        linhas << QStringLiteral("</fn></ce><n>Desconto R$ ") + Valor((-desconto).toDouble()) +
                      QStringLiteral("</n>");
    linhas << QString()
           << QStringLiteral("</fn></ce>TOTAL A PAGAR : <e>") +
                  Valor(pedido.fieldByName(QStringLiteral("VALOR")).asFloat()) +
                  QStringLiteral("</e></fn></ce>")
           << QStringLiteral("</ae>") << QString();
    return linhas;
}

QStringList Rodape(const RemoteDataSet& pedido, const QString& operador) {
    QStringList linhas = {
        QStringLiteral("Vendedor : ") + Texto(pedido, "VENDEDORA"),
        QStringLiteral("Operador  : ") + ProtegerTags(operador),
        QString(),
    };
    // The note's own line breaks start new receipt lines.
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    for (const QString& linha : Texto(pedido, "OBSERVACAO", true).split(quebra))
        linhas << linha;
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

QString ValoresDoItemNaBobina(const RemoteDataSet& item) {
    const ValoresItem v = ValoresDoItem(item);
    return PreencheEsquerda(item.fieldByName(QStringLiteral("QTDE")).asString(), u' ', 10) +
           QStringLiteral(" x ") + PreencheEsquerda(Valor(v.preco.toDouble()), u' ', 9) +
           PreencheEsquerda(Valor(v.desconto.toDouble(), QStringLiteral("- #,##0.00")), u' ', 9) +
           u' ' +
           PreencheEsquerda(Valor(v.liquido.toDouble(), QStringLiteral("= #,##0.00")), u' ', 15);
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
        const QStringList linhas = Cabecalho(qryPrintCADLOJ, qryPrintCADORC, colunas) +
                                   Itens(qryPrintCADIORC, colunas) + Totais(qryPrintCADORC) +
                                   Rodape(qryPrintCADORC, operador);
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
