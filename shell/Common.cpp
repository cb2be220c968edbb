#include "shell/Common.h"

#include <climits>
#include <cwchar>
#include <new>

#include "Poco/AutoPtr.h"
#include "Poco/DOM/Document.h"
#include "Poco/DOM/DOMWriter.h"
#include "Poco/DOM/Element.h"
#include "Poco/DOM/ProcessingInstruction.h"
#include "Poco/DOM/Text.h"
#include "Poco/FileStream.h"
#include "Poco/Util/XMLConfiguration.h"
#include "Poco/XML/XMLWriter.h"
#include "framework/DuiSystem.h"
#include "interfaces/OxLog.h"
#include "shell/ResultStoreCache.h"

namespace {

const wchar_t kFileName[] = L"Config.xml";
const wchar_t kTempSuffix[] = L".tmp";
const char kReaderModule[] = "解析配置文件";
const char kSource[] = "Common";

std::string Utf8(const CString& text)
{
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), &out[0], n, nullptr, nullptr);
    return out;
}

CString FromUtf8(const std::string& text)
{
    int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    CString out;
    if (n > 0)
    {
        wchar_t* buf = out.GetBuffer(n);
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), buf, n);
        out.ReleaseBuffer(n);
    }
    return out;
}

// Decimal with leading blanks and a sign, up to the first other character; no digits gives 0, and
// a number beyond the 32-bit range gives the nearest end of it.
INT32 DecimalValue(const CString& text)
{
    long value = std::wcstol(text.GetString(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<INT32>(value);
}

void AppendLeaf(Poco::XML::Document* pDoc, Poco::XML::Element* pParent, const char* pszName, const std::string& value)
{
    Poco::AutoPtr<Poco::XML::Element> pLeaf = pDoc->createElement(pszName);
    Poco::AutoPtr<Poco::XML::Text> pText = pDoc->createTextNode(value);
    pLeaf->appendChild(pText);
    pParent->appendChild(pLeaf);
}

Poco::AutoPtr<Poco::XML::Document> BuildDocument(const CheckupResultRecord& record)
{
    Poco::AutoPtr<Poco::XML::Document> pDoc = new Poco::XML::Document;
    Poco::AutoPtr<Poco::XML::ProcessingInstruction> pPi =
        pDoc->createProcessingInstruction("xml", "version='1.0' encoding='UTF-8'");
    pDoc->appendChild(pPi);
    Poco::AutoPtr<Poco::XML::Element> pRoot = pDoc->createElement("Root");
    pDoc->appendChild(pRoot);
    Poco::AutoPtr<Poco::XML::Element> pResult = pDoc->createElement("TijianJieguo");
    pRoot->appendChild(pResult);
    AppendLeaf(pDoc, pResult, "ShouciTijian", IntToString(record.firstCheckPending));
    AppendLeaf(pDoc, pResult, "ShangciTijianShijian", IntToString(record.lastCheckTime));
    AppendLeaf(pDoc, pResult, "Fenshu", IntToString(record.score));
    AppendLeaf(pDoc, pResult, "WentiGeshu", IntToString(record.problemCount));
    AppendLeaf(pDoc, pResult, "WeiChuliWentiGetshu", IntToString(record.unhandledCount));
    Poco::AutoPtr<Poco::XML::Element> pQQ = pDoc->createElement("QQ");
    pRoot->appendChild(pQQ);
    AppendLeaf(pDoc, pQQ, "QQ1", LongToString(record.supportQQ));
    return pDoc;
}

// Writes the document into the file at path; false when the file cannot be opened or written.
bool WriteDocument(Poco::XML::Document* pDoc, const CString& strPath)
{
    try
    {
        Poco::FileOutputStream out(Utf8(strPath), std::ios::out | std::ios::trunc);
        if (!out.good())
            return false;
        Poco::XML::DOMWriter writer;
        writer.setOptions(Poco::XML::XMLWriter::PRETTY_PRINT);
        writer.writeNode(out, pDoc);
        out.close();
        return out.good();
    }
    catch (...)
    {
        return false;
    }
}

// A reader over the store, or null when it cannot be created (logged).
Poco::AutoPtr<Poco::Util::XMLConfiguration> NewReader()
{
    try
    {
        return Poco::AutoPtr<Poco::Util::XMLConfiguration>(new Poco::Util::XMLConfiguration);
    }
    catch (...)
    {
        Info(kReaderModule, "[%s(%d)] 创建XML对象失败", kSource, 125);
        return Poco::AutoPtr<Poco::Util::XMLConfiguration>();
    }
}

// One parse of the store at strPath: the record's values in file order up to the first that cannot
// be read, and the support number on its own. False only when no reader can be created (logged).
bool ParseStore(const CString& strPath, CResultStoreCache::Content& content)
{
    static const char* const kKeys[] = {
        "TijianJieguo.ShouciTijian",
        "TijianJieguo.ShangciTijianShijian",
        "TijianJieguo.Fenshu",
        "TijianJieguo.WentiGeshu",
        "TijianJieguo.WeiChuliWentiGetshu",
        "QQ.QQ1",
    };
    static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == sizeof(content.values) / sizeof(content.values[0]),
                  "a key per value");
    Poco::AutoPtr<Poco::Util::XMLConfiguration> pReader = NewReader();
    if (pReader.isNull())
        return false;
    try
    {
        Poco::FileInputStream in(Utf8(strPath), std::ios::in);
        pReader->load(in);
    }
    catch (...)
    {
        return true;
    }
    try
    {
        for (const char* pszKey : kKeys)
        {
            content.values[content.nValues] = DecimalValue(FromUtf8(pReader->getString(pszKey)));
            ++content.nValues;
        }
    }
    catch (...)
    {
        // What was read so far stays.
    }
    try
    {
        content.strQQ = FromUtf8(pReader->getString("QQ.QQ1"));
        content.bHasQQ = true;
    }
    catch (...)
    {
    }
    return true;
}

bool ReadStore(CResultStoreCache::Content& content)
{
    return CResultStoreCache::Process().Get(CheckupResultPath(), &ParseStore, content);
}

}  // namespace

