// Lines of the optimiser clients in the operation log. Module and format are written wide and
// converted to the ANSI code page, as the library expects.
#pragma once

#include "platform/String.h"

void OptimiserLog(const wchar_t* module, int line, const wchar_t* format);
void OptimiserLog(const wchar_t* module, int line, const wchar_t* format, const char* text);

extern const wchar_t kOptimiserModule[];  // "优化加速"
extern const wchar_t kBootModule[];       // "开机加速"
