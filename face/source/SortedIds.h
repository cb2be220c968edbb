#pragma once
// Ids kept in sorted vectors: a record counts once however often an engine repeats it.
#include <algorithm>
#include <vector>

// Inserts value at its place; false when it was there already.
template <typename T>
bool InsertSorted(std::vector<T>& vec, const T& value)
{
    auto it = std::lower_bound(vec.begin(), vec.end(), value);
    if (it != vec.end() && *it == value)
        return false;
    vec.insert(it, value);
    return true;
}

template <typename T>
bool ContainsSorted(const std::vector<T>& vec, const T& value)
{
    return std::binary_search(vec.begin(), vec.end(), value);
}
