// Where a scan puts its records when the caller keeps them inside larger items: each record is added
// where it stays, starting zeroed, and filled there. The records are kilobytes each, and every page
// of a list a scan fills is new memory whose first touch is a fault: a record built in a list of its
// own and copied into the caller's touched twice the pages.
#pragma once

#include <cstddef>

template <typename Record>
class RecordSink
{
public:
    virtual ~RecordSink() = default;
    // Room for `more` records beyond those added, asked before a run of at most that many.
    virtual void MakeRoomFor(std::size_t more) = 0;
    // A new zeroed record at the end; the reference holds until the next call.
    virtual Record& Add() = 0;
    // Takes back the record Add gave last.
    virtual void DropLast() = 0;
};
