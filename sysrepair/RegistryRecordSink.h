// Where a scan puts its registry records when the caller keeps them inside larger items: each record
// is added where it stays, starting zeroed, and filled there. The records are kilobytes each, and
// every page of a list a scan fills is new memory whose first touch is a fault: a record built in a
// list of its own and copied into the caller's touched twice the pages.
#pragma once

#include <cstddef>

#include "sysrepair/SysRepairItem.h"

class RegistryRecordSink
{
public:
    virtual ~RegistryRecordSink() = default;
    // Room for `more` records beyond those added, asked before a run of at most that many.
    virtual void MakeRoomFor(std::size_t more) = 0;
    // A new zeroed record at the end; the reference holds until the next call.
    virtual RegistryRepairRecord& Add() = 0;
};
