#pragma once
// "Zhuye.xml" beside the program: the home pages the protection dialog offers. Any well-formed XML
// document; element and attribute names are not looked at. Every text node, in document order,
// whose text is not empty and does not start with a carriage return or a line feed is one entry,
// taken as written (leading blanks included, duplicates kept), so one element per line yields the
// elements' texts and the line breaks between them are skipped.
//
// The file is read through the wide path and parsed from memory, so a program folder outside the
// ANSI code page works; its UTF-8 text becomes UTF-16 as it is, so non-ASCII entries survive. A
// document that declares entities is refused before parsing: the list needs none, and nothing is
// ever fetched or expanded for it.
#include <vector>

#include "platform/String.h"

class CHomePageListFile
{
public:
    // Larger files are refused unread.
    static constexpr unsigned kMaxFileBytes = 1024 * 1024;

    // The entries of the file; an empty list with strError set when the file is missing, too large,
    // declares entities or is not well-formed.
    static std::vector<CString> Read(const CString& strPath, CString& strError);
    // The same over bytes already read.
    static std::vector<CString> Parse(const char* pBytes, size_t nBytes, CString& strError);
};
