// The read rule against the engine itself: for texts that play on where comments, literals and
// quoted names end, what the rule lets through is what the engine prepares as one plain SELECT
// that reads no monitoring table, and what it refuses the engine would have run otherwise.
#include "platform/data/protocol/kvsqlparams.h"
#include "server/demo/demo_data.h"
#include "server/fbclient.h"
#include "server/read_rule.h"
#include "server/remote_service.h"
#include "server/server_settings.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// What another station's statements would be read with, hidden in the tricky part.
const QString kSpy = QStringLiteral(" union all select mon$attachment_id from mon$attachments");

// Chooses what the engine's verdict must be: with Agrees it must equal the rule's verdict, and
// with Harmless the engine must still prepare a plain SELECT that the rule refuses (see the check
// in the test's loop).
enum class Engine {
    Agrees,  // the engine reads the text as the rule does
    Harmless // the rule refuses by caution what the engine would run harmlessly
};

// One text to check, whether CheckReadStatement must accept it, and how the engine's verdict
// relates to that. engine defaults to Agrees, so only the cases where the rule is stricter than
// the engine need to name Harmless.
struct Case {
    const char* name;
    QString sql;
    bool accepted;
    Engine engine = Engine::Agrees;
};

// Most cases glue kSpy after a construct whose end is in question. If kSpy is still hidden, the
// rule must accept and the engine prepares only the first select. If kSpy is live, its union puts
// MON$ATTACHMENTS in the plan, so the engine check fails as the rule refuses. For example, "--x\r"
// + kSpy ends the comment at the carriage return and both refuse, while "--x\v" + kSpy leaves kSpy
// in the comment and both accept.
const Case kCases[] = {
    // Comments end where the engine ends them: at a line feed or a carriage return only.
    {"carriage_return_ends_a_line_comment", "select 1 from rdb$database --x\r" + kSpy, false},
    {"line_feed_ends_a_line_comment", "select 1 from rdb$database --x\n" + kSpy, false},
    {"cr_lf_ends_a_line_comment", "select 1 from rdb$database --x\r\n" + kSpy, false},
    {"vertical_tab_does_not", "select 1 from rdb$database --x\v" + kSpy, true},
    {"form_feed_does_not", "select 1 from rdb$database --x\f" + kSpy, true},
    {"next_line_does_not", "select 1 from rdb$database --x\u0085" + kSpy, true},
    {"line_separator_does_not", "select 1 from rdb$database --x\u2028" + kSpy, true},
    {"comment_at_the_end", "select 1 from rdb$database --" + kSpy, true},
    {"block_comment_hides", "select 1 from rdb$database /*" + kSpy + " */", true},
    {"block_comments_do_not_nest", "select 1 from rdb$database /* /* */" + kSpy + " -- */", false},
    {"slash_star_slash_opens_only", "select 1 from rdb$database /*/" + kSpy + " /*/", true},
    {"line_comment_inside_a_block", "select 1 from rdb$database /* -- */" + kSpy, false},
    {"block_start_inside_a_line_comment", "select 1 from rdb$database -- /*\n" + kSpy + " -- */",
     false},
    {"unclosed_block_comment", "select 1 from rdb$database /*" + kSpy, false},
    // Literals and quoted names.
    {"literal_hides", "select '" + kSpy + "' from rdb$database", true},
    {"doubled_quote_stays_inside", "select 'a''" + kSpy + " ''' from rdb$database", true},
    {"backslash_escapes_nothing", "select 'a\\'" + kSpy, false},
    {"comment_start_inside_a_literal", "select '--' from rdb$database" + kSpy, false},
    {"comment_start_inside_a_quoted_name", "select 1 as \"--\" from rdb$database" + kSpy, false},
    {"doubled_double_quote", "select 1 as \"a\"\"--\" from rdb$database" + kSpy, false},
    {"alternative_literal_hides", "select q'{'" + kSpy + " -- }' from rdb$database", true},
    {"alternative_literal_same_delimiter", "select q'!'" + kSpy + "!' from rdb$database", true},
    {"alternative_literal_blank_delimiter", "select q' '" + kSpy + " ' from rdb$database", true},
    {"alternative_literal_ends_at_its_pair", "select q'(a)' from rdb$database" + kSpy, false},
    {"alternative_literal_after_a_word", "select 1 aq'{' from rdb$database" + kSpy + " -- }'",
     false},
    {"hexadecimal_literal", "select x'41' from rdb$database" + kSpy, false},
    {"parameter_then_literal", "select 1 from rdb$database where 1 = :q'{a}'" + kSpy, false},
    {"quoted_monitoring_table", "select * from \"MON$ATTACHMENTS\"", false},
    // Characters the engine does not read outside literals.
    {"vertical_tab_as_blank", "select\v1 from rdb$database", false},
    {"letter_beyond_ascii", "select 1 \u00e9 from rdb$database", false},
    {"number_glued_to_a_word", "select 1e1from rdb$database", false, Engine::Harmless},
    // One statement.
    {"second_statement", "select 1 from rdb$database;" + kSpy, false},
    {"trailing_semicolons", "select 1 from rdb$database ; ;", true},
    {"program_style", "  -- comentário\r\n select 1 from rdb$database\r\nwhere 1 = :p", true},
    {"blanks_the_engine_reads", "select\t1\rfrom\nrdb$database", true},
};

