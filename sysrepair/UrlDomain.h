// The registrable domain of a URL, the unit in which home pages and rules are compared.
#pragma once

#include <string>
#include <string_view>

// Narrow URL in the ANSI code page -> its registrable domain, lower-case: one label followed by the
// longest public suffix the host ends in ("www.example.com.cn" -> "example.com.cn"), or the last two
// labels when no suffix is known. A host without a dot, a bare suffix and an IPv4 literal come back
// whole; a URL without a host gives "".
std::string GetDomainFromUrl(std::string_view url);

// The host part alone: after "//" up to "/", "?" or "#", without "user@" and ":port", lower-case.
std::string GetHostFromUrl(std::string_view url);
