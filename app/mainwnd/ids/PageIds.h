#pragma once
// The control ids of every page, as the window names them: the one place the
// window's files reach the pages' ids headers from (the routing of control
// events, the pages' id ranges, the texts given again after a language
// change, the entry points' checks that a page's controls are the frame's).
#include "pages/ids/CustomKeysIds.h"
#include "pages/ids/DevicePageIds.h"
#include "pages/ids/EffectsIds.h"
#include "pages/ids/LcdIds.h"
#include "pages/ids/LightingIds.h"
#include "pages/ids/MacroIds.h"
#include "pages/ids/MatrixIds.h"
#include "pages/ids/MusicIds.h"
#include "pages/ids/PerformanceIds.h"
#include "pages/ids/ProfileIds.h"
#include "pages/ids/SettingsIds.h"