CString CheckupResultPath() { return DuiSystem::GetExePath() + kFileName; }

std::string IntToString(int nValue) { return std::to_string(nValue); }

std::string LongToString(long nValue) { return std::to_string(nValue); }

int WriteCheckupResult(CheckupResultRecord record)
{
    Poco::AutoPtr<Poco::XML::Document> pDoc;
    try
    {
        pDoc = BuildDocument(record);
    }
    catch (...)
    {
        Info(kReaderModule, "[%s(%d)] 创建XML文档失败", kSource, 68);
        return 0;
    }
    // A crash or a full disk in the middle of the write must not cost the previous result and the
    // support number: the old file is replaced only by a complete new one.
    const CString strPath = CheckupResultPath();
    const CString strTemp = strPath + kTempSuffix;
    // However the write ends, the next read looks at the file again, even if its stamp came out
    // the same.
    struct ForgetKeptStore
    {
        ~ForgetKeptStore() { CResultStoreCache::Process().Forget(); }
    } forget;
    if (!WriteDocument(pDoc, strTemp))
    {
        ::DeleteFileW(strTemp);
        CStringA narrow(strTemp);
        Info(kReaderModule, "[%s(%d)] 无法写入配置文件：%s", kSource, 80, narrow.GetString());
        return 0;
    }
    if (!::MoveFileExW(strTemp, strPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    {
        DWORD dwError = ::GetLastError();
        ::DeleteFileW(strTemp);
        CStringA narrow(strPath);
        Info(kReaderModule, "[%s(%d)] 无法替换配置文件：%s，错误码%u", kSource, 89, narrow.GetString(),
             static_cast<unsigned>(dwError));
        return 0;
    }
    return 1;
}

int ReadCheckupResult(CheckupResultRecord* pRecord)
{
    if (!pRecord)
        return NewReader().isNull() ? 0 : 1;
    CResultStoreCache::Content content;
    if (!ReadStore(content))
        return 0;
    // The record's members in the file's order of the keys; the rest keep the caller's values.
    static INT32 CheckupResultRecord::*const kMembers[] = {
        &CheckupResultRecord::firstCheckPending,
        &CheckupResultRecord::lastCheckTime,
        &CheckupResultRecord::score,
        &CheckupResultRecord::problemCount,
        &CheckupResultRecord::unhandledCount,
        &CheckupResultRecord::supportQQ,
    };
    for (int i = 0; i < content.nValues; ++i)
        pRecord->*kMembers[i] = content.values[i];
    return 1;
}

CString ReadSupportQQ()
{
    CResultStoreCache::Content content;
    return ReadStore(content) && content.bHasQQ ? content.strQQ : CString();
}
