#pragma once
// The frame's battery badge is shown only while the chosen keyboard has
// reported a battery level above 0: a keyboard without a battery, or one not
// read yet, shows none (the badge itself would show its 100 % or an empty
// battery).
#include "BatteryCtrl.h"

inline void ShowBatteryBadge(WEXA::MControl* control, bool frameShown)
{
    if (auto* badge = dynamic_cast<WEXA::BatteryCtrl*>(control))
        badge->SetVisible(frameShown && badge->GetBatteryLevel() != 0 ? 1 : 0);
}
