/*
 * Builds the repair settings from the framework's configuration value, and falls back to the
 * built-in key when there is no framework instance or the value is empty.
 */
#include "shell/RepairSettings.h"

#include "framework/DuiSystem.h"
#include "sysrepair/RuleDbKey.h"

SysRepairSettings AppSysRepairSettings()
{
    SysRepairSettings settings;
    CString strKey = DuiSystem::HasInstance() ? DuiSystem::Instance()->GetConfigValue(L"ruleDbKey") : CString();
    if (strKey.IsEmpty())
    {
        settings.ruleDbKey = kDefaultRuleDbKey;
    }
    else
    {
        CStringA narrow(strKey);
        settings.ruleDbKey.assign(narrow.GetString(), narrow.GetLength());
    }
    return settings;
}
