// KeyboardDlg: selecting a keyboard model (its database, its layout file on
// the keyboard picture and the effect preview, the key maps, the light bars,
// the main tab's items).
#include "BatteryCtrl.h"
#include "GdiOwners.h"
#include "KeyboardCtrl.h"
#include "MControlFont.h"
#include "MTabCtrl.h"
#include "NimbrelEffect.h"
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/KeyboardLayout.h"
#include "mainwnd/ModelCaption.h"
#include "services/AppEnvironment.h"
#include "services/SafePaths.h"
#include "services/TextConvert.h"
#include "services/db/DeviceDataDB.h"
#include "mainwnd/ids/MainWindowIds.h"

using WEXA::KeyboardCtrl;
using WEXA::NimbrelEffect;

namespace {

// The model caption's largest size; a name too long for the caption's width
// at that size is drawn smaller (down to the smallest) instead of cut off.
const int kModelCaptionSize = 28;
const int kModelCaptionSmallest = 16;

}  // namespace

void FitModelCaption(WEXA::MControlFont* title, const std::wstring& name)
{
    const int width = title->GetRect().Width();
    // The family of the face controls draw in now (the language's).
    Gdiplus::FontFamily* family = title->GetFontFamily(L"Roboto-Bold");
    int size = kModelCaptionSize;
    if (family && width > 0 && !name.empty()) {
        WEXA::gdi::WindowDC screen(nullptr);
        {
            Gdiplus::Graphics graphics(screen.get());
            for (; size > kModelCaptionSmallest; --size) {
                Gdiplus::Font font(family, Gdiplus::REAL(size), Gdiplus::FontStyleBold,
                                   Gdiplus::UnitPixel);
                Gdiplus::RectF box;
                graphics.MeasureString(name.c_str(), -1, &font, Gdiplus::PointF(0, 0), &box);
                if (box.Width <= Gdiplus::REAL(width)) break;
            }
        }
    }
    title->SetFont(L"Roboto-Bold", size, Gdiplus::FontStyleBold);
}

std::string KeyboardDlg::FileOf(int deviceType) const
{
    const DeviceEntry* keyboard = m_config.Keyboard(deviceType);
    if (!keyboard || !IsPlainFileName(keyboard->name)) return std::string();
    return Utf16ToUtf8(DeviceDataDB::MakeFilePath(GetDataFolder().c_str(), keyboard->name.c_str()));
}