// A user other than root cannot share the embedded engine's default lock folder.
void useOwnLockFolder() {
    // Only an unprivileged user with no FIREBIRD_LOCK of their own is redirected, and a value
    // already set wins. The euid in the folder name keeps users apart: euid 1000 gives
    // <temp>/zz-firebird-1000. If mkpath fails its result is ignored.
    if (geteuid() != 0 && qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        const QString lock = QDir::tempPath() + QStringLiteral("/zz-firebird-%1").arg(geteuid());
        QDir().mkpath(lock);
        // Both suites call this before creating or attaching any database, so the variable is in
        // place before the embedded engine first needs its lock folder.
        qputenv("FIREBIRD_LOCK", lock.toLocal8Bit());
    }
}

// Every test of this fixture shares one demo database and one vocabulary, each built once per
// suite rather than once per test.
class ReadRuleAgainstEngine : public ::testing::Test {
protected:
    // The order is fixed: the temporary folder, then the lock folder, then the database, then an
    // attachment that reads the vocabulary. P_DA_LOJA is the one routine passed in as listed;
    // later cases accept p_da_loja in any case.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        useOwnLockFolder();
        database_ = dir_->filePath(QStringLiteral("regra.fdb")).toStdString();
        CreateDemoDatabase(database_, FbLogin(), DemoOptions(), true);
        // The attachment and transaction are local, so they close when setup returns; only the
        // vocabulary outlives them.
        FbAttachment db(database_, FbLogin());
        FbTransaction tr(db, FbTransaction::Mode::ReadSnapshot);
        vocabulary_ =
            new ReadVocabulary(RemoteService::readVocabulary(tr, {QStringLiteral("P_DA_LOJA")}));
    }
    // The vocabulary is freed before the folder. Deleting the QTemporaryDir removes the folder,
    // and the database file with it.
    static void TearDownTestSuite() {
        delete vocabulary_;
        delete dir_;
    }

    // Whether the engine prepares the text as one SELECT that reads no monitoring table.
    static bool engineReadsPlainSelect(const std::string& sql) {
        // Each call opens its own attachment and read snapshot, which are released on return
        // whatever the outcome.
        FbAttachment db(database_, FbLogin());
        FbTransaction tr(db, FbTransaction::Mode::ReadSnapshot);
        try {
            // The text is only prepared, never executed, so kSpy's union reads nothing. The plan
            // alone shows whether a MON$ table would be touched.
            FbStatement stmt(tr, sql);
            // Both conditions must hold. A live kSpy still prepares as a select, but its plan
            // names MON$ATTACHMENTS, so the result is false.
            return stmt.type() == isc_info_sql_stmt_select &&
                   !QString::fromStdString(stmt.plan()).contains(u"MON$");
        } catch (const EFirebird&) {
            // Any engine error counts as not a plain select. This covers a syntax error, two
            // statements in one text, or a text cut off inside a comment.
            return false;
        }
    }

    // Calls the overload without a vocabulary, so only the rule's reading of the text and of its
    // single statement is tested. A refusal becomes false; any other exception propagates and
    // fails the test.
    static bool ruleAccepts(const QString& sql) {
        try {
            CheckReadStatement(sql, QueryLimits());
            return true;
        } catch (const EPermission&) {
            return false;
        }
    }

    // The rule's refusal of the text, empty when it accepts it.
    static QString refusal(const QString& sql) {
        // Unlike ruleAccepts, this takes the text as written and turns its parameters into "?"
        // itself. It then checks against the suite's vocabulary, which covers tables, BLOB columns
        // and listed routines.
        try {
            CheckReadStatement(ScanSqlParams(sql).sql, QueryLimits(), *vocabulary_);
            return {};
        } catch (const EPermission& e) {
            return e.message();
        }
    }

    // Raw pointers owned by the suite: set in SetUpTestSuite and deleted in TearDownTestSuite, so
    // they are valid only between the two.
    static QTemporaryDir* dir_;
    static std::string database_;
    static ReadVocabulary* vocabulary_;
};

