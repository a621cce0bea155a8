#include "server/read_scopes.h"

#include "server/read_rule.h"
#include "server/server_settings.h"

void ReadScopes::Frame::clear() {
    items.clear();
    parent.clear();
    pending.clear();
    deferred.clear();
    outputs.clear();
    starsOf.clear();
    star = fromDone = inCondition = false;
}

int ReadScopes::Frame::root(int i) {
    while (parent[std::size_t(i)] != i)
        i = parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
    return i;
}

void ReadScopes::beginQuery() {
    ++depth_;
    if (std::size_t(depth_) == frames_.size())
        frames_.emplace_back();
    else
        current().clear();
}

const SqlNameSet* ReadScopes::endQuery(bool wanted) {
    const SqlNameSet* columns = wanted ? outputsOf(current()) : nullptr;
    --depth_;
    return columns;
}

const SqlNameSet* ReadScopes::outputsOf(Frame& f) {
    SqlNameSet& columns = derivedColumns_.emplace_back();
    const auto take = [&](const Item& item) {
        if (!item.columns)
            return false;
        columns.insert(item.columns->begin(), item.columns->end());
        return true;
    };
    for (const Item& item : f.items)
        if (f.star && !take(item))
            return nullptr;
    for (const SqlName& qualifier : f.starsOf)
        for (const Item& item : f.items)
            if (item.name == qualifier && !take(item))
                return nullptr;
    for (const SqlName& name : f.outputs)
        columns.insert(name.toString());
    return &columns;
}

void ReadScopes::output(const SqlName& name) {
    current().outputs.push_back(name);
}

void ReadScopes::star(const SqlName& qualifier) {
    if (qualifier.isEmpty())
        current().star = true;
    else
        current().starsOf.push_back(qualifier);
}

void ReadScopes::table(const SqlName& name, const SqlName& table) {
    const SqlNameSet* columns = v_.columnsOf(table);
    // A table or routine the catalog did not hold when it was read.
    if (!columns && !v_.columns.empty())
        unknown_ = true;
    add(name, columns);
}

void ReadScopes::derived(const SqlName& name, const SqlNameSet* columns) {
    add(name, columns);
}

void ReadScopes::add(const SqlName& name, const SqlNameSet* columns) {
    Frame& f = current();
    // Named after a condition begun for it (a routine's arguments): tied to what they name.
    if (f.inCondition)
        f.pending.push_back(int(f.items.size()));
    f.parent.push_back(int(f.items.size()));
    f.items.push_back({name, columns});
}

void ReadScopes::fromDone() {
    Frame& f = current();
    f.fromDone = true;
    const std::vector<Ref> deferred = std::move(f.deferred);
    f.deferred.clear();
    for (const Ref& ref : deferred)
        resolve(depth_, ref);
}

void ReadScopes::beginCondition() {
    current().inCondition = true;
    current().pending.clear();
}

void ReadScopes::nextConjunct() {
    Frame& f = current();
    for (std::size_t k = 1; k < f.pending.size(); ++k)
        f.parent[std::size_t(f.root(f.pending[k]))] = f.root(f.pending[0]);
    f.pending.clear();
}

void ReadScopes::endCondition() {
    nextConjunct();
    current().inCondition = false;
}

void ReadScopes::checkTied() {
    Frame& f = current();
    for (std::size_t i = 1; i < f.items.size(); ++i)
        if (f.root(int(i)) != f.root(0))
            throw EPermission(QStringLiteral("A leitura junta %1 às outras tabelas sem condição "
                                             "que as ligue (um produto cartesiano), o que as "
                                             "leituras do programa nunca fazem.")
                                  .arg(f.items[i].name.toString()));
}

void ReadScopes::column(const SqlName& qualifier, const SqlName& name) {
    resolve(depth_, {qualifier, name});
}

// Looks the column up from the query at `depth` outwards. A query whose tables are not all
// known yet (its select list is read before its FROM clause) keeps it until they are.
void ReadScopes::resolve(int depth, const Ref& ref) {
    for (int d = depth; d >= 0; --d) {
        Frame& f = frames_[std::size_t(d)];
        if (!f.fromDone && !f.inCondition) {
            f.deferred.push_back(ref);
            return;
        }
        bool found = false;
        for (std::size_t i = 0; i < f.items.size(); ++i) {
            const Item& item = f.items[i];
            if (ref.qualifier.isEmpty() ? item.columns && !item.columns->contains(ref.name)
                                        : !(item.name == ref.qualifier))
                continue;
            if (item.columns && !item.columns->contains(ref.name))
                unknown_ = true;
            if (f.inCondition)
                f.pending.push_back(int(i));
            found = true;
            if (!ref.qualifier.isEmpty())
                break;
        }
        if (found)
            return;
    }
    // Named by no table around it: a name the select list gives (ORDER BY may use them), or
    // one the vocabulary does not know.
    if (!ref.qualifier.isEmpty() || !namesOutput(depth, ref.name))
        unknown_ = true;
}

bool ReadScopes::namesOutput(int depth, const SqlName& name) const {
    for (int d = depth; d >= 0; --d)
        for (const SqlName& output : frames_[std::size_t(d)].outputs)
            if (output == name)
                return true;
    return false;
}
