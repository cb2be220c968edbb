// Room in a list of large records before they are appended. The scan's records are kilobytes each,
// and a list of a few hundred lives in blocks the heap maps and unmaps whole: growing one record at a
// time copied every earlier record at each doubling and faulted in the pages of every block on the
// way, each fault a costly trip to the kernel. Room asked for but never filled costs no fault.
#pragma once

#include <cstddef>
#include <vector>

// Room for `more` records beyond those held. A list that grows takes room for as many again: the
// caller's item list takes the five categories of a scan one after another, and each move to a new
// block copies every record held and faults in its pages; room never written costs no page.
template <typename Record>
void MakeRoom(std::vector<Record>& list, std::size_t more)
{
    const std::size_t needed = list.size() + more;
    if (needed > list.capacity())
        list.reserve(2 * needed);
}