void KeyboardDlg::SelectDevice(int deviceType)
{
    // The database, the maps and the widgets' key records are the device
    // state: no worker task may be using them while they are replaced.
    CAutoLock hold(m_board.lock);
    // Another model than the one picked (a scan chose it, or the worker takes
    // up a pick): a change of keyboard, unless the owner picked a keyboard
    // since the worker read the model: the pick is the owner's, and that is
    // the model selected.
    if (m_scope.Picked() != deviceType && !ChangeKeyboard(deviceType))
        deviceType = m_scope.Picked();
    std::wstring name, layoutName;
    if (const DeviceEntry* keyboard = m_config.Keyboard(deviceType)) {
        name = keyboard->name;
        layoutName = keyboard->layoutName;
    }
    if (auto* title = CtlAs<WEXA::MControlFont>(ids::main::kModelCaptionLabel)) {
        FitModelCaption(title, name);
        title->SetTitle(name.c_str());
    }
    m_connection.type = deviceType;
    m_board.modelName = name;
    m_scope.Loading(deviceType);
    // What is held of the keyboard, taken in a load of another keyboard, is
    // not this one's. The load it is taken in now: the current one while it
    // is this keyboard's; none (0: asked again at the next load) when the
    // owner picked another keyboard meanwhile, whose load never holds what
    // is read of this one.
    const unsigned load = m_scope.LoadOf(deviceType);
    // What the keyboard before reported of itself is not this one's: it is
    // known once this keyboard's own read succeeds.
    if (!m_scope.SameKeyboardSince(m_board.infoLoad)) {
        m_board.infoLoad = load;
        m_board.deviceInfo = DeviceInfo();
        m_matrixAudio.Attach(nullptr);
        SetMatrixScreen(nullptr);
    }
    // Another model's battery is not this one's: the badge is hidden until
    // this keyboard's own read.
    if (!m_scope.SameKeyboardSince(m_board.batteryLoad)) {
        m_board.batteryLoad = load;
        if (auto* battery = CtlAs<WEXA::BatteryCtrl>(ids::main::kBatteryStatus))
            battery->SetBatteryInfo(0, 0);
        ::PostMessageW(GetSafeHwnd(), KBM_BATTERY_SHOWN, 0, 0);
    }

    DeviceDataDB* db = DeviceDataDB::Instance();
    // The model's own file open already (a rescan of the same keyboard) stays
    // open (closed for a moment, it would refuse what the window's thread
    // stores meanwhile) while it can be read: one another program has taken
    // meanwhile is held, as at a first open (OpenDevice looks).
    const bool open =
        IsPlainFileName(name) && db->IsOpened() && db->GetPath() == FileOf(deviceType);
    if (!open && db->IsOpened()) {
        // A recording's events so far stay in the file of its macro.
        KeepRecordingInItsFile();
        db->CloseDevice();
    }
    // The folder may have gone since start-up (the user emptied the data
    // folder): without it the database could not be created and nothing the
    // user sets would be kept.
    CreateDirectoryTree(GetDataFolder() + L"db");
    // Without a model (a type config.xml does not name) there is no file of
    // its own: none is opened, nothing is stored meanwhile.
    if (IsPlainFileName(name) && !db->OpenDevice(GetDataFolder().c_str(), name.c_str())) {
        // A file that is there but cannot be read is left as it is (nothing is
        // stored meanwhile); the user is told once per file.
        const CString path = DeviceDataDB::MakeFilePath(GetDataFolder().c_str(), name.c_str());
        WIN32_FILE_ATTRIBUTE_DATA file = {};
        const bool present = GetFileAttributesExW(path, GetFileExInfoStandard, &file) &&
                             !(file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                             (file.nFileSizeLow || file.nFileSizeHigh);
        // Held by another program is not damaged: said as such, and the
        // owner's next change looks again.
        const bool held = db->OpenFailure() == StoreFailure::Locked;
        if (present && m_board.unreadableDatabase != static_cast<const wchar_t*>(path)) {
            m_board.unreadableDatabase = static_cast<const wchar_t*>(path);
            ::PostMessageW(GetSafeHwnd(), KBM_DATABASE_UNREADABLE, held ? 1 : 0, 0);
        }
    } else if (db->IsOpened()) {
        // Opened: a later failure of this file is told again.
        m_board.unreadableDatabase.clear();
    }

    // Only a layout file of the layouts folder; without one the previous
    // model's keys stay, as after a file that cannot be read. The model's own
    // layout shown already (a rescan for another keyboard's coming or going)
    // stays as it is, with the keys picked on it.
    if (IsPlainFileName(layoutName) && !m_scope.SameKeyboardSince(m_board.layoutLoad)) {
        const KeyboardLayout layout =
            LoadKeyboardLayout(GetExeFolder() + L"layouts\\" + layoutName + L".xml");
        if (layout.loaded) {
            ApplyLayout(layout);
            m_board.layoutLoad = load;
        }
    }
    ShowModelTabs(deviceType);
}

void KeyboardDlg::ApplyLayout(const KeyboardLayout& layout)
{
    KeyboardCtrl* picture = CtlAs<KeyboardCtrl>(ids::main::kKeyboardPicture);
    NimbrelEffect* preview = CtlAs<NimbrelEffect>(ids::main::kEffectPreview);
    ++m_connection.layoutSerial;
    m_board.keyMaps.keyCodeToIndex.clear();
    m_board.keyMaps.keyCodeToLed.clear();
    m_board.keyGridRows = 0;
    m_board.keyGridColumns = 0;
    if (picture) picture->ClearItem();
    if (preview) preview->ClearItem();
    if (!layout.hasKeyboard) {
        m_board.PublishKeyDefaults();
        return;
    }

    const CRect rect(layout.rect);
    if (preview) {
        preview->SetRect(rect);
        preview->SetKeyboardImage(layout.image.c_str());
        preview->SetWidthAndHeight(layout.width, layout.height);
    }
    if (picture) {
        picture->SetRect(rect);
        picture->SetKeyboardImage(layout.image.c_str());
        // The lighting page's picture of a model with light strips: the same
        // with the strips unlit, over which the page lights them as set.
        std::wstring stripsOff;
        const size_t dot = layout.image.rfind(L'.');
        if ((m_connection.type == 101 || m_connection.type == 102) && dot != std::wstring::npos)
            stripsOff = layout.image.substr(0, dot) + L"_strips_off" + layout.image.substr(dot);
        picture->SetLightModeImage(stripsOff.c_str());
        picture->SetWidthAndHeight(layout.width, layout.height);
        picture->SetKeyboardColor(layout.background);
    }
    m_board.keyGridRows = layout.rowCount;
    m_board.keyGridColumns = layout.columnCount;
    for (const LayoutKey& key : layout.keys) {
        if (key.indexesValid) {
            m_board.keyMaps.keyCodeToIndex[key.code] = key.keyIndex;
            m_board.keyMaps.keyCodeToLed[key.code] = key.lightIndex;
            m_board.keyMaps.ledToKeyCode[key.lightIndex] = key.code;
        }
        const CRect keyRect(key.rect);
        if (picture)
            picture->AddKeyItem(key.name.c_str(), key.desc.c_str(), key.code, keyRect, L"",
                                m_keyColor);
        if (preview)
            preview->AddKeyItem(key.name.c_str(), DWORD(key.code), keyRect, key.gridColumn,
                                key.gridRow);
    }
    AddLightBarItems();
    if (picture) picture->SetLightModeColor(0, m_keyColor);
    m_board.PublishKeyDefaults();
}

void KeyboardDlg::AddLightBarItems()
{
    NimbrelEffect* preview = CtlAs<NimbrelEffect>(ids::main::kEffectPreview);
    auto add = [preview](int code, int left, int top, int column, int row) {
        if (preview)
            preview->AddKeyItem(L"", DWORD(code), CRect(left, top, left + 6, top + 6), column, row);
    };
    if (m_connection.type == 101) {
        for (int i = 0; i < 9; ++i) m_board.keyMaps.keyCodeToLed[300 + i] = 87 + i;
        // Left strip, column 0: 308 at the top down to 301, then 300.
        for (int i = 0; i < 8; ++i) add(308 - i, 1, 2 + 30 * i, 0, 8 - i);
        add(300, 1, 2 + 30 * 8, 0, 0);
        // Top strip, row 0: 24 LEDs spread evenly from the left strip (x 1) to the
        // right one (x 810), over the 23 columns between them; the first sixteen
        // take columns 1-16, the last eight 16-23.
        for (int k = 0; k < 24; ++k)
            add(310 + k, 1 + (809 * k + 11) / 23, 2, k < 16 ? k + 1 : k, 0);
        for (int i = 0; i < 24; ++i) m_board.keyMaps.keyCodeToLed[310 + i] = 96 + i;
        // Right strip, column 24: 332 at the top down to 339, then 340.
        for (int i = 0; i < 8; ++i) add(332 + i, 810, 2 + 30 * i, 24, 8 - i);
        add(340, 810, 2 + 30 * 8, 24, 0);
        for (int i = 0; i < 9; ++i) m_board.keyMaps.keyCodeToLed[332 + i] = 120 + i;
    } else if (m_connection.type == 102) {
        for (int i = 0; i < 27; ++i) {
            add(300 + i, 20 + 29 * i, 312, i, 7);
            m_board.keyMaps.keyCodeToLed[300 + i] = 80 + i;
        }
    }
}
