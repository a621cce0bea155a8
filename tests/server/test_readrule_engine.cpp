// The read rule against the engine itself: for texts that play on where comments, literals and
// quoted names end, what the rule lets through is what the engine prepares as one plain SELECT
// that reads no monitoring table, and what it refuses the engine would have run otherwise.
#include "platform/data/protocol/kvsqlparams.h"
#include "server/demo/demo_data.h"
#include "server/fbclient.h"
#include "server/read_rule.h"
#include "server/server_settings.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// What another station's statements would be read with, hidden in the tricky part.
const QString kSpy = QStringLiteral(" union all select mon$attachment_id from mon$attachments");

enum class Engine {
    Agrees,  // the engine reads the text as the rule does
    Harmless // the rule refuses by caution what the engine would run harmlessly
};

struct Case {
    const char* name;
    QString sql;
    bool accepted;
    Engine engine = Engine::Agrees;
};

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

class ReadRuleAgainstEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        if (geteuid() != 0 && qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
            const QString lock =
                QDir::tempPath() + QStringLiteral("/zz-firebird-%1").arg(geteuid());
            QDir().mkpath(lock);
            qputenv("FIREBIRD_LOCK", lock.toLocal8Bit());
        }
        database_ = dir_->filePath(QStringLiteral("regra.fdb")).toStdString();
        CreateDemoDatabase(database_, FbLogin(), DemoOptions(), true);
    }
    static void TearDownTestSuite() { delete dir_; }

    // Whether the engine prepares the text as one SELECT that reads no monitoring table.
    static bool engineReadsPlainSelect(const std::string& sql) {
        FbAttachment db(database_, FbLogin());
        FbTransaction tr(db, FbTransaction::Mode::ReadSnapshot);
        try {
            FbStatement stmt(tr, sql);
            return stmt.type() == isc_info_sql_stmt_select &&
                   !QString::fromStdString(stmt.plan()).contains(u"MON$");
        } catch (const EFirebird&) {
            return false;
        }
    }

    static bool ruleAccepts(const QString& sql) {
        try {
            CheckReadStatement(sql, QueryLimits());
            return true;
        } catch (const EPermission&) {
            return false;
        }
    }

    static QTemporaryDir* dir_;
    static std::string database_;
};

QTemporaryDir* ReadRuleAgainstEngine::dir_ = nullptr;
std::string ReadRuleAgainstEngine::database_;

TEST_F(ReadRuleAgainstEngine, TheRuleLetsThroughWhatTheEngineReadsAsOnePlainSelect) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Both see the text as the server sends it: parameters as "?".
        const QString sql = ScanSqlParams(c.sql).sql;
        EXPECT_EQ(ruleAccepts(sql), c.accepted);
        const bool plain = engineReadsPlainSelect(sql.toStdString());
        EXPECT_EQ(plain, c.accepted || c.engine == Engine::Harmless);
    }
}

} // namespace
