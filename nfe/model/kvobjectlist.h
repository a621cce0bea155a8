#pragma once
// The owning object list under every repeating group of the NF-e model: it owns its items,
// frees an item when it is removed, replaced or when the list goes, and copies deeply (each
// item of the source is copied into a new item; the two lists share nothing afterwards).
#include "posprinter/util/kvexception.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

// The list's index error: an index outside 0 to Count - 1.
class EListError : public Exception {
public:
    explicit EListError(int index)
        : Exception(QStringLiteral("List index out of bounds (%1)").arg(index)) {}
};

template <typename T> class TKvObjectList {
public:
    using value_type = T;

    TKvObjectList() = default;
    TKvObjectList(const TKvObjectList& source) { AppendCopies(source); }
    TKvObjectList(TKvObjectList&&) noexcept = default;
    TKvObjectList& operator=(const TKvObjectList& source) {
        Assign(source);
        return *this;
    }
    TKvObjectList& operator=(TKvObjectList&&) noexcept = default;
    ~TKvObjectList() = default;

    // Creates an item with its constructor's defaults, appends it and returns it.
    T& New() {
        items_.push_back(std::make_unique<T>());
        return *items_.back();
    }
    // The same as New.
    T& Add() { return New(); }

    int Count() const { return static_cast<int>(items_.size()); }

    // The item at the zero-based position; EListError outside the list.
    T& Items(int Index) const { return *items_[CheckedIndex(Index)]; }
    T& GetItem(int Index) const { return Items(Index); }
    // Puts Value at the position; the item that was there is freed, the list owns Value.
    // An empty Value is refused: every position of the list holds an item.
    void SetItem(int Index, std::unique_ptr<T> Value) {
        const std::size_t position = CheckedIndex(Index);
        if (!Value)
            throw Exception(QStringLiteral("Invalid null item"));
        items_[position] = std::move(Value);
    }

    // Removes and frees the item at the position.
    void Delete(int Index) { items_.erase(items_.begin() + CheckedIndex(Index)); }
    void Clear() { items_.clear(); }

    // Empties the list and appends a copy of every item of Source, in order. Assigning a list
    // to itself keeps it as it is (emptying it first would lose the items).
    void Assign(const TKvObjectList& Source) {
        if (&Source == this)
            return;
        Clear();
        AppendCopies(Source);
    }

    bool operator==(const TKvObjectList& other) const {
        if (Count() != other.Count())
            return false;
        for (int i = 0; i < Count(); ++i) {
            if (!(Items(i) == other.Items(i)))
                return false;
        }
        return true;
    }

private:
    std::size_t CheckedIndex(int Index) const {
        if (Index < 0 || Index >= Count())
            throw EListError(Index);
        return static_cast<std::size_t>(Index);
    }
    void AppendCopies(const TKvObjectList& source) {
        items_.reserve(items_.size() + source.items_.size());
        for (const auto& item : source.items_)
            items_.push_back(std::make_unique<T>(*item));
    }

    std::vector<std::unique_ptr<T>> items_;
};
