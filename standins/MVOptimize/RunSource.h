// One kind of place a program can be started from. Each lists its items in the record layout of the
// run engine and changes an item from its record alone: the engine data fields name the place.
//
// Engine data of a record: integer 5 the source, 8 the root or folder, 11 the registry view, 12 the
// value type or start type, 13 a check of the place; string 0 the key or folder path, 4 the value,
// file, task or service name, 5 the raw command, 7 this engine's mark.
#pragma once

#include <functional>

#include "interfaces/MVOptimize.h"

namespace mvopt {

class ChangeWatch;

enum SourceCode
{
    kSourceRunValue = 1,
    kSourceStartupFile = 2,
    kSourceTask = 3,
    kSourceService = 4
};

enum
{
    kRecSource = 5,
    kRecRoot = 8,
    kRecView = 11,
    kRecType = 12,
    kRecCheck = 13,
};
enum
{
    kRecPlace = 0,
    kRecEntry = 4,
    kRecCommand = 5,
    kRecMark = 7
};

// Returns false to end the listing (the pass was stopped).
using Emit = std::function<bool(RunItemRecord&)>;

class RunSource
{
public:
    virtual ~RunSource() = default;
    virtual int Kind() const = 0;
    virtual int Code() const = 0;
    // details false: only what decides whether and how often an item is listed (for counts).
    virtual bool List(bool details, const Emit& emit) = 0;
    // Adds the keys and folders whose change notifications cover everything List reads. A source
    // that adds none has no notification to rely on.
    virtual void Watch(ChangeWatch&) const {}
    virtual int SetState(int enable, const RunItemRecord& item) = 0;
    virtual int Delete(const RunItemRecord& item) = 0;
};

// Stamps the engine mark and the place check; the id is derived from the check.
void SealRecord(RunItemRecord& item);
// The record came from this engine and names a place of `code`.
bool IsSealed(const RunItemRecord& item, int code);
// Presence flag and program path fields from a program path.
void SetProgram(RunItemRecord& item, const CString& program);

}  // namespace mvopt
