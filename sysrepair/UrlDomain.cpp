/*
 * GetHostFromUrl cuts the host out of a URL, drops any user part, a numeric port and one trailing
 * dot, then lower-cases ASCII letters. GetDomainFromUrl takes that host and cuts it at the dot
 * opening the longest matching suffix in the table, or at the last dot, keeping one label before
 * it. Dotless hosts and IPv4 literals come back whole.
 */
#include "sysrepair/UrlDomain.h"

#include <windows.h>


namespace {

// Public suffixes the rules are written against, each a label-aligned ending.
constexpr std::string_view kSuffixes[] = {
    ".com",
    ".cn",
    ".com.cn",
    ".gov",
    ".net",
    ".edu.cn",
    ".net.cn",
    ".org.cn",
    ".co.jp",
    ".gov.cn",
    ".co.uk",
    ".ac.cn",
    ".edu",
    ".tv",
    ".info",
    ".ac",
    ".ag",
    ".am",
    ".at",
    ".be",
    ".biz",
    ".bz",
    ".cc",
    ".de",
    ".es",
    ".eu",
    ".fm",
    ".gs",
    ".hk",
    ".in",
    ".io",
    ".it",
    ".jp",
    ".la",
    ".md",
    ".ms",
    ".name",
    ".nl",
    ".nu",
    ".org",
    ".pl",
    ".ru",
    ".sc",
    ".se",
    ".sg",
    ".sh",
    ".tc",
    ".tk",
    ".tw",
    ".us",
    ".co",
    ".uk",
    ".vc",
    ".vg",
    ".ws",
    ".il",
    ".li",
    ".nz",
};

bool EndsWith(std::string_view text, std::string_view tail)
{
    // The size test comes first, so compare is never given a start position beyond the text.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsIpv4(std::string_view host)
{
    int parts = 0;
    std::size_t start = 0;
    // Every dot-separated part must be one to three digits worth at most 255; an empty part from a
    // leading, doubled or trailing dot rejects the host, and exactly four parts are needed.
    while (start <= host.size())
    {
        std::size_t dot = host.find('.', start);
        std::string_view part = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty() || part.size() > 3)
            return false;
        int value = 0;
        for (char c : part)
        {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255)
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return parts == 4;
}

// ASCII letters only, stepping over the trail bytes of double-byte characters, which may fall in
// the range of upper-case letters.
std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    for (std::size_t i = 0; i < lower.size(); ++i)
    {
        unsigned char c = static_cast<unsigned char>(lower[i]);
        if (IsDBCSLeadByte(c))
        {
            ++i;
            continue;
        }
        if (c >= 'A' && c <= 'Z')
            lower[i] = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

}  // namespace

std::string GetHostFromUrl(std::string_view url)
{
    std::size_t begin = url.find("//");
    // Without "//" the host is taken to start at the first character.
    begin = (begin == std::string_view::npos) ? 0 : begin + 2;
    std::size_t end = url.find_first_of("/?#", begin);
    std::string_view host = url.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);

    std::size_t at = host.rfind('@');
    if (at != std::string_view::npos)
        host.remove_prefix(at + 1);
    std::size_t colon = host.rfind(':');
    // Only an all-digit tail counts as a port; an empty tail ("host:") is also dropped.
    if (colon != std::string_view::npos &&
        host.find_first_not_of("0123456789", colon + 1) == std::string_view::npos)
        host = host.substr(0, colon);
    if (!host.empty() && host.back() == '.')
        host.remove_suffix(1);
    return LowerAscii(host);
}

std::string GetDomainFromUrl(std::string_view url)
{
    std::string host = GetHostFromUrl(url);
    // A dotless host or an IPv4 literal has no suffix to cut at.
    if (host.find('.') == std::string::npos || IsIpv4(host))
        return host;

    // The cut is the dot that opens the longest known suffix, else the last dot; the domain keeps
    // one more label before it.
    std::size_t longest = 0;
    for (std::string_view suffix : kSuffixes)
    {
        if (suffix.size() > longest && EndsWith(host, suffix))
            longest = suffix.size();
    }
    std::size_t cut = longest > 0 ? host.size() - longest : host.rfind('.');
    // A host that is only a suffix such as ".com" cuts at 0; returning here keeps cut - 1 from
    // wrapping.
    if (cut == 0)
        return host;
    std::size_t before = host.rfind('.', cut - 1);
    return before == std::string::npos ? host : host.substr(before + 1);
}