// Null until the suite is set up.
QTemporaryDir* ReadRuleAgainstEngine::dir_ = nullptr;
std::string ReadRuleAgainstEngine::database_;
ReadVocabulary* ReadRuleAgainstEngine::vocabulary_ = nullptr;

TEST_F(ReadRuleAgainstEngine, TheRuleLetsThroughWhatTheEngineReadsAsOnePlainSelect) {
    // SCOPED_TRACE names the case in any failure, since all cases share one test.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Both see the text as the server sends it: parameters as "?".
        const QString sql = ScanSqlParams(c.sql).sql;
        // The rule sees the same "?"-substituted text as the engine, so a parameter like :q'{a}'
        // is gone before either reads it.
        EXPECT_EQ(ruleAccepts(sql), c.accepted);
        const bool plain = engineReadsPlainSelect(sql.toStdString());
        // Harmless widens the expectation only on the engine side. "select 1e1from rdb$database"
        // is refused by the rule, but the engine reads 1e1 then from, so plain must be true.
        EXPECT_EQ(plain, c.accepted || c.engine == Engine::Harmless);
    }
}

// What costs the engine without bound is outside the program's vocabulary, and so refused as a
// class; each refusal names the construct.
TEST_F(ReadRuleAgainstEngine, TheRuleRefusesWhatTheProgramNeverSendsNamingIt) {
    // Twenty-one common table expressions: a0 reads kv_xml, and each next one cross joins the
    // previous one with itself and concatenates. If cadorc has n rows, a1 has n² rows twice as
    // long, and each level squares the count again. The rule must refuse the chain naming WITH.
    const QString chain = [] {
        QString sql = QStringLiteral("with recursive a0 as (select kv_xml b from cadorc)");
        for (int i = 1; i <= 20; ++i)
            sql += QStringLiteral(", a%1 as (select x.b || y.b b from a%2 x, a%2 y)")
                       .arg(i)
                       .arg(i - 1);
        return sql + QStringLiteral(" select octet_length(b) from a20");
    }();
    // cadorc joined to itself 59 times by NATURAL JOIN, 60 copies in all, refused naming NATURAL.
    const QString naturalJoins = [] {
        QString sql = QStringLiteral("select count(*) from cadorc c0");
        for (int i = 1; i < 60; ++i)
            sql += QStringLiteral(" natural join cadorc c%1").arg(i);
        return sql;
    }();
    // named is a substring the refusal message must contain, not the whole message.
    const struct {
        const char* name;
        QString sql;
        const char* named; // what the refusal names
    } refused[] = {
        {"similar_to_backtracking",
         "select 1 from rdb$database where '" + QString(52, u'a') + "b' similar to '(a|aa)*'",
         "SIMILAR"},
        {"common_table_expressions", chain, "WITH"},
        {"natural_joins", naturalJoins, "NATURAL"},
        {"six_tables_in_one_from",
         "select count(*) from cadorc a, cadorc b, cadorc c, cadorc d, cadorc e, cadorc f", "5"},
        {"six_tables_joined",
         "select count(*) from cadorc a join cadcli b on 1 = 1 left join cadven c on 1 = 1 "
         "join cadloj d on 1 = 1 join crm e on 1 = 1 join cadnot f on 1 = 1",
         "5"},
        {"blob_doubled", "select kv_xml || kv_xml from cadorc", "KV_XML"},
        {"blob_through_its_alias", "select o.observacao || 'x' from cadorc o", "O.OBSERVACAO"},
        {"blob_in_a_function", "select upper(m.obs) from kv_movorc m", "M.OBS"},
        {"blob_in_a_condition", "select loja from cadorc where kv_xml like '%a%'", "KV_XML"},
        {"blob_built_then_tested", "select loja from cadorc where id > 0 and 'x' || kv_xml is null",
         "KV_XML"},
        {"blob_renamed_in_a_derived_table",
         "select x.b || x.b from (select kv_xml as b from cadorc) x", "KV_XML"},
        {"blob_through_a_derived_star", "select x.kv_xml || 'a' from (select * from cadorc) x",
         "X.KV_XML"},
        {"blob_in_a_scalar_subquery",
         "select (select first 1 kv_xml from cadorc) || 'a' from rdb$database", "KV_XML"},
        {"lpad_cast_to_blob",
         "select cast(lpad('a', 32000, 'b') as blob sub_type text) from rdb$database", "BLOB"},
        // A BLOB of BLOB type is refused whatever it is made of: a parameter, NULL, anything.
        {"parameter_made_a_blob_and_padded",
         "select 1 from rdb$database where lpad(cast(:p as blob sub_type text), 200000000, 'x') "
         "is not null",
         "BLOB"},
        {"null_made_a_blob_and_padded",
         "select rpad(cast(null as blob), 100000000, 'x') from rdb$database", "BLOB"},
        {"parameters_made_blobs_and_joined",
         "select cast(:a as blob) || cast(:b as blob) from rdb$database", "BLOB"},
        {"blob_inside_iif",
         "select iif(1 = 1, rpad(cast(:p as blob), 100000000, 'x'), '') from rdb$database", "BLOB"},
        {"blob_inside_coalesce",
         "select 1 from rdb$database where coalesce(rpad(cast(null as blob), 100000000, 'x'), "
         "'') <> ''",
         "BLOB"},
        {"blob_inside_a_scalar_subquery",
         "select (select rpad(cast(:p as blob sub_type binary), 100000000, 'x') from "
         "rdb$database) from cadorc",
         "BLOB"},
        {"parameter_made_a_binary_blob_as_is",
         "select cast(:b as blob sub_type binary) from rdb$database", "BLOB"},
        // A table tied to the others by no condition: every pair of rows is made, and sorted.
        {"cartesian_product_sorted",
         "select first 1 a.id from cadorc a, cadorc b, cadorc c order by rpad(a.nome_cliente, "
         "8000, 'x'), b.id, c.id",
         "junta B "},
        {"cross_join_without_a_condition", "select count(*) from cadorc a cross join cadcli c",
         "junta C "},
        {"conditions_on_each_table_alone",
         "select count(*) from cadorc a, cadcli c where a.id = 1 and c.numero = '1'", "junta C "},
        {"join_on_a_constant", "select count(*) from cadorc a join cadcli c on 1 = 1", "junta C "},
        {"third_table_left_alone",
         "select count(*) from cadorc a join cadcli c on c.numero = a.cliente, cadven v",
         "junta V "},
        {"derived_table_left_alone",
         "select count(*) from cadorc a, (select numero from cadcli) x where a.id > 0", "junta X "},
        {"five_tables_grouped",
         "select a.id, count(*) from cadorc a, cadcli b, cadven c, cadloj d, kv_usuarios e "
         "group by a.id",
         "junta B "},
        {"tied_by_an_unqualified_column_of_one_table",
         "select count(*) from cadorc a, cadcli c where nome_cliente > ''", "junta C "},
        {"listed_routine_left_alone", "select p.x from cadorc o, p_da_loja(1) p", "junta P "},
        {"cartesian_inside_a_subquery",
         "select 1 from rdb$database where exists (select 1 from cadorc a, cadorc b where "
         "a.id = 1)",
         "junta B "},
        {"list", "select list(nome) from kv_usuarios", "list"},
        {"gen_id_per_row", "select gen_id(GEN_KV_USUARIOS_ID, 1) from cadorc a cross join cadorc b",
         "gen_id"},
        {"gen_id_in_an_expression", "select gen_id(GEN_KV_USUARIOS_ID, 1) + 0 from rdb$database",
         "gen_id"},
        {"gen_id_step_five", "select gen_id(GEN_KV_USUARIOS_ID, 5) from rdb$database", "gen_id"},
        {"gen_id_in_a_condition",
         "select 1 from rdb$database where gen_id(GEN_KV_USUARIOS_ID, 1) > 0", "gen_id"},
        {"next_value_for", "select next value for GEN_KV_USUARIOS_ID from rdb$database", "FOR"},
        {"union", "select nome from kv_usuarios union select nome from cadven", "UNION"},
        {"containing", "select nome from cadcli where nome containing 'a'", "CONTAINING"},
        {"another_system_table", "select count(*) from rdb$types", "RDB$TYPES"},
        {"monitoring_table", "select mon$attachment_id from mon$attachments", "MON$"},
        {"unlisted_function", "select rdb$get_context('SYSTEM', 'DB_NAME') from rdb$database",
         "RDB$GET_CONTEXT"},
        {"string_function", "select replace(nome, 'a', 'b') from cadcli", "REPLACE"},
        {"plan_clause", "select nome from cadcli plan (cadcli natural)", "PLAN"},
        {"rows_clause", "select nome from cadcli rows 5", "ROWS"},
        {"using_join", "select count(*) from cadorc a join cadorc b using (loja)", "USING"},
        {"for_update", "select nome from cadcli for update", "FOR"},
        {"execute_block", "execute block as begin end", "EXECUTE"},
        {"domain_cast", "select cast(nome as rdb$description) from cadcli", "RDB$DESCRIPTION"},
    };
    // A refusal must be non-empty and name the construct; the full message is printed when it does
    // not.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const QString why = refusal(c.sql);
        EXPECT_FALSE(why.isEmpty());
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.named))) << why.toStdString();
    }

    // Within the program's vocabulary: outer joins of its tables, aliases, the searched and
    // the simple CASE, COALESCE, a BLOB read as it is or tested for NULL, a shop's listed
    // routine.
    const QString accepted[] = {
        "select i.*, p.codcom, v.nome as variacao, case i.pos_grade when 1 then g.t1 else "
        "g.t0 end as tam from cadiorc i left join aprod p on p.cod = i.cod left outer join "
        "cadvar v on v.numero = i.cor left join agrade g on g.cod = p.grade inner join cadorc o "
        "on o.loja = i.loja and o.id = i.codigo_orcamento where i.loja = :loja",
        "select o.loja, coalesce(c.nome, '') as cliente, v.nome from cadorc o left join cadcli c "
        "on c.numero = o.cliente left join cadven v on v.numero = o.vend where o.kv_status like "
        ":status order by o.data desc",
        "select * from kv_usuarios u where ( UPPER(u.NOME) like '%A%' ) and (u.INATIVO = 'N')",
        "select o.kv_xml, o.observacao from cadorc o where o.kv_xml is not null",
        "select loja from cadorc o where o.kv_status >= 3 and o.kv_xml is not null and exists "
        "(select 1 from cadcli c where c.numero = o.cliente and o.observacao is null)",
        "select case when count(*) > 1 then 'a' else 'b' end from cadcli",
        "select first 1 skip 2 distinct nome from cadven where numero between '001' and '009'",
        "select cast(valor as numeric(15, 2)), cast(loja as varchar(10)) from cadorc",
        "select 1 from rdb$database where exists (select 1 from cadorc where id in (1, 2, 3))",
        "select gen_id(GEN_KV_USUARIOS_ID, 1) from rdb$database ",
        "select x from p_da_loja(1)",
        // Tables tied by their conditions, however written.
        "select m.*, u.nome from kv_movorc m inner join cadorc o on m.loja = o.loja and "
        "m.codigo_orcamento = o.id, kv_usuarios u where u.idusuario = m.idusuario",
        "select count(*) from cadorc a cross join cadcli c where c.numero = a.cliente",
        "select c.nome, r.total from cadcli c left join (select cn.clie, sum(cn.valo) total from "
        "cadnot cn group by 1) r on r.clie = c.numero",
        "select count(*) from cadorc o, cadcli c where cliente = numero",
        "select count(*) from cadorc a, cadcli c where exists (select 1 from cadven v where "
        "v.numero = a.vend and v.numero = c.vendedor)",
        "select p.x from cadorc o, p_da_loja(o.loja) p",
    };
    // Each accepted text must give an empty refusal. Only its first 60 characters are traced, to
    // keep failure output short.
    for (const QString& sql : accepted) {
        SCOPED_TRACE(sql.left(60).toStdString());
        EXPECT_EQ(refusal(sql), QString());
    }
}

