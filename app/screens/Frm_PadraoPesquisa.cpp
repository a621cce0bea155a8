// The base form's search: the search text and its SQL, the column lookup, and the task of the
// shared thread pool that runs them, handing its errors and its result back to the form.
#include "app/screens/Frm_Padrao.h"

#include "app/data/u_DM.h"
#include "app/data/u_frmLoading.h"
#include "app/library/u_Biblioteca.h"
#include "app/library/u_Guarda.h"
#include "platform/data/kvdetachedopen.h"
#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_formato.h"
#include "posprinter/util/kvutil_numero.h"
#include "posprinter/util/kvutil_regional.h"

#include <QDateTime>
#include <QLabel>
#include <QRegularExpression>
#include <QThread>
#include <QThreadPool>
#include <QTreeView>

#include <algorithm>
#include <atomic>
#include <iterator>

// What the search task works with: the inputs taken on the form's thread, its own copy of
// qryConsulta and of the connection, and its times.
struct TFrmPadrao::TarefaPesquisa {
    explicit TarefaPesquisa(RemoteDataSet& consulta) : abertura(consulta) {}

    DetachedOpen abertura;
    QString texto;
    QString tabela;
    QString sql;
    QString whereAdicional;
    QStringList colunasDaGrade;
    bool contenha = true;
    qint64 inicio = 0;
    qint64 fim = 0;
    std::atomic<bool> terminou{false};
};

