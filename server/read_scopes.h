#pragma once
// What the columns of a read stand for, query by query (the statement's own, its sub-queries
// and derived tables), for two checks of the read rule:
// - the tables of one FROM clause are tied to each other by its conditions (ON and WHERE): a
//   table tied to the others by none makes a cartesian product, which the program never reads
//   and whose rows, sorted, fill the engine's temporary files;
// - whether the read names a column or table the vocabulary does not know, so that the caller
//   can read the catalog again (a column added since, perhaps a BLOB) before trusting it.
// A column stands for the tables of the nearest query that can hold it: named with its table
// or alias, that one; alone, each table of that query whose columns hold its name or are
// unknown (the engine refuses a name two of them hold).
#include <deque>
#include <vector>

#include "server/sql_lexer.h"

struct ReadVocabulary;

class ReadScopes {
public:
    explicit ReadScopes(const ReadVocabulary& vocabulary) : v_(vocabulary) {}

    // A query starts; its end gives, when `wanted`, the names of its select list's columns
    // (nullptr when they cannot be told: a "*" over a table whose columns are unknown).
    void beginQuery();
    const SqlNameSet* endQuery(bool wanted);

    // Its select list, read before its FROM clause: an item's output name, "*", "alias.*".
    void output(const SqlName& name);
    void star(const SqlName& qualifier);

    // Its FROM clause: a table, view or selectable routine (`table`, its catalog name) known
    // in the query as `name`, or a derived table with these columns (nullptr: unknown). Named
    // within a condition (begun before a routine's arguments), it is tied to what that names.
    void table(const SqlName& name, const SqlName& table);
    void derived(const SqlName& name, const SqlNameSet* columns);
    // The FROM clause is whole: the columns its select list named are looked up now.
    void fromDone();

    // An ON or WHERE condition: the tables each of its conjuncts (the parts a top-level AND
    // joins) names are tied together.
    void beginCondition();
    void nextConjunct();
    void endCondition();
    // Once its conditions are read: throws EPermission naming a table of the FROM clause that
    // no condition ties to the others.
    void checkTied();

    // A column, with its qualifier (empty when it stands alone).
    void column(const SqlName& qualifier, const SqlName& name);

    // Whether the read named a column or table the vocabulary does not know.
    bool metUnknown() const { return unknown_; }

private:
    struct Item {
        SqlName name;
        const SqlNameSet* columns = nullptr; // unknown when null
    };
    struct Ref {
        SqlName qualifier;
        SqlName name;
    };
    struct Frame {
        std::vector<Item> items;
        std::vector<int> parent;  // the tables' ties, as a union-find forest
        std::vector<int> pending; // tables the current conjunct names
        std::vector<Ref> deferred;
        std::vector<SqlName> outputs;
        std::vector<SqlName> starsOf; // qualifiers of "alias.*"
        bool star = false;
        bool fromDone = false;
        bool inCondition = false;

        void clear();
        int root(int i);
    };

    Frame& current() { return frames_[std::size_t(depth_)]; }
    void add(const SqlName& name, const SqlNameSet* columns);
    void resolve(int depth, const Ref& ref);
    bool namesOutput(int depth, const SqlName& name) const;
    const SqlNameSet* outputsOf(Frame& f);

    const ReadVocabulary& v_;
    std::vector<Frame> frames_; // kept, with their room, for the queries to come
    int depth_ = -1;
    std::deque<SqlNameSet> derivedColumns_;
    bool unknown_ = false;
};
