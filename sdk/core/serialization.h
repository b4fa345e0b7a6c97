#pragma once
#include <algorithm>
#include <map>
#include <vector>

namespace ZindoNameSpace {

template <class... T>
class Serialization;

// A list wrapped in an object, for serialisers that cannot write a bare list.
template <class T>
class Serialization<T> {
  public:
    std::vector<T> target;

    Serialization() = default;
    explicit Serialization(std::vector<T> list) : target(std::move(list)) {}
    std::vector<T> ToList() const { return target; }
};

// A map kept as two parallel lists for serialisers that cannot write maps.
template <class TKey, class TValue>
class Serialization<TKey, TValue> {
  public:
    std::map<TKey, TValue> target;
    std::vector<TKey> keys;
    std::vector<TValue> values;

    Serialization() = default;
    explicit Serialization(std::map<TKey, TValue> map) : target(std::move(map)) {}
    std::map<TKey, TValue> ToDictionary() const { return target; }

    void OnBeforeSerialize() {
        keys.clear();
        values.clear();
        for (const auto& [k, v] : target) {
            keys.push_back(k);
            values.push_back(v);
        }
    }

    // Pairs beyond the shorter list have no partner and are dropped.
    void OnAfterDeserialize() {
        target.clear();
        std::size_t n = std::min(keys.size(), values.size());
        for (std::size_t i = 0; i < n; ++i) target[keys[i]] = values[i];
    }
};

}  // namespace ZindoNameSpace
