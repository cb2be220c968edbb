// Callback bases that answer every report but the item with nothing.
#pragma once

#include "interfaces/MVOptimize.h"

class IEnumRunCallBackNull : public IEnumRunCallBack
{
public:
    virtual void OnEnumStart(int) override {}
    virtual void OnScanEnd() override {}
    virtual void OnRestoreEnd() override {}
    virtual void OnEnumProgress(int, int, int) override {}
};

class ISysOptimizeCallBackNull : public ISysOptimizeCallBack
{
public:
    virtual void OnScanStart() override {}
    virtual void OnScanEnd() override {}
};
