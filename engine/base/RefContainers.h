/*
 * Wraps a vector and a map of raw pointers so that each stored entry owns one reference. Entries
 * go in through a retain and come out through a release, and null is not stored, which lets
 * lookups use null for "not found". Lookups and iterators hand out borrowed pointers: a caller
 * that keeps an object past its removal must retain it.
 */
#pragma once
// Ordered containers of reference-counted objects that retain what they hold.

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace ze {

// Duplicates are allowed, and each occurrence holds its own reference.
template <class T>
class RefVector {
public:
    RefVector() = default;
    RefVector(const RefVector& o) : items_(o.items_) { for (T* t : items_) t->retain(); }
    // The references travel with the pointers, so no count changes.
    RefVector(RefVector&& o) noexcept : items_(std::move(o.items_)) { o.items_.clear(); }
    ~RefVector() { clear(); }
    RefVector& operator=(const RefVector& o) {
        // The copy retains the new items before tmp releases the old ones, so objects in both
        // lists survive.
        if (this != &o) { RefVector tmp(o); swap(tmp); }
        return *this;
    }
    RefVector& operator=(RefVector&& o) noexcept { RefVector tmp(std::move(o)); swap(tmp); return *this; }
    void swap(RefVector& o) noexcept { items_.swap(o.items_); }

    // Null objects are ignored.
    void pushBack(T* t) { if (t) { t->retain(); items_.push_back(t); } }
    // An index past the end appends: inserting at 9 in a list of 3 places the item at 3.
    void insert(size_t index, T* t) {
        if (!t) return;
        t->retain();
        items_.insert(items_.begin() + static_cast<long>(std::min(index, items_.size())), t);
    }
    void popBack() { if (!items_.empty()) { T* t = items_.back(); items_.pop_back(); t->release(); } }
    void erase(size_t index) {
        if (index >= items_.size()) return;
        T* t = items_[index];
        // The slot goes before the release, because a last release can run a destructor that looks
        // at this container.
        items_.erase(items_.begin() + static_cast<long>(index));
        t->release();
    }
    // Removes the first occurrence; answers whether one was found.
    bool eraseObject(T* t) {
        auto it = std::find(items_.begin(), items_.end(), t);
        if (it == items_.end()) return false;
        items_.erase(it);
        t->release();
        return true;
    }
    void clear() {
        std::vector<T*> old;
        // The container is already empty when the releases start, so destructors that reach it
        // find no half-released entries.
        old.swap(items_);
        for (T* t : old) t->release();
    }
    void replace(size_t index, T* t) {
        if (index >= items_.size() || !t) return;
        // Retaining first keeps an object alive when it replaces itself: a count of 1 goes to 2
        // and back to 1.
        t->retain();
        items_[index]->release();
        items_[index] = t;
    }

    T* at(size_t i) const { return i < items_.size() ? items_[i] : nullptr; }
    // Unlike at(), does no range check; i must be below size().
    T* operator[](size_t i) const { return items_[i]; }
    T* front() const { return items_.empty() ? nullptr : items_.front(); }
    T* back() const { return items_.empty() ? nullptr : items_.back(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // Room for n items in all; takes no references.
    void reserve(size_t n) { items_.reserve(n); }
    bool contains(const T* t) const { return std::find(items_.begin(), items_.end(), t) != items_.end(); }
    // Answers the first match, or -1 when there is none.
    long indexOf(const T* t) const {
        auto it = std::find(items_.begin(), items_.end(), t);
        return it == items_.end() ? -1 : static_cast<long>(it - items_.begin());
    }

    // Iterators are those of the underlying vector, so adding or removing items during a loop can
    // invalidate them.
    typename std::vector<T*>::const_iterator begin() const { return items_.begin(); }
    typename std::vector<T*>::const_iterator end() const { return items_.end(); }
    const std::vector<T*>& data() const { return items_; }

    // Reorders without touching reference counts.
    template <class Less>
    void stableSort(Less less) { std::stable_sort(items_.begin(), items_.end(), less); }

private:
    std::vector<T*> items_;
};

// Iterates in key order, as std::map does. An object stored under several keys holds one reference
// for each.
template <class K, class T>
class RefMap {
public:
    RefMap() = default;
    RefMap(const RefMap& o) : items_(o.items_) { for (auto& kv : items_) kv.second->retain(); }
    ~RefMap() { clear(); }
    RefMap& operator=(const RefMap& o) {
        // tmp leaves with the old entries and releases them in its destructor.
        if (this != &o) { RefMap tmp(o); items_.swap(tmp.items_); }
        return *this;
    }

    // Replaces an existing entry; a null object removes the key.
    void insert(const K& key, T* t) {
        if (!t) { erase(key); return; }
        // Retained before the old entry is released, so storing the same object again under its
        // key can't delete it.
        t->retain();
        auto it = items_.find(key);
        if (it != items_.end()) {
            T* old = it->second;
            it->second = t;
            old->release();
        } else {
            items_.emplace(key, t);
        }
    }
    bool erase(const K& key) {
        auto it = items_.find(key);
        if (it == items_.end()) return false;
        T* old = it->second;
        // Copying the pointer out first allows the entry to be gone before the release runs any
        // destructor.
        items_.erase(it);
        old->release();
        return true;
    }
    void clear() {
        std::map<K, T*> old;
        old.swap(items_);
        for (auto& kv : old) kv.second->release();
    }
    // Null means the key is absent. The result is borrowed and carries no extra reference.
    T* at(const K& key) const {
        auto it = items_.find(key);
        return it == items_.end() ? nullptr : it->second;
    }
    bool contains(const K& key) const { return items_.count(key) != 0; }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    typename std::map<K, T*>::const_iterator begin() const { return items_.begin(); }
    typename std::map<K, T*>::const_iterator end() const { return items_.end(); }

private:
    std::map<K, T*> items_;
};

} // namespace ze
