#pragma once
#include <unordered_map>
#include <vector>

namespace fog {

// Multiset comparison: recipe keys name the exact contents of a stack, in any order.
namespace MathTools {

// True when both lists hold the same elements the same number of times; a missing list matches nothing.
template <class T, class Hash = std::hash<T>>
bool CompareLists(const std::vector<T>* aListA, const std::vector<T>* aListB) {
    if (!aListA || !aListB || aListA->size() != aListB->size()) return false;
    if (aListA->empty()) return true;
    std::unordered_map<T, int, Hash> counts;
    counts.reserve(aListA->size());
    for (const T& a : *aListA) ++counts[a];
    for (const T& b : *aListB) {
        auto it = counts.find(b);
        if (it == counts.end()) return false;
        if (--it->second == 0) counts.erase(it);
    }
    return counts.empty();
}

template <class T>
bool CompareLists(const std::vector<T>& aListA, const std::vector<T>& aListB) {
    return CompareLists(&aListA, &aListB);
}

}  // namespace MathTools
}  // namespace fog