namespace {

const QString kErro = QStringLiteral("Erro");

// The name the SQL reads the table by: its alias when `tabela` gives one ("kv_usuarios u",
// "kv_usuarios as u"), which the engine then requires, else the table's name.
QString nomeNaInstrucao(const QString& tabela) {
    static const QRegularExpression brancos(QStringLiteral("\\s+"));
    const QStringList palavras = tabela.split(brancos, Qt::SkipEmptyParts);
    return palavras.isEmpty() ? QString() : palavras.last();
}

// The column lookup of the tables `nomes` (SQL string literals joined by ","): every column
// that is not a BLOB (type 261), in the order of their positions, with its type.
QString sqlDasColunas(const QString& nomes) {
    return QStringLiteral("SELECT RDB$RELATION_FIELDS.RDB$FIELD_NAME,RDB$RELATION_NAME,"
                          "RDB$FIELD_POSITION,RDB$FIELDS.RDB$FIELD_TYPE") +
           QStringLiteral(" FROM RDB$RELATION_FIELDS") +
           QStringLiteral(" INNER JOIN RDB$FIELDS ON RDB$FIELDS.RDB$FIELD_NAME = "
                          "RDB$RELATION_FIELDS.RDB$FIELD_SOURCE") +
           QStringLiteral(" WHERE RDB$RELATION_NAME in (") + nomes + u')' +
           QStringLiteral(" AND RDB$FIELDS.RDB$FIELD_TYPE <> 261") +
           QStringLiteral(" ORDER BY RDB$FIELD_POSITION");
}

// The engine's types of text: CHAR, VARCHAR and CSTRING.
bool tipoDeTexto(int tipo) {
    return tipo == 14 || tipo == 37 || tipo == 40;
}

bool soAscii(const QString& texto) {
    return std::all_of(texto.begin(), texto.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

// --- the SQL -----------------------------------------------------------------------------

QString
TFrmPadrao::MontaSqlPesquisa(const QString& Texto, const QString& InstrucaoSQL,
                             const QString& whereAdicional, bool Contenha,
                             const std::function<ColunasPesquisa(const QString&)>& colunas) {
    // A sub-query in the select list, written ",(((" ... "SUBCONSULTA", goes back in just
    // before FROM, out of the column lookup's reach; the word ends up as its alias.
    QString instrucao = InstrucaoSQL;
    QString bloco;
    if (InstrucaoSQL.toUpper().contains(QStringLiteral("SUBCONSULTA"))) {
        bloco = QStringLiteral(",(((") +
                TextoEntre(InstrucaoSQL.toUpper(), QStringLiteral(",((("),
                           QStringLiteral("SUBCONSULTA")) +
                QStringLiteral("SUBCONSULTA");
        instrucao.remove(bloco, Qt::CaseInsensitive);
    }
    const QString maiusculas = instrucao.toUpper();

    // The select list and the FROM clause; the base SQL's WHERE and what follows go.
    QString selecao = QStringLiteral("SELECT ") +
                      TextoEntre(maiusculas, QStringLiteral("SELECT"), QStringLiteral("WHERE"));
    const qsizetype from = selecao.indexOf(QStringLiteral("FROM"));
    if (from >= 0)
        selecao.replace(from, 4, bloco + QStringLiteral("\r\nFROM"));

    // The text goes in as a literal: a quote typed in the search box stays text.
    const QString texto = Texto.toUpper();
    const QString padrao = LiteralSQL(Contenha ? u'%' + texto + u'%' : texto + u'%');
    QString condicao;
    if (!Texto.isEmpty()) {
        const ColunasPesquisa todos = colunas(instrucao);
        const ColunasPesquisa campos = PodemConter(texto, todos);
        condicao = QStringLiteral(" where (");
        for (qsizetype i = 0; i < campos.size(); ++i) {
            condicao += (i == 0 ? QStringLiteral(" UPPER(") : QStringLiteral(" or UPPER(")) +
                        campos[i].nome + QStringLiteral(") like ") + padrao;
        }
        // No column could hold the text: nothing is found.
        if (campos.isEmpty() && !todos.isEmpty())
            condicao += QStringLiteral(" 1 = 0");
        condicao += QStringLiteral(" )");
    }
    if (!whereAdicional.isEmpty()) {
        condicao = condicao.isEmpty() ? QStringLiteral(" where ") + whereAdicional
                                      : condicao + QStringLiteral(" and (") + whereAdicional + u')';
    }

    QString grupo;
    if (maiusculas.contains(QStringLiteral("GROUP BY")))
        grupo = QStringLiteral("GROUP BY ") +
                TextoEntre(maiusculas, QStringLiteral("GROUP BY"), QStringLiteral(";"));
    return selecao + condicao + grupo;
}

QString TFrmPadrao::TextoDaPesquisa(const QString& texto) {
    TDateTime data = 0;
    if (EhData(texto, &data))
        return FormatarData(data, QStringLiteral("yyyy-mm-dd"));
    QString semPontos = texto;
    semPontos.remove(u'.');
    if (texto.contains(u',') && EhNumero(semPontos)) {
        const double numero = ConverterTextoParaNumero(semPontos, FormatoRegionalAtual());
        return FormatarNumeroBrasil(numero, QStringLiteral("###0.00")).replace(u',', u'.');
    }
    return texto;
}

ColunasPesquisa TFrmPadrao::PodemConter(const QString& texto, const ColunasPesquisa& colunas) {
    if (soAscii(texto))
        return colunas;
    ColunasPesquisa deTexto;
    std::copy_if(colunas.begin(), colunas.end(), std::back_inserter(deTexto),
                 [](const ColunaPesquisa& coluna) { return coluna.texto; });
    return deTexto;
}

ColunasPesquisa TFrmPadrao::SoColunasDaGrade(const ColunasPesquisa& campos,
                                             const QStringList& colunasDaGrade) {
    ColunasPesquisa pesquisados;
    for (const ColunaPesquisa& campo : campos) {
        const QString coluna = campo.nome.mid(campo.nome.lastIndexOf(u'.') + 1);
        if (colunasDaGrade.contains(coluna, Qt::CaseInsensitive))
            pesquisados.append(campo);
    }
    return pesquisados;
}

QString TFrmPadrao::ComFiltroInativos(const QString& whereAdicional, const QString& tabela) {
    const QString filtro = nomeNaInstrucao(tabela).toUpper() + QStringLiteral(".INATIVO = 'N'");
    return whereAdicional.isEmpty() ? filtro : whereAdicional + QStringLiteral(" AND ") + filtro;
}

void TFrmPadrao::GetCamposTabelaS(const QString& InstrucaoSql, ColunasPesquisa& Lista,
                                  RemoteDataSet& qryFiredac) {
    QStringList nomes;
    for (const QString& tabela : TabelasDoSQL(InstrucaoSql))
        nomes.append(LiteralSQL(tabela.trimmed()));
    Lista.clear();
    try {
        qryFiredac.close();
        qryFiredac.clearFields();
        qryFiredac.setSql(sqlDasColunas(nomes.join(u',')));
        qryFiredac.open();
        const int relacao = qryFiredac.fieldByName(QStringLiteral("RDB$RELATION_NAME")).index();
        const int campo = qryFiredac.fieldByName(QStringLiteral("RDB$FIELD_NAME")).index();
        const int tipo = qryFiredac.fieldByName(QStringLiteral("RDB$FIELD_TYPE")).index();
        for (int linha = 0; linha < qryFiredac.recordCount(); ++linha) {
            Lista.append({qryFiredac.valueAt(linha, relacao).toString().trimmed().toUpper() + u'.' +
                              qryFiredac.valueAt(linha, campo).toString().trimmed().toUpper(),
                          tipoDeTexto(qryFiredac.valueAt(linha, tipo).toInt())});
        }
    } catch (const std::exception& erro) {
        const QString mensagem = QStringLiteral("Erro : ") + MensagemDe(erro);
        NaInterface([&] { MostraErro(kErro, mensagem); });
        qryFiredac.close();
    }
}

void TFrmPadrao::PesquisaSql(const QString& Texto, const QString& /*Tabela*/,
                             const QString& InstrucaoSQL, const QString& whereAdicional,
                             bool Contenha, DetachedOpen& DataSet,
                             const QStringList& colunasDaGrade) {
    // The task's own scratch dataset: the data module's belongs to the form's thread.
    RemoteDataSet qryFiredac(&DataSet.connection(), QStringLiteral("qryFiredac"));
    const QString sql =
        MontaSqlPesquisa(Texto, InstrucaoSQL, whereAdicional, Contenha, [&](const QString& sem) {
            ColunasPesquisa campos;
            GetCamposTabelaS(sem, campos, qryFiredac);
            return SoColunasDaGrade(campos, colunasDaGrade);
        });
    DataSet.dataSet().setSql(sql);
    DataSet.run();
}

// --- the search command and its task ----------------------------------------------------

void TFrmPadrao::butPesquisaClick() {
    if (pesquisando_)
        return;
    const qint64 inicio = QDateTime::currentMSecsSinceEpoch();
    const QString texto = TextoDaPesquisa(EdtPesquisa->text());
    if (texto != EdtPesquisa->text())
        EdtPesquisa->setText(texto);

    // Closes qryConsulta and copies it for the task.
    auto tarefa = std::make_shared<TarefaPesquisa>(qryConsulta);
    tarefa->texto = EdtPesquisa->text();
    tarefa->tabela = Tabela;
    tarefa->sql = sqlPadrao;
    // The inactive filter joins the derived form's condition for this search only.
    tarefa->whereAdicional = inativos && !CbListarInativos->isChecked()
                                 ? ComFiltroInativos(Whereadicional, Tabela)
                                 : Whereadicional;
    tarefa->colunasDaGrade = ColunasVisiveis();
    tarefa->contenha = RBContenha->isChecked();
    tarefa->inicio = inicio;
    // The connection's status still reaches the main window, on its own thread.
    RelataStatusNaInterface(tarefa->abertura.connection());

    frmLoading = new TfrmLoading(this);
    frmLoading->show();
    DesligaGrade();
    tarefa_ = tarefa;
    pesquisando_ = true;
    QThreadPool::globalInstance()->start([this, tarefa] {
        CorpoPesquisa(*tarefa);
        tarefa->terminou = true;
    });
}

void TFrmPadrao::CorpoPesquisa(TarefaPesquisa& tarefa) {
    try {
        PesquisaSql(tarefa.texto, tarefa.tabela, tarefa.sql, tarefa.whereAdicional, tarefa.contenha,
                    tarefa.abertura, tarefa.colunasDaGrade);
    } catch (const std::exception& erro) {
        const QString mensagem = MensagemDe(erro);
        NaInterface([&] { MostraErro(kErro, mensagem); });
    }
    tarefa.fim = QDateTime::currentMSecsSinceEpoch();
    NaInterface([&] { TerminaPesquisa(tarefa); });
}

QStringList TFrmPadrao::ColunasVisiveis() const {
    QStringList campos;
    for (const GridColumn& coluna : cxGrid->columns())
        if (cxGrid->isColumnVisible(coluna.field))
            campos.append(coluna.field);
    return campos;
}

bool TFrmPadrao::Terminou(const TarefaPesquisa& tarefa) {
    return tarefa.terminou;
}

void TFrmPadrao::TerminaPesquisa(TarefaPesquisa& tarefa) {
    struct Fim {
        TFrmPadrao* form;
        ~Fim() {
            form->pesquisando_ = false;
            emit form->PesquisaConcluida();
        }
    } fim{this};
    try {
        tarefa.abertura.install();
    } catch (const std::exception& erro) {
        MostraErro(kErro, MensagemDe(erro));
    }
    const qint64 segundos = (tarefa.fim - tarefa.inicio) / 1000;
    paineis_[1]->setText(QString::number(qryConsulta.recordCount()) +
                         QStringLiteral(" registro(s) recebido(s) em ") +
                         QString::number(segundos) + QStringLiteral(" segundos."));
    FechaEspera();
    LigaGrade();
    if (!qryConsulta.isEmpty())
        cxGrid->view()->setFocus();
    else if (EdtPesquisa->isVisible())
        EdtPesquisa->setFocus();
}

void TFrmPadrao::NaInterface(const std::function<void()>& acao) {
    if (QThread::currentThread() == thread()) {
        ExecutaGuardado(acao);
        return;
    }
    QMetaObject::invokeMethod(
        ponte_,
        [this, &acao] {
            // A form on its way out only lets the task finish.
            if (!destruindo_)
                ExecutaGuardado(acao);
        },
        Qt::BlockingQueuedConnection);
}

void TFrmPadrao::MostraErro(const QString& titulo, const QString& mensagem) {
    // The wait window stays on top of everything: it goes before the error window shows.
    FechaEspera();
    DM->ExibeMsgErro(titulo, mensagem);
}

void TFrmPadrao::FechaEspera() {
    if (frmLoading && frmLoading->parent() == this)
        frmLoading->close();
}