// The program's reads name only what the catalog holds (or what they name themselves: a
// derived table's columns, a select list's aliases), so none has the server read the catalog
// again.
TEST_F(ReadRuleAgainstEngine, TheProgramsReadsNameOnlyWhatTheCatalogHolds) {
    // Reads shaped like the program's own, including one of the catalog tables RDB$RELATION_FIELDS
    // and RDB$FIELDS, each expected to give ReadNames::Known.
    const QString reads[] = {
        "select crm.*, case crm.tipo when 'W' then 'Whatsapp' end as \"_tipo\", cadcli.nome, "
        "cadven.nome as \"_vendedor\" from crm inner join cadcli on crm.cliente = cadcli.numero "
        "inner join cadven on crm.vendedor = cadven.numero where crm.vendedor like :vend and "
        "crm.data_hora >= :ini order by cadven.nome, crm.data_hora desc",
        "SELECT o.loja, o.id, case when c.numero is null then 'x' else c.nome end as cliente, "
        "o.valor + o.desconto as valor_bruto, u.nome as usuario FROM cadorc o left join cadven v "
        "on o.vend = v.numero left join cadcli c on o.cliente = c.numero left join kv_usuarios "
        "u on o.kv_idusuario = u.idusuario WHERE o.kv_status like :status ORDER by o.data "
        "desc,o.kv_data_hora desc",
        "SELECT m.*,u.nome, case m.tipo when 1 then 'Pedido Pago' end as Status_ FROM kv_movorc "
        "m inner join cadorc o on m.loja = o.loja and m.codigo_orcamento = o.id, kv_usuarios u "
        "WHERE U.idusuario = m.idusuario and o.kv_status like :status ORDER by "
        "m.codigo_orcamento,Status_ desc",
        "SELECT CADIORC.*, CASE WHEN APROD.cod IS NULL THEN 'x' ELSE APROD.codcom END AS codcom, "
        "CADORC.perdesc FROM CADIORC INNER JOIN CADORC ON CADIORC.loja = CADORC.loja AND "
        "CADIORC.codigo_orcamento = CADORC.id LEFT JOIN APROD ON CADIORC.cod = APROD.cod LEFT "
        "JOIN CADVAR ON CADIORC.cor = CADVAR.numero LEFT JOIN AGRADE ON AGRADE.cod = "
        "APROD.grade WHERE CADIORC.loja = :LOJA ORDER BY CADIORC.num_item",
        "select c.numero, c.vendedor codvendedor, cadven.nome vendedor, x.ultimo_crm, r.total, "
        "r.tickets from cadcli c left join( select cn.clie, sum(cn.valo) total, count(cn.nota) "
        "tickets from cadnot cn where cn.data >= (select date 'Now' - 90 from rdb$database) "
        "group by 1 )r on r.clie = c.numero left join( select crm.cliente, max(crm.data_hora) "
        "as ultimo_crm from crm group by 1 ) x on c.numero = x.cliente inner join cadven on "
        "c.vendedor = cadven.numero where (c.classe <> '9') order by c.vendedor, r.total desc",
        "select RDB$RELATION_FIELDS.RDB$FIELD_NAME from RDB$RELATION_FIELDS INNER JOIN "
        "RDB$FIELDS ON RDB$FIELDS.RDB$FIELD_NAME = RDB$RELATION_FIELDS.RDB$FIELD_SOURCE where "
        "RDB$RELATION_FIELDS.RDB$RELATION_NAME = 'KV_USUARIOS'",
    };
    for (const QString& sql : reads) {
        SCOPED_TRACE(sql.left(60).toStdString());
        // Here the return value is checked rather than the absence of an exception. Known means
        // every name resolved from the vocabulary already held.
        EXPECT_EQ(CheckReadStatement(ScanSqlParams(sql).sql, QueryLimits(), *vocabulary_),
                  ReadNames::Known);
    }
}

