/*
 * Stores entries in a vector in insertion order, and every method works on that vector directly.
 * Reads outside the list give empty text instead of failing. Case-insensitive counting lowers both
 * sides through StrToLower. De-duplication marks survivors in one backward pass and rebuilds the
 * vector from them, and sorting uses std::string's own ordering.
 */
#include "util/StringList.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "util/StringUtil.h"

// Copies the list's entries in list order into the vector.
StringList::StringList(const std::list<std::string>& entries) : entries_(entries.begin(), entries.end()) {}

const StringList& StringList::Empty()
{
    // A function-local static, so it is built once, on first use, even when several threads ask at
    // the same time.
    static const StringList empty;
    return empty;
}

void StringList::Add(const std::string& text)
{
    entries_.push_back(text);
}

int StringList::AddAll(const StringList& other)
{
    // Read before inserting, so adding a list to itself still returns its original count: 3
    // entries become 6 and 3 is returned.
    const int count = other.Count();
    if (&other == this)
    {
        // vector::insert must not read from the vector it grows.
        const std::vector<std::string> copy = entries_;
        entries_.insert(entries_.end(), copy.begin(), copy.end());
    }
    else
    {
        entries_.insert(entries_.end(), other.entries_.begin(), other.entries_.end());
    }
    return count;
}

std::string StringList::Get(int index) const
{
    // Negative indexes and indexes at or past the end both return empty text, which cannot be told
    // apart from a stored empty entry.
    if (index < 0 || index >= Count())
        return std::string();
    return entries_[static_cast<size_t>(index)];
}

std::string StringList::Join(const std::string& separator) const
{
    std::string out;
    Join(separator, out);
    return out;
}

void StringList::Join(const std::string& separator, std::string& out) const
{
    // Cleared first, so a reused buffer holds only this join; an empty list gives empty text and a
    // single entry gets no separator.
    out.clear();
    for (size_t i = 0; i < entries_.size(); ++i)
    {
        if (i != 0)
            out += separator;
        out += entries_[i];
    }
}

int StringList::CountMatches(const std::string& text, bool caseSensitive) const
{
    if (caseSensitive)
        return static_cast<int>(std::count(entries_.begin(), entries_.end(), text));
    // The wanted text is lowered once, while each entry is lowered again for each comparison.
    const std::string wanted = StrToLower(text);
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [&](const std::string& e) { return StrToLower(e) == wanted; }));
}

bool StringList::Remove(const std::string& text)
{
    const auto it = std::find(entries_.begin(), entries_.end(), text);
    if (it == entries_.end())
        return false;
    entries_.erase(it);
    return true;
}

int StringList::RemoveDuplicates()
{
    // Removing first occurrences until none repeats keeps each text's last occurrence, so one
    // pass from the back decides what stays.
    std::unordered_set<std::string> seen;
    std::vector<bool> keep(entries_.size());
    // Counting down with i-- > 0 visits size-1 to 0 and never runs for an empty list. For
    // [a,b,a,c,b] the marks come out as [false,false,true,true,true].
    for (size_t i = entries_.size(); i-- > 0;)
        keep[i] = seen.insert(entries_[i]).second;
    std::vector<std::string> kept;
    // seen holds each distinct text once, which is exactly the number of entries that stay.
    kept.reserve(seen.size());
    for (size_t i = 0; i < entries_.size(); ++i)
    {
        if (keep[i])
            kept.push_back(std::move(entries_[i]));
    }
    const int removed = static_cast<int>(entries_.size() - kept.size());
    entries_.swap(kept);
    return removed;
}

bool StringList::Sort(int order)
{
    // std::string compares through char_traits<char>, i.e. as unsigned bytes.
    if (order == kAscending)
        std::sort(entries_.begin(), entries_.end());
    else if (order == kDescending)
        std::sort(entries_.begin(), entries_.end(), std::greater<std::string>());
    else
        return false;
    return true;
}

std::list<std::string> StringList::ToList() const
{
    return std::list<std::string>(entries_.begin(), entries_.end());
}
