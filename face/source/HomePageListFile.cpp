/*
 * Turns the home-page list file into entries: Read opens it by its wide path, refuses it above
 * kMaxFileBytes, reads it in one call and passes the bytes to Parse. Parse refuses empty input and
 * any entity declaration by a raw byte scan, then has Poco build a DOM and walks every node in
 * document order, keeping qualifying text nodes as UTF-16 strings. Each failure gives an empty
 * list and a message in strError.
 */
#include "face/source/HomePageListFile.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "Poco/AutoPtr.h"
#include "Poco/DOM/DOMParser.h"
#include "Poco/DOM/Document.h"
#include "Poco/DOM/NodeFilter.h"
#include "Poco/DOM/NodeIterator.h"
#include "Poco/Exception.h"
#include "Poco/SAX/XMLReader.h"
#include "platform/HandleOwners.h"

namespace {

// Asks for the length in UTF-16 units first, then converts into a buffer of exactly that size; a
// failed length query gives an empty string.
CString Utf8ToWide(const std::string& text)
{
    if (text.empty())
        return CString();
    int nChars = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (nChars <= 0)
        return CString();
    CString strWide;
    wchar_t* pBuffer = strWide.GetBuffer(nChars);
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), pBuffer, nChars);
    strWide.ReleaseBuffer(nChars);
    return strWide;
}

bool DeclaresEntities(const char* pBytes, size_t nBytes)
{
    static const char kDeclaration[] = "<!ENTITY";
    const size_t nLength = sizeof(kDeclaration) - 1;
    // Matches the exact bytes anywhere, even inside a comment, so such a file is refused too; the
    // bound keeps memcmp inside the buffer.
    for (size_t i = 0; i + nLength <= nBytes; ++i)
    {
        if (pBytes[i] == '<' && std::memcmp(pBytes + i, kDeclaration, nLength) == 0)
            return true;
    }
    return false;
}

}  // namespace

std::vector<CString> CHomePageListFile::Read(const CString& strPath, CString& strError)
{
    strError.Empty();
    CKernelHandle file(::CreateFileW(strPath.GetString(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
    {
        strError.Format(L"cannot open, error %u", ::GetLastError());
        return {};
    }
    LARGE_INTEGER size = {};
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart > kMaxFileBytes)
    {
        strError = L"too large or unreadable";
        return {};
    }
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD nRead = 0;
    if (!bytes.empty() && (!::ReadFile(file.Get(), &bytes[0], static_cast<DWORD>(bytes.size()), &nRead, nullptr) ||
                           nRead != bytes.size()))
    {
        strError.Format(L"read failed, error %u", ::GetLastError());
        return {};
    }
    return Parse(bytes.data(), bytes.size(), strError);
}

std::vector<CString> CHomePageListFile::Parse(const char* pBytes, size_t nBytes, CString& strError)
{
    strError.Empty();
    std::vector<CString> entries;
    if (nBytes == 0)
    {
        strError = L"empty file";
        return entries;
    }
    if (DeclaresEntities(pBytes, nBytes))
    {
        strError = L"entity declarations are not accepted";
        return entries;
    }
    try
    {
        Poco::XML::DOMParser parser;
        // Whitespace stays in the tree, so the line breaks between elements arrive as their own
        // text nodes and are dropped below.
        parser.setFeature(Poco::XML::DOMParser::FEATURE_FILTER_WHITESPACE, false);
        parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_GENERAL_ENTITIES, false);
        parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_PARAMETER_ENTITIES, false);
        Poco::AutoPtr<Poco::XML::Document> pDoc = parser.parseMemory(pBytes, nBytes);
        Poco::XML::NodeIterator it(pDoc, Poco::XML::NodeFilter::SHOW_ALL);
        for (Poco::XML::Node* pNode = it.nextNode(); pNode; pNode = it.nextNode())
        {
            // CDATA sections carry another node name and are not taken.
            if (pNode->nodeName() != "#text")
                continue;
            const std::string& value = pNode->nodeValue();
            // A text starting with a line break is skipped whole, so "<a>\nx</a>" yields no entry.
            if (value.empty() || value[0] == '\r' || value[0] == '\n')
                continue;
            entries.push_back(Utf8ToWide(value));
        }
    }
    catch (const Poco::Exception& e)
    {
        // A parse error partway through drops the entries already gathered.
        entries.clear();
        strError = Utf8ToWide(e.displayText());
    }
    catch (const std::exception& e)
    {
        entries.clear();
        strError = Utf8ToWide(e.what());
    }
    return entries;
}