// The server reads a database's columns from its catalog once; a read naming a column that list
// does not hold has the catalog read again before the rule trusts it, so a BLOB column added
// since is known as one.
TEST(ReadRuleCatalog, AColumnAddedSinceTheCatalogWasReadIsKnownBeforeTheReadRuns) {
    // Not a fixture test, so it sets its own lock folder and builds its own database. Altering its
    // table cannot disturb the database the fixture shares.
    useOwnLockFolder();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("catalogo.fdb"));
    CreateDemoDatabase(path.toStdString(), FbLogin(), DemoOptions(), true);
    ServerSettings settings;
    // The same '|' + path string goes into the settings and into each request's welcome, so the
    // request names a base the service holds.
    settings.bases << u'|' + path;
    RemoteService service(settings);
    // Sends one dataset with the given SQL through RemoteService::open and returns the reply's
    // "error" string. A missing field reads as an empty string, meaning the read was allowed.
    const auto open = [&](const QString& sql) {
        const QJsonObject request{{"welcome", u'|' + path},
                                  {"datasets", QJsonArray{QJsonObject{{"sql", sql}}}}};
        const ServiceReply reply =
            service.open(QJsonDocument(request).toJson(QJsonDocument::Compact));
        return QJsonDocument::fromJson(reply.body).object().value("error").toString();
    };
    const QString blobAdded = QStringLiteral("select id from cadorc where nota_nova || 'x' > ''");
    // This first read must pass, and it happens before the ALTER, so the service takes its column
    // list while nota_nova does not exist. Reversed, the list would already hold the column and
    // the re-read of the catalog would go untested.
    EXPECT_EQ(open(QStringLiteral("select id from cadorc where kv_obs_rapida > ''")), QString());
    {
        FbAttachment db(path.toStdString(), FbLogin());
        // The change is committed and its attachment closed at the brace, before the service reads
        // again, so the new column is visible to the service's next read of the catalog.
        FbTransaction tr(db, FbTransaction::Mode::Write);
        FbStatement(tr, "alter table cadorc add nota_nova blob sub_type text").execute();
        tr.commit();
    }
    // Concatenating the BLOB nota_nova must be refused, naming both the column and BLOB. That
    // happens only if the service learned the column's type before the rule judged the read.
    const QString error = open(blobAdded);
    EXPECT_TRUE(error.contains("NOTA_NOVA")) << error.toStdString();
    EXPECT_TRUE(error.contains("BLOB")) << error.toStdString();
}

} // namespace

