/*
 * Both overloads convert module and format to narrow text and pass them to Info with one fixed
 * source name and the caller's line; a null text is passed as empty.
 */
#include "youhuajiashu/OptimiserLog.h"

#include "interfaces/OxLog.h"

const wchar_t kOptimiserModule[] = L"优化加速";
const wchar_t kBootModule[] = L"开机加速";

namespace {
const char kSource[] = "youhuajiashu\\Zazovavaopt";
}

void OptimiserLog(const wchar_t* module, int line, const wchar_t* format)
{
    CStringA m(module), f(format);
    Info(m, f, kSource, line);
}

void OptimiserLog(const wchar_t* module, int line, const wchar_t* format, const char* text)
{
    CStringA m(module), f(format);
    Info(m, f, kSource, line, text ? text : "");
}
