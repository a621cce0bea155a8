/*
 * Finds parameters by name without regard to case, and rebuild() reorders them to a new list of
 * names, moving the existing Param objects so their types and values are kept.
 */
#include "platform/data/kvparams.h"

#include <QStringList>

Param* Params::findParam(const QString& name) const {
    for (const auto& p : items_)
        if (p->name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

Param& Params::paramByName(const QString& name) const {
    Param* p = findParam(name);
    if (!p)
        throw EDatabase(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
    return *p;
}

Param& Params::add(const QString& name, FieldType type) {
    items_.push_back(std::make_unique<Param>(name, type));
    return *items_.back();
}

void Params::rebuild(const QStringList& names) {
    std::vector<std::unique_ptr<Param>> next;
    for (const QString& name : names) {
        // A kept parameter is moved out, leaving a null pointer that this check passes over. A
        // name listed twice therefore gets a new parameter the second time.
        auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) {
            return p && p->name().compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it != items_.end())
            next.push_back(std::move(*it));
        else
            next.push_back(std::make_unique<Param>(name));
    }
    items_ = std::move(next);
}
