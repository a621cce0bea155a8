// Every statement the program reads with passes the server's read rule with room to spare: a
// quarter of each of its caps (SQL size, nesting, operators), and none of its refusals, as
// the server reads the text (parameters as "?").
//
// The statements come from the program's code, so that a new screen's cannot be forgotten:
// every string literal of app/ and platform/data/ that starts a SELECT is either a whole
// statement, checked as it is (its "%1" blanks filled), or a piece of one that the program
// builds (the orders and their movements, the search form's search and column lookup, the
// new-key reads), checked as built here; a piece no built statement holds fails the test
// with its file, as does a statement the rule refuses. The app's screen tests run the same
// statements through a real server with the rule.
#include "tests/app/servidor.h"

#include "app/screens/Frm_Padrao.h"
#include "app/screens/u_frmUsuarios.h"
#include "platform/data/kvdatahelpers.h"
#include "platform/data/protocol/kvsqlparams.h"
#include "server/read_rule.h"
#include "server/server_settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace {

QueryLimits umQuartoDosLimites() {
    QueryLimits limites;
    limites.maxSqlBytes /= 4;
    limites.maxSqlDepth /= 4;
    limites.maxSqlTerms /= 4;
    return limites;
}

struct Literal {
    QString arquivo;
    QString texto; // adjacent literals joined, escapes read
};

// The string literals of C++ source, adjacent ones (only blanks between) joined; comments and
// character literals skipped.
QList<Literal> literais(const QString& arquivo, const QString& fonte) {
    QList<Literal> achados;
    QString atual;
    bool aberto = false; // a literal ended and only blanks followed so far
    const qsizetype n = fonte.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = fonte[i];
        if (c == u'/' && i + 1 < n && fonte[i + 1] == u'/') {
            i = fonte.indexOf(u'\n', i);
            if (i < 0)
                break;
            continue;
        }
        if (c == u'/' && i + 1 < n && fonte[i + 1] == u'*') {
            i = fonte.indexOf(QStringLiteral("*/"), i + 2) + 1;
            if (i <= 0)
                break;
            continue;
        }
        if (c == u'\'') {
            i += fonte[i + 1] == u'\\' ? 3 : 2;
            continue;
        }
        if (c == u'"') {
            for (++i; i < n && fonte[i] != u'"'; ++i) {
                if (fonte[i] == u'\\' && i + 1 < n) {
                    ++i;
                    atual += fonte[i] == u'n' ? u'\n' : fonte[i] == u'r' ? u'\r' : fonte[i];
                } else {
                    atual += fonte[i];
                }
            }
            aberto = true;
            continue;
        }
        if (c.isSpace())
            continue;
        if (aberto)
            achados.append({arquivo, atual});
        atual.clear();
        aberto = false;
    }
    return achados;
}

