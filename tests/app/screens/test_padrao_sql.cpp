// The base search form's SQL and search text, and the text routines they are built with: what
// the search sends for each kind of base SQL, text and option, with quotes and wildcards.
#include "tests/app/servidor.h"

#include "app/library/u_Biblioteca.h"
#include "app/screens/Frm_Padrao.h"
#include "posprinter/util/kvutil_data.h"

#include <gtest/gtest.h>

namespace {

// Base SQL shared by several cases. The expected results show that its where clause and parameter
// are dropped, leaving "SELECT  * \r\nFROM KV_USUARIOS " as the head that each search condition is
// appended to.
const QString kUsuarios = "select * from kv_usuarios where idusuario = :idusuario";
// What the column lookup answers in monta. The order of the entries is the order of the "or" terms
// in cond. The flag is true only for NOME, and NOME is the one column the non-ASCII cases
// (soTexto) still search.
const ColunasPesquisa kColunasUsuario = {{"KV_USUARIOS.IDUSUARIO", false},
                                         {"KV_USUARIOS.NOME", true},
                                         {"KV_USUARIOS.ULTIMA_ATUALIZACAO", false}};

// One search to build. texto is what is typed. sql is the form's base SQL. where is the extra
// condition. contenha picks '%X%' (true) or 'X%' (false). esperado is the whole SQL that
// MontaSqlPesquisa must return.
struct CasoSql {
    const char* nome;
    QString texto;
    QString sql;
    QString where;
    bool contenha;
    QString esperado;
};

// The columns are asked only for a non-empty text, of the SQL without its sub-query block.
QString monta(const CasoSql& caso, QStringList* perguntas) {
    // The lambda stands in for the column lookup and records each SQL it is handed in perguntas.
    // The tests can then count the lookups and see their text. perguntas must not be null.
    return TFrmPadrao::MontaSqlPesquisa(caso.texto, caso.sql, caso.where, caso.contenha,
                                        [&](const QString& sql) {
                                            perguntas->append(sql);
                                            return kColunasUsuario;
                                        });
}

TEST(PadraoSql, TheSearchSqlForEachTextAndOption) {
    // Expected head after rewriting: keywords upper-cased, two spaces after SELECT, a CRLF before
    // FROM, and a trailing space where the where clause was cut. That trailing space is why each "
    // where" below appears with two spaces before it.
    const QString selecao = "SELECT  * \r\nFROM KV_USUARIOS ";
    const QString inativo = "KV_USUARIOS.INATIVO = 'N'";
    // Each looked-up column is upper-cased and compared with like, whatever its type. For example,
    // cond("'%AB%'") is the expectation for "ab" with contenha set.
    const auto cond = [](const QString& padrao) {
        return " where ( UPPER(KV_USUARIOS.IDUSUARIO) like " + padrao +
               " or UPPER(KV_USUARIOS.NOME) like " + padrao +
               " or UPPER(KV_USUARIOS.ULTIMA_ATUALIZACAO) like " + padrao + " )";
    };
    // A text of other characters than ASCII is compared with the text columns alone.
    const auto soTexto = [](const QString& padrao) {
        // Only the column flagged true in kColunasUsuario. The id and the timestamp are left out
        // for these texts.
        return " where ( UPPER(KV_USUARIOS.NOME) like " + padrao + " )";
    };
    // Traced rules: the typed text is upper-cased, and a quote is doubled ("d'av" becomes
    // '%D''AV%'). "_" and "%" pass through unescaped. The form's condition follows the text
    // condition as " and (...)", or stands alone after " where " when the text is empty. Also:
    // GROUP BY keeps its tail minus the ";", ORDER BY goes with a cut where clause, and a
    // sub-query column moves to just before FROM.
    const CasoSql casos[] = {
        {"contains", "ab", kUsuarios, "", true, selecao + cond("'%AB%'")},
        {"starts with", "AB", kUsuarios, "", false, selecao + cond("'AB%'")},
        {"quote is doubled", "d'av", kUsuarios, "", true, selecao + cond("'%D''AV%'")},
        {"quote that would end the literal", "x' or 1=1 --", kUsuarios, "", false,
         selecao + cond("'X'' OR 1=1 --%'")},
        {"wildcards stay wildcards", "a_%", kUsuarios, "", true, selecao + cond("'%A_%%'")},
        {"an accented text, only in text columns", "josé", kUsuarios, "", true,
         selecao + soTexto("'%JOSÉ%'")},
        {"an accented text that starts", "ção", kUsuarios, "", false, selecao + soTexto("'ÇÃO%'")},
        {"a character of no European alphabet", "名", kUsuarios, "", true,
         selecao + soTexto("'%名%'")},
        {"a digit and a letter past ASCII", "1º", kUsuarios, "", true, selecao + soTexto("'%1º%'")},
        {"an accented text and the filter", "joão", kUsuarios, inativo, true,
         selecao + soTexto("'%JOÃO%'") + " and (" + inativo + ")"},
        {"empty text lists what the filter allows", "", kUsuarios, inativo, true,
         selecao + " where " + inativo},
        {"empty text without filter", "", kUsuarios, "", true, selecao},
        {"text and filter", "ana", kUsuarios, inativo, true,
         selecao + cond("'%ANA%'") + " and (" + inativo + ")"},
        {"group by keeps its tail without the semicolon", "",
         "select vend, count(*) from cadorc where loja = :loja group by vend order by 2 desc;", "",
         true, "SELECT  VEND, COUNT(*) \r\nFROM CADORC GROUP BY  VEND ORDER BY 2 DESC"},
        {"order by without group by goes", "",
         "select * from cadloj where numero = :n order by nome", "", true,
         "SELECT  * \r\nFROM CADLOJ "},
        {"no where keeps the whole text", "", "select nome from cadven order by nome", "", true,
         "SELECT  NOME \r\nFROM CADVEN ORDER BY NOME"},
        {"literals of the select list are upper-cased", "",
         "select numero, 'Loja ' || nome as rotulo from cadloj where numero = :n", "", true,
         "SELECT  NUMERO, 'LOJA ' || NOME AS ROTULO \r\nFROM CADLOJ "},
        {"sub-query goes back before from", "",
         "select c.numero, c.nome,(((select count(*) from crm where crm.cliente = c.numero))) "
         "subconsulta from cadcli c where c.numero = :n",
         "", true,
         "SELECT  C.NUMERO, C.NOME ,(((SELECT COUNT(*) FROM CRM WHERE CRM.CLIENTE = C.NUMERO))) "
         "SUBCONSULTA\r\nFROM CADCLI C "},
    };
    for (const CasoSql& caso : casos) {
        QStringList perguntas;
        EXPECT_EQ(monta(caso, &perguntas), caso.esperado) << caso.nome;
        // A non-empty text asks for the columns exactly once. An empty text never asks, since
        // there is nothing to compare.
        EXPECT_EQ(perguntas.size(), caso.texto.isEmpty() ? 0 : 1) << caso.nome;
    }
}

TEST(PadraoSql, TheColumnLookupSeesTheSqlWithoutItsSubQuery) {
    QStringList perguntas;
    const CasoSql caso{"",
                       "x",
                       "select c.numero,(((select count(*) from crm where crm.cliente = "
                       "c.numero))) SubConsulta from cadcli c where c.numero = :n",
                       "",
                       true,
                       ""};
    // The text "x" forces one lookup, so the SQL that the lookup saw can be checked.
    const QString sql = monta(caso, &perguntas);
    ASSERT_EQ(perguntas.size(), 1);
    // The lookup gets the base SQL as written, lower-case, with the comma and the "(((...)))
    // SubConsulta" block removed. The built SQL still carries that block, upper-cased, before
    // FROM.
    EXPECT_EQ(perguntas[0], "select c.numero from cadcli c where c.numero = :n");
    EXPECT_TRUE(sql.startsWith("SELECT  C.NUMERO ,(((SELECT COUNT(*) FROM CRM WHERE CRM.CLIENTE "
                               "= C.NUMERO))) SUBCONSULTA\r\nFROM CADCLI C  where ( UPPER("))
        << sql.toStdString();
}

TEST(PadraoSql, NoColumnLeavesAnEmptyConditionForTheServerToRefuse) {
    // An empty column list leaves nothing between the parentheses of the condition.
    const QString sql = TFrmPadrao::MontaSqlPesquisa(
        "x", kUsuarios, "", true, [](const QString&) { return ColunasPesquisa(); });
    EXPECT_EQ(sql, "SELECT  * \r\nFROM KV_USUARIOS  where ( )");
}

// Columns that exist, none of which could hold the text: a condition nothing meets.
TEST(PadraoSql, AnAccentedTextWithNoTextColumnFindsNothing) {
    // The column exists but is not flagged as text. An accented text then gets "1 = 0" instead of
    // the empty parentheses produced above.
    const QString sql =
        TFrmPadrao::MontaSqlPesquisa("JOSÉ", kUsuarios, "", true, [](const QString&) {
            return ColunasPesquisa{{"KV_USUARIOS.IDUSUARIO", false}};
        });
    EXPECT_EQ(sql, "SELECT  * \r\nFROM KV_USUARIOS  where ( 1 = 0 )");
}

TEST(PadraoSql, TheSearchTextIsRewrittenForDatesAndDecimalNumbers) {
    // Dates as dd/mm/yy or dd/mm/yyyy, with surrounding spaces, become yyyy-mm-dd. An impossible
    // day, or a date with a time, stays as typed. A number with one decimal comma loses its
    // thousand dots and is rounded to two places: "-3,456" becomes "-3.46". A text with no comma,
    // or with two commas, is left alone.
    const std::pair<QString, QString> casos[] = {
        {"25/12/2023", "2023-12-25"},
        {" 25/12/2023 ", "2023-12-25"},
        {"25/12/23", "2023-12-25"},
        {"1/2/2024", "2024-02-01"},
        {"31/02/2023", "31/02/2023"},             // no such day
        {"25/12/2023 10:00", "25/12/2023 10:00"}, // a date and a time
        {"25/12/2023 10", "25/12/2023 10"},
        {"10:30", "10:30"}, // a time
        {"10", "10"},
        {"1.234,5", "1234.50"},
        {"1,5", "1.50"},
        {"-3,456", "-3.46"},
        {"1.234.567,891", "1234567.89"},
        {"1234", "1234"},
        {"12.5", "12.5"},
        {"1.234", "1.234"},
        {"12,3,4", "12,3,4"},
        {"ANA", "ANA"},
        {"", ""},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(TFrmPadrao::TextoDaPesquisa(texto), esperado) << texto.toStdString();
}

// One search's condition; that repeated searches keep it once, and that it hides inactive
// users, the searches against the server show (test_padrao).
TEST(PadraoSql, TheInactiveFilterNamesTheTableAsTheSqlReadsItAndJoinsWithAnd) {
    // The qualifier of the filter is the last word of the table text, upper-cased. Tabs and spaces
    // are trimmed and "as" is skipped. An existing condition comes first, joined with " AND ".
    const struct {
        const char* where;
        const char* tabela;
        const char* esperado;
    } casos[] = {
        {"", "KV_USUARIOS", "KV_USUARIOS.INATIVO = 'N'"},
        {"", "kv_usuarios u", "U.INATIVO = 'N'"},
        {"", "kv_usuarios as u", "U.INATIVO = 'N'"},
        {"", " kv_usuarios\tu ", "U.INATIVO = 'N'"},
        {"KV_USUARIOS.IDUSUARIO > 1", "Kv_Usuarios",
         "KV_USUARIOS.IDUSUARIO > 1 AND KV_USUARIOS.INATIVO = 'N'"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TFrmPadrao::ComFiltroInativos(c.where, c.tabela), c.esperado) << c.tabela;
}

// The engine takes the filter for a table read by its name and for one read by an alias (it
// refuses the table's name once the table has an alias), and lists the active users only.
class PadraoSqlServidor : public AppServidorTest {
protected:
    // Adds the data module to the server set-up. The plain PadraoSql tests above build strings
    // only and use no fixture.
    void SetUp() override {
        AppServidorTest::SetUp();
        criaDataModule();
    }
};

TEST_F(PadraoSqlServidor, TheInactiveFilterOpensWithAndWithoutAnAlias) {
    // The active count read straight from the table is the figure each filtered query must reach.
    const QString ativos =
        abre("select count(*) from kv_usuarios where inativo = 'N'")->field(0).asString();
    const struct {
        const char* tabela;
        const char* sql;
    } casos[] = {
        {"KV_USUARIOS", "select * from kv_usuarios where idusuario = :idusuario"},
        {"kv_usuarios u", "select u.* from kv_usuarios u where u.idusuario = :idusuario"},
        {"kv_usuarios as u", "select u.* from kv_usuarios as u where u.idusuario = :idusuario"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tabela);
        // With an empty text no lookup is made, so the lambda's empty list is never used. The SQL
        // is the cut head plus " where " and the filter.
        const QString sql = TFrmPadrao::MontaSqlPesquisa(
            QString(), QString::fromLatin1(c.sql),
            TFrmPadrao::ComFiltroInativos(QString(), QString::fromLatin1(c.tabela)), true,
            [](const QString&) { return ColunasPesquisa(); });
        std::unique_ptr<RemoteDataSet> lidos;
        // Opening the query is itself the check. For the aliased cases the filter must name U, not
        // KV_USUARIOS.
        ASSERT_NO_THROW(lidos = abre(sql)) << sql.toStdString();
        EXPECT_EQ(QString::number(lidos->recordCount()), ativos);
        for (lidos->first(); !lidos->eof(); lidos->next())
            EXPECT_EQ(lidos->fieldByName("INATIVO").asString(), "N");
    }
}

TEST(PadraoSql, OnlyTheColumnsTheGridShowsAreSearched) {
    // Only the name is given; the flag takes its default.
    const auto coluna = [](const char* nome) { return ColunaPesquisa{nome}; };
    ColunasPesquisa colunas;
    for (const char* nome : {"KV_USUARIOS.IDUSUARIO", "KV_USUARIOS.NOME", "KV_USUARIOS.SENHA",
                             "CADVEN.NOME", "KV_USUARIOS.ULTIMA_ATUALIZACAO"})
        colunas.append(coluna(nome));
    // A column is kept when the part after the dot matches a grid field, ignoring case. This is
    // how CADVEN.NOME passes through the grid's NOME. SENHA is dropped because no grid field names
    // it. The result follows the order of colunas, not of the grid.
    const struct {
        const char* nome;
        QStringList grade;
        ColunasPesquisa esperado;
    } casos[] = {
        {"the password is never searched",
         {"IDUSUARIO", "NOME", "ULTIMA_ATUALIZACAO"},
         {coluna("KV_USUARIOS.IDUSUARIO"), coluna("KV_USUARIOS.NOME"), coluna("CADVEN.NOME"),
          coluna("KV_USUARIOS.ULTIMA_ATUALIZACAO")}},
        {"names compared without case", {"idusuario"}, {coluna("KV_USUARIOS.IDUSUARIO")}},
        {"a grid field of no table", {"_vendedor"}, {}},
        {"a grid without columns searches nothing", {}, {}},
    };
    for (const auto& caso : casos)
        EXPECT_TRUE(TFrmPadrao::SoColunasDaGrade(colunas, caso.grade) == caso.esperado)
            << caso.nome;
}

// Returns the text after the first opening mark, up to the closing mark found after it. For
// "a-b-c-d" with "-" and "-", that gives "b". A missing or empty opening mark starts at the
// beginning, and a missing or empty closing mark runs to the end. Matching is case-sensitive.
TEST(BibliotecaTexto, TextoEntre) {
    struct Caso {
        QString texto, abre, fecha, esperado;
    };
    const Caso casos[] = {
        {"abcXYZdef", "c", "f", "XYZde"}, {"a-b-c-d", "-", "-", "b"},
        {"abc", "z", "b", "a"},                                     // no opening: from the start
        {"abc", "a", "z", "bc"},                                    // no closing: to the end
        {"abc", "z", "y", "abc"},         {"ABC", "b", "c", "ABC"}, // case counts
        {"abc", "", "c", "ab"},                                     // an empty mark is absent
        {"abc", "a", "", "bc"},           {"", "a", "b", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TextoEntre(c.texto, c.abre, c.fecha), c.esperado)
            << c.texto.toStdString() << " " << c.abre.toStdString() << " " << c.fecha.toStdString();
}

TEST(BibliotecaTexto, TabelasDoSQL) {
    // The expected lists are sorted and upper-cased. They hold aliases as well as tables, and keep
    // a trailing comma ("M,", "CADLOJ,"). Words after FROM that are not tables (ORDER, BY, NOME)
    // appear when there is no WHERE. JOIN, ON and their condition, INNER and LEFT do not appear.
    const std::pair<QString, QStringList> casos[] = {
        {kUsuarios, {"KV_USUARIOS"}},
        {"SELECT o.loja FROM cadorc o inner join cadven v on o.vend = v.numero inner join cadcli "
         "c on o.cliente = c.numero left join kv_usuarios u on o.kv_idusuario = u.idusuario "
         "WHERE o.kv_status like :status",
         {"C", "CADCLI", "CADORC", "CADVEN", "KV_USUARIOS", "O", "U", "V"}},
        {"select * from kv_movorc m, kv_usuarios u where u.idusuario = m.idusuario",
         {"KV_MOVORC", "KV_USUARIOS", "M,", "U"}},
        {"select nome from cadven order by nome", {"BY", "CADVEN", "NOME", "ORDER"}},
        {"select * from a join b on a.x<>b.y where 1=1", {"A", "B"}},
        {"select *\r\nfrom\tkv_usuarios\r\n where 1=1", {"KV_USUARIOS"}},
        {"select * from cadloj, cadloj where 1=1", {"CADLOJ", "CADLOJ,"}},
        {"select 1 from where", {}},
    };
    for (const auto& [sql, esperado] : casos)
        EXPECT_EQ(TabelasDoSQL(sql), esperado) << sql.toStdString();
}

TEST(BibliotecaTexto, LiteralSQL) {
    // The text is wrapped in single quotes with each inner quote doubled. An empty text gives just
    // the two quotes.
    EXPECT_EQ(LiteralSQL("ANA"), "'ANA'");
    EXPECT_EQ(LiteralSQL("D'AVILA"), "'D''AVILA'");
    EXPECT_EQ(LiteralSQL("'"), "''''");
    EXPECT_EQ(LiteralSQL(""), "''");
}

TEST(BibliotecaTexto, EhDataAndEhNumero) {
    // A date is day/month with an optional two- or four-digit year, spaces trimmed, and must exist
    // in the calendar (2023 has no 29 February). A time, an ISO date or dots fail.
    const std::pair<QString, bool> datas[] = {
        {"25/12/2023", true},  {"25/12", true},       {" 1/1/24 ", true},
        {"29/02/2023", false}, {"2023-12-25", false}, {"25/12/2023 10:00", false},
        {"10:00", false},      {"", false},           {"25.12.2023", false},
        {"ANA", false},
    };
    for (const auto& [texto, esperado] : datas)
        EXPECT_EQ(EhData(texto), esperado) << texto.toStdString();
    TDateTime data = 0;
    // The optional second argument receives the parsed value. FormatarData renders it back in the
    // same dd/mm/yyyy form.
    ASSERT_TRUE(EhData("25/12/2023", &data));
    EXPECT_EQ(FormatarData(data), "25/12/2023");

    // A number uses a decimal comma and may carry an exponent or surrounding spaces. A dot, or a
    // second comma, makes it fail.
    const std::pair<QString, bool> numeros[] = {
        {"12,5", true},   {" 7 ", true}, {"-3", true},   {"1,5E3", true},  {"12.5", false},
        {"1.234", false}, {"", false},   {"abc", false}, {"1,2,3", false},
    };
    for (const auto& [texto, esperado] : numeros)
        EXPECT_EQ(EhNumero(texto), esperado) << texto.toStdString();
}

} // namespace