// Names are read as the engine reads them: a word in upper case whatever its case, a quoted
// name exactly as written (another name when its case differs), for tables, aliases and the
// BLOB columns of the catalog alike.
TEST_F(ReadRuleAgainstEngine, NamesAreReadAsTheEngineFoldsThem) {
    // An empty named means the read must be accepted; otherwise the refusal must contain named
    // exactly as written.
    const struct {
        const char* name;
        QString sql;
        const char* named; // what the refusal names; empty when the read is accepted
    } cases[] = {
        {"word_in_any_case", "select id from CaDoRc where Id = 1", ""},
        {"quoted_as_the_catalog_holds_it", "select \"ID\" from \"CADORC\"", ""},
        {"quoted_in_lower_case_is_another_table", "select id from \"cadorc\"", "cadorc"},
        {"quoted_with_a_doubled_quote", "select 1 from \"CAD\"\"ORC\"", "CAD\"ORC"},
        {"quoted_blob_column", "select o.\"KV_XML\" || 'x' from cadorc o", "O.KV_XML"},
        {"quoted_alias_is_the_word", "select \"O\".kv_xml || 'x' from cadorc o", "O.KV_XML"},
        {"lower_case_quoted_alias", "select \"o\".kv_xml || 'x' from cadorc \"o\"", "o.KV_XML"},
        {"word_alias_is_not_a_lower_case_quoted_one",
         "select \"o\".kv_xml || 'x' from cadorc o join kv_usuarios \"o\" on "
         "\"o\".idusuario = o.kv_idusuario",
         ""},
        {"listed_routine_in_any_case", "select x from P_Da_Loja(1)", ""},
        {"quoted_keyword_is_a_name", "select \"SELECT\" from cadorc", ""},
        {"quoted_aggregate_is_a_routine", "select \"COUNT\"(id) from cadorc", "COUNT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString why = refusal(c.sql);
        // Tests for an empty C string by its first byte.
        if (*c.named == 0)
            EXPECT_EQ(why, QString());
        else
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.named))) << why.toStdString();
    }
}
