#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// An owned, ordered list of invoice-document items addressed by zero-based
// index. Items are values: copying the list copies every item (deep copy), and
// Clear or destruction frees them. References returned by New, Add and Items
// stay valid only until the next New or Add on the same list.
template <typename T>
class Collection {
public:
    using value_type = T;

    int Count() const { return int(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }

    T& Items(int i) { return items_.at(std::size_t(i)); }
    const T& Items(int i) const { return items_.at(std::size_t(i)); }
    T& operator[](int i) { return Items(i); }
    const T& operator[](int i) const { return Items(i); }

    // Appends an item with its defaults and returns it for filling.
    T& New() { return items_.emplace_back(); }
    // Appends a copy of (or takes over) an existing item.
    T& Add(const T& item) { return items_.push_back(item), items_.back(); }
    T& Add(T&& item) { return items_.push_back(std::move(item)), items_.back(); }
    void Clear() { items_.clear(); }

    // The most recently appended item; the list must not be empty.
    T& Last() { return items_.back(); }
    const T& Last() const { return items_.back(); }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    bool operator==(const Collection&) const = default;

private:
    std::vector<T> items_;
};
