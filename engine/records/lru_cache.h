#pragma once
#include <cstdint>
#include <iterator>
#include <list>
#include <map>
#include <utility>

namespace tess {

// Entries under distinct keys, bounded by the total of their weights (tokens, types, or 1 an
// entry), least recently used out first. An entry heavier than the whole bound is never stored and
// displaces nothing, so one huge value cannot empty the cache. Lookups and insertions cost a
// logarithm of the entry count; nothing is copied on a hit. Not thread-safe: find_quietly, which
// changes nothing, may run on several threads at once while no thread changes the cache.
template <class Key, class Value>
class LruCache {
public:
    explicit LruCache(int64_t max_weight) : max_weight_(max_weight) {}

    // The value under `key`, made the most recently used; null when there is none.
    Value* find(const Key& key) {
        const auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        order_.splice(order_.end(), order_, it->second);
        return &it->second->value;
    }
    // The value under `key` without changing its place, or null.
    const Value* find_quietly(const Key& key) const {
        const auto it = index_.find(key);
        return it == index_.end() ? nullptr : &it->second->value;
    }
    bool contains(const Key& key) const { return index_.count(key) > 0; }

    // Stores `value` under `key` (which the cache does not hold) as the most recently used, first
    // evicting the least recently used entries until it fits; returns false and changes nothing when
    // `weight` alone exceeds the bound.
    bool insert(Key key, Value value, int64_t weight) {
        if (weight > max_weight_) return false;
        while (!order_.empty() && weight_ + weight > max_weight_) {
            weight_ -= order_.front().weight;
            index_.erase(order_.front().key);
            order_.pop_front();
        }
        order_.push_back(Entry{key, std::move(value), weight});
        index_.emplace(std::move(key), std::prev(order_.end()));
        weight_ += weight;
        return true;
    }

    // Calls fn(value) for every entry, least recently used first; fn may change a value but not
    // its weight.
    template <class Fn>
    void for_each(Fn&& fn) {
        for (Entry& e : order_) fn(e.value);
    }

    void clear() {
        order_.clear();
        index_.clear();
        weight_ = 0;
    }

    int64_t weight() const { return weight_; }
    int64_t max_weight() const { return max_weight_; }
    size_t size() const { return order_.size(); }

private:
    struct Entry {
        Key key;
        Value value;
        int64_t weight;
    };
    std::list<Entry> order_;  // least recently used first
    std::map<Key, typename std::list<Entry>::iterator> index_;
    int64_t weight_ = 0;
    int64_t max_weight_;
};

}  // namespace tess