// The literals of the program's sources that start a SELECT.
QList<Literal> literaisDeLeitura() {
    static const QRegularExpression inicio(QStringLiteral("^\\s*select\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString raiz = qEnvironmentVariable("ZZ_SOURCE_DIR");
    QList<Literal> leituras;
    for (const char* pasta : {"app", "platform/data"}) {
        QDirIterator it(raiz + u'/' + QLatin1String(pasta),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const Literal& l : literais(f.fileName(), QString::fromUtf8(f.readAll())))
                if (inicio.match(l.texto).hasMatch())
                    leituras.append(l);
        }
    }
    return leituras;
}

// Whether the statement holds the literal, its "%1" blanks standing for anything.
bool contem(const QString& instrucao, const QString& literal) {
    static const QRegularExpression lacuna(QStringLiteral("%\\d"));
    qsizetype de = 0;
    for (const QString& parte : literal.split(lacuna)) {
        const qsizetype achou = instrucao.indexOf(parte, de, Qt::CaseInsensitive);
        if (achou < 0)
            return false;
        de = achou + parte.size();
    }
    return true;
}

class Leituras : public AppServidorTest {
protected:
    void SetUp() override {
        AppServidorTest::SetUp();
        criaDataModule();
    }

    // The statements the program builds from pieces, as it builds them.
    QStringList construidas() {
        QStringList instrucoes;
        // The orders of every status, of one status, and their movements: the orders shown
        // named in IN lists of up to 1,000 values, the program's longest chain.
        DM->DefineStatusPedidos(QStringLiteral("%"));
        instrucoes << DM->qryCADORC.sql();
        DM->DefineStatusPedidos(2);
        instrucoes << DM->qryCADORC.sql();
        QList<ChavePedido> pedidos;
        for (int id = 1; id <= 3000; ++id)
            pedidos.append({id % 2 ? QStringLiteral("01") : QStringLiteral("02"), id});
        movimentos_ = SqlListaMovOrc(pedidos);
        instrucoes << SqlListaMovOrc({}) << SqlListaMovOrcDoStatus();

        // The search form as the users register sets it up: its column lookup, and its search
        // over every column with a long text with a quote and the inactive filter; over the
        // text columns with an accented text; and, with no text column, the search that finds
        // nothing.
        TfrmUsuarios form;
        RemoteDataSet consulta(&DM->DwConexao, QStringLiteral("qryFiredac"));
        ColunasPesquisa colunas;
        form.GetCamposTabelaS(form.sqlPadrao, colunas, consulta);
        EXPECT_FALSE(colunas.isEmpty());
        instrucoes << consulta.sql();
        const QString filtro = TFrmPadrao::ComFiltroInativos(form.Whereadicional, form.Tabela);
        ColunasPesquisa semTexto;
        std::copy_if(colunas.begin(), colunas.end(), std::back_inserter(semTexto),
                     [](const ColunaPesquisa& c) { return !c.texto; });
        EXPECT_FALSE(semTexto.isEmpty());
        const std::pair<QString, ColunasPesquisa> pesquisas[] = {
            {QString(60, u'x') + u'\'', colunas},
            {QStringLiteral("JOSÉ D'ÁVILA ção"), colunas},
            {QStringLiteral("JOSÉ"), semTexto},
        };
        for (const auto& [texto, comparadas] : pesquisas)
            pesquisas_ << TFrmPadrao::MontaSqlPesquisa(texto, form.sqlPadrao, filtro, true,
                                                       [&](const QString&) { return comparadas; });
        instrucoes << pesquisas_;

        // A new key: the generator, then the lookup of the key it gave.
        auto usuarios = abre(QStringLiteral("select * from KV_USUARIOS where IDUSUARIO = -1"),
                             QStringLiteral("KV_USUARIOS"));
        usuarios->append();
        RemoteDataSet chave(&DM->DwConexao, QStringLiteral("qryFiredac"));
        GetIDCore(*usuarios, chave, QStringLiteral("KV_USUARIOS"), QStringLiteral("IDUSUARIO"),
                  QStringLiteral("GEN_KV_USUARIOS_ID"));
        instrucoes << chave.sql()
                   << QStringLiteral("select gen_id(GEN_KV_USUARIOS_ID, 1) from rdb$database ");
        usuarios->cancel();
        return instrucoes;
    }

    QString movimentos_;
    QStringList pesquisas_;
};

TEST_F(Leituras, CadaInstrucaoDoProgramaPassaPelaRegraComFolga) {
    const QStringList construidas = this->construidas();
    QStringList instrucoes = construidas;
    int inteiras = 0;
    for (const Literal& l : literaisDeLeitura()) {
        static const QRegularExpression lacuna(QStringLiteral("%\\d"));
        QString preenchida = l.texto;
        preenchida.replace(lacuna, QStringLiteral("GEN_KV_USUARIOS_ID"));
        try {
            CheckReadStatement(ScanSqlParams(preenchida).sql, umQuartoDosLimites());
            instrucoes << preenchida;
            ++inteiras;
        } catch (const Exception&) {
            // A piece: some statement the program builds holds it.
            const bool montada = std::any_of(construidas.begin(), construidas.end(),
                                             [&](const QString& s) { return contem(s, l.texto); });
            EXPECT_TRUE(montada) << "em " << l.arquivo.toStdString() << ": "
                                 << l.texto.left(120).toStdString();
        }
    }
    // The data module's datasets are whole statements.
    EXPECT_GE(inteiras, 13);

    for (const QString& sql : instrucoes) {
        SCOPED_TRACE(sql.left(80).toStdString());
        EXPECT_NO_THROW(CheckReadStatement(ScanSqlParams(sql).sql, umQuartoDosLimites()));
    }
    // The longest chain stays within the default caps.
    EXPECT_NO_THROW(CheckReadStatement(ScanSqlParams(movimentos_).sql, QueryLimits()));
    // And the server, with the BLOB columns of its catalog and its plan check, runs them.
    for (const QString& pesquisa : pesquisas_)
        EXPECT_NO_THROW(abre(pesquisa)) << pesquisa.toStdString();
    EXPECT_NO_THROW(abre(movimentos_.replace(QStringLiteral(":status"), QStringLiteral("'%'"))));
}

} // namespace
