#include "framework/controls/TabItemRecord.h"

TabItemRecord::TabItemRecord() : rect(0, 0, 0, 0),
                                 buttonRect(0, 0, 0, 0) {}

// The image goes with the last record that shares it; the page belongs to the control.
TabItemRecord::~TabItemRecord() = default;
