// An ordered list of narrow strings (duplicates allowed) with join, count, de-duplication and sorting.
#pragma once

#include <list>
#include <string>
#include <vector>

class StringList
{
public:
    StringList() = default;
    explicit StringList(const std::list<std::string>& entries);

    // The one shared empty list; it is never modified.
    static const StringList& Empty();

    void Add(const std::string& text);
    // Appends every entry of `other` in order (adding a list to itself doubles it); returns
    // other's count before the call.
    int AddAll(const StringList& other);

    int Count() const { return static_cast<int>(entries_.size()); }
    bool IsEmpty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }

    // The entry, or empty text for any index outside [0, Count()).
    std::string Get(int index) const;

    std::string Join(const std::string& separator) const;
    void Join(const std::string& separator, std::string& out) const;

    // Entries equal to `text`; without case sensitivity ASCII letters compare in lower case.
    int CountMatches(const std::string& text, bool caseSensitive) const;

    // Removes the first entry equal to `text`; false when there is none.
    bool Remove(const std::string& text);

    // Leaves every text once, at the place of its last occurrence: [a,b,a,c,b] -> [a,c,b].
    // Returns the number of entries removed.
    int RemoveDuplicates();

    enum SortOrder
    {
        kAscending = 0,
        kDescending = 1
    };
    // Byte-wise sort; any order but 0 and 1 leaves the list as it is and returns false.
    bool Sort(int order);

    std::list<std::string> ToList() const;

    std::vector<std::string>::const_iterator begin() const { return entries_.begin(); }
    std::vector<std::string>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<std::string> entries_;
};
