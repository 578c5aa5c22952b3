// NimbrelEffect: construction, key items, settings, audio inputs, the GIF and
// the timer step.
#include "NimbrelEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "ControlRegistry.h"
#include "GifDelays.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"
#include "PictureCheck.h"
#include "SharedPicture.h"
#include "lighting/NimbrelEffectShared.h"

namespace WEXA {

WEXA_REGISTER_CONTROL(NimbrelEffect, new NimbrelEffect(a.owner, a.id, a.rect, a.visible));

namespace {

DWORD DefaultTick()
{
    // Milliseconds since the system started, as 32 bits; the value wraps after about 49.7 days.
    return GetTickCount();
}
double DefaultMillis()
{
    // The counter's frequency is fixed while the system runs, so it is asked for once, on the
    // first call.
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    // The product is formed in double, where a large counter value times 1000 cannot overflow as
    // it could in 64-bit integers.
    return static_cast<double>(c.QuadPart) * 1000.0 / frequency;
}
unsigned DefaultSeed()
{
    static std::random_device device;
    // All callers share one random_device, and drawing from it changes its state, so calls from
    // several threads must take turns.
    static CCriticalLock lock;
    CAutoLock hold(lock);
    return device();
}
int DefaultRandom()
{
    return rand();
}

const NimbrelEffectSources kDefaults = {DefaultTick, DefaultMillis, DefaultSeed, DefaultRandom};
// The sources in use by every NimbrelEffect. The functions of the nimbrel namespace below read
// through it on each call, so a change by SetSources acts from the next call on.
NimbrelEffectSources g_sources = kDefaults;

}  // namespace

namespace nimbrel {
DWORD Tick()
{
    return g_sources.tickCount();
}
double Millis()
{
    return g_sources.milliseconds();
}
unsigned Seed()
{
    return g_sources.seed();
}
int Rand()
{
    return g_sources.random();
}
}  // namespace nimbrel

void NimbrelEffect::SetSources(const NimbrelEffectSources* sources)
{
    // Null brings all the defaults back. A table with some null entries gets the default for each
    // of those, so the wrappers above can call through the pointers without a test.
    g_sources = sources ? *sources : kDefaults;
    if (!g_sources.tickCount) g_sources.tickCount = DefaultTick;
    if (!g_sources.milliseconds) g_sources.milliseconds = DefaultMillis;
    if (!g_sources.seed) g_sources.seed = DefaultSeed;
    if (!g_sources.random) g_sources.random = DefaultRandom;
}

DWORD NimbrelEffect::Now()
{
    return nimbrel::Tick();
}

// ---- construction ----

NimbrelEffect::NimbrelEffect(MObject* owner, UINT id, CRect rect, int visible)
    : MPanel(owner, id, rect, visible),
      m_selectedLayer(-1),
      m_hoverLayer(-1),
      m_dragType(0),
      m_pointedKey(-1),
      m_rightKey(-1),
      m_offsetX(6),
      m_offsetY(6),
      m_pictureWidth(0),
      m_pictureHeight(0),
      m_musicMode(1),
      m_musicAmplitude(200),
      m_colorful(1),
      m_musicColor(0xFF9600),
      m_gifWidth(0),
      m_gifHeight(0),
      m_gifFrame(0),
      m_gifFrameCount(0),
      m_gifLastSwitch(0),
      m_gifTickPeriod(0),
      m_gifX(10),
      m_gifY(10),
      m_gifScale(1.0f),
      m_gifDisplayWidth(0),
      m_gifDisplayHeight(0),
      m_captureWindow(nullptr),
      m_bandActive(0),
      m_mode(2),
      m_keyMap{},
      m_gridRows(8),
      m_gridColumns(19),
      m_lastCapture(0),
      m_gamePhase(0),
      m_preset(2),
      m_presetPhase(0),
      m_countdown(10),
      m_flowText(L"HELLO WORLD"),
      m_flowPosition(0),
      m_heartPhase(0),
      m_clockHour(12),
      m_clockMinute(0),
      m_smoothedColor(0),
      m_history{},
      m_historyIndex(0),
      m_threshold(0.5f),
      m_triggered(false),
      m_triggerCount(0),
      m_frameSelect(1)
{
    // The map's cells are independent atomics, so a relaxed store is enough: no other data is
    // published through them.
    for (auto& cell : m_colorMap) cell.store(0, std::memory_order_relaxed);
    // Milliseconds per capture, from a rate of 10 plus 5 for each step of the choice: choice 2
    // means 20 a second, so 50.
    m_captureInterval = 1000 / (m_screen.fpsChoice * 5 + 10);
    m_format = std::make_unique<Gdiplus::StringFormat>();
    m_format->SetAlignment(Gdiplus::StringAlignmentCenter);
    m_format->SetLineAlignment(Gdiplus::StringAlignmentCenter);
    m_format->SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                             Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    m_bRunTimer = 1;
}

NimbrelEffect::~NimbrelEffect()
{
    // Items and layers are held by raw pointers that this object owns. Both calls take and release
    // their own locks before the paint lock is taken.
    ClearItem();
    ClearLightLayer();
    CAutoLock paint(m_paintLock);
    m_keyboardImage.reset();
    m_shownBitmap.reset();
    m_gif.reset();
}

void NimbrelEffect::InitControl(PaintManager* manager)
{
    MPanel::InitControl(manager);
    // Run again with the rectangle already set, so that the offsets are worked out and a repaint
    // is asked for once the manager is there.
    SetControlRect(m_rcControl);
}

void NimbrelEffect::SetControlRect(CRect rect)
{
    m_rcControl = rect;
    // Centring needs the picture's size, so without one the offsets stay as they are. A picture
    // 900 wide in a control 1000 wide gets 50 on the left; the top offset is fixed.
    if (!rect.IsRectEmpty() && m_pictureWidth != 0 && m_pictureHeight != 0) {
        m_offsetX = (rect.Width() - m_pictureWidth) / 2;
        m_offsetY = 20;
    }
    m_bUpdate = 0;
    RequestRepaint();
}

LONG NimbrelEffect::OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    return m_pParent ? m_pParent->OnBaseMessage(id, code, wparam, lparam) : 0;
}

void NimbrelEffect::RequestRepaint()
{
    // A hidden control or one without a parent asks for nothing, so the setters may call this at
    // any stage.
    if (m_bVisible && m_pParent) m_pParent->OnControlUpdate(m_rcControl, 1, this);
}

// ---- keyboard picture and key items ----

void NimbrelEffect::SetKeyboardImage(CStringW file)
{
    CString path = GetSkinsPath();
    path.Append(file);
    // Loaded before the paint lock is taken, so that reading the file does not hold up painting.
    std::shared_ptr<SharedPicture> image = SharedPicture::Load(path);
    {
        CAutoLock paint(m_paintLock);
        // After the swap, image holds the picture shown before; it is let go at the end of the
        // function, outside the lock. The serial grows under the same lock as the swap, so a
        // reader holding it sees a matching pair.
        m_keyboardImage.swap(image);
        ++m_keyboardImageSerial;
    }
}

void NimbrelEffect::SetWidthAndHeight(int width, int height)
{
    m_pictureWidth = width;
    m_pictureHeight = height;
    // These fixed offsets replace the centred ones of SetControlRect, so whichever of the two ran
    // last decides the place.
    if (!m_rcControl.IsRectEmpty()) {
        m_offsetX = 20;
        m_offsetY = 25;
    }
}

int NimbrelEffect::AddKeyItem(const wchar_t* name, DWORD keyCode, CRect rect, int column, int row)
{
    // The list owns the item until ClearItem deletes it. It is filled before the lock is taken, so
    // others see it only when complete. The returned index is its place in the list and holds
    // until the list is cleared.
    KEYITEM_INFO* item = new KEYITEM_INFO();
    item->column = column;
    item->row = row;
    item->keyCode = keyCode;
    item->name = name ? name : L"";
    item->rect = rect;
    item->selected = 0;
    item->color = 0;
    CAutoLock lock(m_keyLock);
    m_keyItems.push_back(item);
    return static_cast<int>(m_keyItems.size()) - 1;
}

void NimbrelEffect::ClearItem()
{
    CAutoLock lock(m_keyLock);
    for (KEYITEM_INFO* item : m_keyItems) delete item;
    m_keyItems.clear();
}

void NimbrelEffect::SetKeyMap(unsigned char* map, int rows, int columns)
{
    // The map must have at least 256 entries, which are copied. Null keeps the present map, while
    // the grid size is still replaced.
    if (map) std::copy(map, map + 256, m_keyMap);
    m_gridRows = rows;
    m_gridColumns = columns;
}

void NimbrelEffect::SetColorMap(int column, int row, COLORREF color)
{
    if (column < 0 || row < 0) return;
    // Eight cells per column: column 3, row 2 is cell 26, and column 31, row 7 is the last, 255.
    // Rows 0..7 give each place a cell of its own. The wide type keeps a large column from
    // overflowing before the range test.
    const long long index = static_cast<long long>(column) * 8 + row;
    if (index >= 256) return;
    // The exchange returns the old colour, so the flag is raised only by a real change. In mode 1
    // OnControlTimer leaves early while the flag is down.
    if (m_colorMap[index].exchange(color, std::memory_order_relaxed) != color)
        m_colorMapChanged = true;
    // In other modes the colour waits in the map, and SetKeysFromColorMap can bring it to the keys
    // later.
    if (m_mode != 1) return;
    CAutoLock lock(m_keyLock);
    for (KEYITEM_INFO* item : m_keyItems) {
        if (item->column == column && item->row == row) {
            item->color = color;
            break;
        }
    }
}

COLORREF NimbrelEffect::GetColorMap(int column, int row) const
{
    if (column < 0 || row < 0) return 0;
    // The same index rule as SetColorMap; both must change together. Places outside the map read
    // as 0.
    const long long index = static_cast<long long>(column) * 8 + row;
    return index < 256 ? m_colorMap[index].load(std::memory_order_relaxed) : 0;
}

void NimbrelEffect::SetAllKeys(COLORREF color)
{
    CAutoLock lock(m_keyLock);
    for (KEYITEM_INFO* item : m_keyItems) item->color = color;
}

void NimbrelEffect::SetKeysFromColorMap()
{
    CAutoLock lock(m_keyLock);
    // Every item gets a colour, 0 when its column and row lie outside the map.
    for (KEYITEM_INFO* item : m_keyItems) item->color = GetColorMap(item->column, item->row);
}

// ---- modes and settings ----

void NimbrelEffect::SetNimbrelMode(int mode)
{
    m_offsetX = 20;
    m_offsetY = 25;
    {
        // A step of the mode before, under way on the tick, ends first; the
        // steps that follow see the new mode. Otherwise a step that read the
        // old mode wrote its key colours after the new mode's whole paint, and
        // the keys painted alone showed them.
        CAutoLock step(m_stepLock);
        m_mode = mode;
    }
    // Called once the step lock is free. The answers of WantsTicks and TickPeriod both depend on
    // the mode.
    TicksMayChange();
    RequestRepaint();
}

void NimbrelEffect::SetCaptureWindow(HWND& window)
{
    m_captureWindow = window;
    RequestRepaint();
}

void NimbrelEffect::SetDisplaySize()
{
    if (!m_gif) return;
    // The aspect stretches the height alone: a 100 x 50 picture at scale 2 and aspect 1.5 is shown
    // 200 x 150.
    m_gifDisplayWidth = static_cast<int>(m_gifWidth * m_gifScale);
    m_gifDisplayHeight = static_cast<int>(m_gifHeight * m_gifScale * m_gifAspect);
}

void NimbrelEffect::FitGIFToKeys()
{
    // Without a usable picture there is nothing to wait for, so the pending fit is dropped.
    if (!m_gif || m_gifWidth < 1 || m_gifHeight < 1) {
        m_gifFitPending = false;
        return;
    }
    CRect box;
    {
        CAutoLock lock(m_keyLock);
        for (const KEYITEM_INFO* item : m_keyItems) {
            // Items with key code 255 or an empty rectangle do not count towards the keys' area.
            if (item->keyCode == 255 || item->rect.IsRectEmpty()) continue;
            if (box.IsRectEmpty())
                box = item->rect;
            else
                box.UnionRect(&box, &item->rect);
        }
    }
    if (box.IsRectEmpty()) return;  // no keys yet: fitted once they are there
    m_gifFitPending = false;
    // A picture as large as the keys' area keeps its size and place.
    if (m_gifWidth >= box.Width() && m_gifHeight >= box.Height()) return;
    // A smaller one is stretched over the keys' area, so that every key
    // shows the part of the picture at its place on the keyboard.
    box.OffsetRect(m_offsetX, m_offsetY);
    // Keys over 900 x 300 and a picture of 300 x 200 give 3 across and 1.5 down, so scale 3 and
    // aspect 0.5, which SetDisplaySize turns back into 900 x 300.
    const float across = static_cast<float>(box.Width()) / m_gifWidth;
    const float down = static_cast<float>(box.Height()) / m_gifHeight;
    m_gifScale = across;
    m_gifAspect = down / across;
    m_gifFitScale = across;
    SetDisplaySize();
    m_gifX = box.left;
    m_gifY = box.top;
}

void NimbrelEffect::SetGIFImage(CStringW path)
{
    LoadGIF(path);
    // Follows LoadGIF, which has released the paint lock by then; TickPeriod takes that lock to
    // read the new frame count and period.
    TicksMayChange();
}

void NimbrelEffect::LoadGIF(const CStringW& path)
{
    // Decoded before the paint lock too, so that the picture in use can go on painting meanwhile.
    std::unique_ptr<Gdiplus::Image> loaded(MRender::LoadImageFromFile(path));
    // Read before the lock, which the frames' ticks take.
    const std::vector<UINT> own = ReadGifFileFrameDelays(path, PictureLimits().maxFrames);
    CAutoLock paint(m_paintLock);
    // All state of the old picture is cleared before the new one is looked at. A failed load
    // therefore leaves no GIF and a frame count of 0, not the old picture, and the serial grows
    // all the same.
    m_gifLastSwitch = 0;
    m_gifFrame = 0;
    m_gifFrameCount = 0;
    m_gifDelays.clear();
    m_gifTickPeriod = 0;
    m_offsetX = 20;
    m_offsetY = 25;
    m_gif.reset();
    m_gifSamples.clear();
    ++m_gifSerial;
    if (!loaded || loaded->GetLastStatus() != Gdiplus::Ok) return;
    m_gif = std::move(loaded);
    Gdiplus::Image* image = m_gif.get();
    // A scale of 0 makes the display size below 0 x 0 until a scale is set; the fit itself is left
    // pending.
    m_gifScale = 0.0f;
    m_gifAspect = 1.0f;
    m_gifFitScale = 0.0f;
    m_gifFitPending = true;
    m_gifWidth = static_cast<int>(image->GetWidth());
    m_gifHeight = static_cast<int>(image->GetHeight());
    SetDisplaySize();
    const UINT dimensions = image->GetFrameDimensionsCount();
    if (dimensions == 0) {
        m_gif.reset();
        return;
    }
    std::vector<GUID> ids(dimensions);
    image->GetFrameDimensionsList(ids.data(), dimensions);
    const int count = static_cast<int>(image->GetFrameCount(&ids[0]));
    m_gifFrameCount = count;
    // Each frame for its own delay, by the library's one rule (GifDelays.h).
    if (count > 1) {
        m_gifDelays = GifFrameDelaysMs(image, static_cast<UINT>(count), own);
        // Worked out for animations alone. A single frame leaves the delays empty and the period
        // at 0, so TickPeriod then has no wish.
        m_gifTickPeriod = PaintManager::CombineTickPeriods(m_gifDelays, 1);
    }
}

void NimbrelEffect::SetGIFDisplayParams(int x, int y, float scale)
{
    // A place chosen by the caller cancels a fit still pending, which would otherwise overwrite it
    // later. The aspect from an earlier fit stays in force.
    m_gifFitPending = false;
    m_gifX = x;
    m_gifY = y;
    m_gifScale = scale;
    {
        CAutoLock paint(m_paintLock);
        SetDisplaySize();
    }
    RequestRepaint();
}

void NimbrelEffect::SetGIFPosition(int x, int y)
{
    m_gifFitPending = false;
    m_gifX = x;
    m_gifY = y;
    RequestRepaint();
}

void NimbrelEffect::SetGIFScale(float scale)
{
    m_gifFitPending = false;
    m_gifScale = scale;
    {
        CAutoLock paint(m_paintLock);
        SetDisplaySize();
    }
    RequestRepaint();
}

void NimbrelEffect::SetPresetMode(int preset)
{
    {
        // Waits for a step under way, so that it cannot write an advanced phase over the values
        // reset here. The setters below take the step lock for the same reason.
        CAutoLock step(m_stepLock);
        m_preset = preset;
        m_presetPhase = 0;
        m_flowPosition = 0;
        m_heartPhase = 0;
    }
    RequestRepaint();
}

void NimbrelEffect::SetCountdownValue(int value)
{
    {
        CAutoLock step(m_stepLock);
        m_countdown = value;
    }
    RequestRepaint();
}

void NimbrelEffect::SetFlowText(const wchar_t* text)
{
    {
        CAutoLock step(m_stepLock);
        // Null becomes an empty text. Text and position change together, so no step sees the new
        // text at the old position.
        m_flowText = text ? text : L"";
        m_flowPosition = 0;
    }
    RequestRepaint();
}

void NimbrelEffect::SetClockTime(int hour, int minute)
{
    {
        CAutoLock step(m_stepLock);
        m_clockHour = hour;
        m_clockMinute = minute;
    }
    RequestRepaint();
}

void NimbrelEffect::SetMusicMode(int mode)
{
    m_musicMode = mode;
    RequestRepaint();
}

void NimbrelEffect::SetMusicAmplitude(int amplitude)
{
    // Stored as given, without a limit; the next SetExternalAudioData replaces it with its own
    // percent, held to 0..100.
    m_musicAmplitude = amplitude;
}

void NimbrelEffect::SetMusicScale(float scale)
{
    CAutoLock lock(m_audioLock);
    m_audio.scale = scale;
}

LIGHTLAYER_INFO* NimbrelEffect::SelectedLayer()
{
    CAutoLock lock(m_layerLock);
    const int selected = m_selectedLayer;
    // The selection is an index, so it is tested against the present list; -1 means none. The
    // returned pointer belongs to the list and must not be used after its layer is deleted, as the
    // lock ends with this call.
    if (selected < 0 || selected >= static_cast<int>(m_layers.size())) return nullptr;
    return m_layers[selected];
}

void NimbrelEffect::SetMusicColorful(bool on)
{
    // Kept as the control's own setting and also written into the selected layer, if there is one.
    // Without a layer to change, no repaint is asked for.
    m_colorful = on ? 1 : 0;
    bool changed = false;
    {
        CAutoLock lock(m_layerLock);
        const int selected = m_selectedLayer;
        if (selected >= 0 && selected < static_cast<int>(m_layers.size())) {
            m_layers[selected]->colorful = on ? 1 : 0;
            changed = true;
        }
    }
    if (changed) RequestRepaint();
}

void NimbrelEffect::SetMusicColor(COLORREF color)
{
    m_musicColor = color;
    bool changed = false;
    {
        CAutoLock lock(m_layerLock);
        const int selected = m_selectedLayer;
        if (selected >= 0 && selected < static_cast<int>(m_layers.size())) {
            m_layers[selected]->color = color;
            changed = true;
        }
    }
    if (changed) RequestRepaint();
}

void NimbrelEffect::SetVolumeThreshold(float threshold)
{
    // Held to 0..1, the range to which SetExternalAudioData brings the volume it compares.
    m_threshold = std::min(1.0f, std::max(0.0f, threshold));
}

int NimbrelEffect::AddLightLayer(int type, CRect rect)
{
    CAutoLock lock(m_layerLock);
    // One layer per type: a second one is refused with -1. Otherwise the result is the layer's
    // place in the list, which moves down when an earlier layer is deleted.
    for (LIGHTLAYER_INFO* layer : m_layers)
        if (layer->type == type) return -1;
    LIGHTLAYER_INFO* layer = new LIGHTLAYER_INFO();
    layer->type = type;
    layer->scale = 1.0f;
    layer->colorful = 1;
    layer->color = 0xE57749;
    // An empty rectangle stands for the whole control, measured from its own corner and not from
    // the window's.
    layer->rect =
        rect.IsRectEmpty() ? CRect(0, 0, m_rcControl.Width(), m_rcControl.Height()) : rect;
    m_layers.push_back(layer);
    return static_cast<int>(m_layers.size()) - 1;
}

void NimbrelEffect::DeleteLightLayer(int type)
{
    bool removed = false;
    {
        CAutoLock lock(m_layerLock);
        for (size_t i = 0; i < m_layers.size(); ++i) {
            // Since AddLightLayer keeps types unique, the first match is the only one. An unknown
            // type changes nothing and asks for no repaint.
            if (m_layers[i]->type == type) {
                delete m_layers[i];
                m_layers.erase(m_layers.begin() + static_cast<long>(i));
                removed = true;
                break;
            }
        }
    }
    if (removed) RequestRepaint();
}

void NimbrelEffect::ClearLightLayer()
{
    CAutoLock lock(m_layerLock);
    for (LIGHTLAYER_INFO* layer : m_layers) delete layer;
    m_layers.clear();
}

std::vector<LIGHTLAYER_INFO> NimbrelEffect::GetLightLayers()
{
    CAutoLock lock(m_layerLock);
    // Copies, not the list's pointers, so the caller can read them after the lock is gone and
    // after layers are deleted.
    std::vector<LIGHTLAYER_INFO> copy;
    for (LIGHTLAYER_INFO* layer : m_layers) copy.push_back(*layer);
    return copy;
}

// ---- audio inputs ----

void NimbrelEffect::SetExternalAudioData(float volume, float peak, float average, int percent,
                                         float rms)
{
    // Limited once, so that the stored volume, the history and the trigger below all work on the
    // same value.
    const float v = nimbrel::Clamp01(volume);
    {
        CAutoLock lock(m_audioLock);
        m_audio.volume = v;
        m_audio.peak = nimbrel::Clamp01(peak);
        m_audio.average = nimbrel::Clamp01(average);
        m_audio.rms = std::max(0.0f, rms);
        m_history[m_historyIndex] = v;
        // A ring of the last 64 volumes: the index is the next place to write, which holds the
        // oldest value once the ring is full.
        m_historyIndex = (m_historyIndex + 1) % 64;
    }
    m_musicAmplitude = std::min(100, std::max(0, percent));
    // Counts rises above the threshold, not loud calls: at 0.5, the volumes 0.6, 0.7, 0.4, 0.6
    // count two. A volume equal to the threshold ends the trigger.
    if (v > m_threshold) {
        if (!m_triggered) {
            m_triggered = true;
            ++m_triggerCount;
        }
    } else {
        m_triggered = false;
    }
}

void NimbrelEffect::SetFFTSpectrum(const float* spectrum32, const float* spectrum64)
{
    CAutoLock lock(m_audioLock);
    if (spectrum32) {
        float sum = 0;
        for (int i = 0; i < 32; ++i) {
            m_audio.spectrum32[i] = spectrum32[i];
            sum += spectrum32[i];
        }
        // A spectrum that adds up to next to nothing counts as none, though its values are stored.
        // Null also clears the flag but leaves the old values in place.
        m_audio.hasSpectrum = sum > 0.0001f;
    } else {
        m_audio.hasSpectrum = false;
    }
    if (spectrum64) std::copy(spectrum64, spectrum64 + 64, m_audio.spectrum64);
}

void NimbrelEffect::SetBeatData(bool beat, float strength, float tempo, float bass, float mid,
                                float high)
{
    CAutoLock lock(m_audioLock);
    m_audio.beat = beat;
    m_audio.strength = nimbrel::Clamp01(strength);
    m_audio.tempo = std::min(400.0f, std::max(0.0f, tempo));
    m_audio.bass = nimbrel::Clamp01(bass);
    m_audio.mid = nimbrel::Clamp01(mid);
    m_audio.high = nimbrel::Clamp01(high);
    // Without a beat the boost fades by 15 percent a call: from 1 to 0.85, then 0.7225. The fade
    // follows the rate of the calls, not the clock.
    m_audio.boost = beat ? strength : m_audio.boost * 0.85f;
}

void NimbrelEffect::SetExternalVolumeData(float volume)
{
    CAutoLock lock(m_audioLock);
    // Changes the volume alone: unlike SetExternalAudioData it adds nothing to the history and
    // does not move the trigger.
    m_audio.volume = nimbrel::Clamp01(volume);
}

void NimbrelEffect::SetCurrentVolume(float volume)
{
    SetExternalVolumeData(volume);
}

void NimbrelEffect::Initialize()
{
    {
        CAutoLock lock(m_audioLock);
        // Clears the levels, the history and the trigger; the spectra, the beat values and the
        // scale stay. The threshold becomes 0.1 here, not the 0.5 of the constructor.
        m_audio.volume = m_audio.rms = m_audio.peak = m_audio.average = 0;
        std::fill(std::begin(m_history), std::end(m_history), 0.0f);
        m_historyIndex = 0;
    }
    m_musicAmplitude = 0;
    m_triggerCount = 0;
    m_triggered = false;
    m_threshold = 0.1f;
}

NimbrelAudio NimbrelEffect::GetAudio() const
{
    CAutoLock lock(m_audioLock);
    // A copy taken under the lock, so its fields belong together even while new audio data
    // arrives.
    return m_audio;
}

float NimbrelEffect::GetFFTSpectrum64(int index) const
{
    if (index < 0 || index > 63) return 0.0f;
    CAutoLock lock(m_audioLock);
    return m_audio.spectrum64[index];
}

// ---- timer step ----

void NimbrelEffect::AdvanceGIF()
{
    CAutoLock paint(m_paintLock);
    const int count = m_gifFrameCount;
    if (count < 2) {
        m_gifFrame = 0;
        return;
    }
    const double now = nimbrel::Millis();
    // A last switch of 0 marks a picture not yet started, so the first tick starts its clock and
    // the first frame gets its full delay.
    if (m_gifLastSwitch <= 0) m_gifLastSwitch = now;
    double elapsed = now - m_gifLastSwitch;
    // Ticking at the period the frames' delays share (TickPeriod), a tick a
    // little early counts as on time: put off, the frame would wait a whole
    // period more, and the next tick would skip one. The remainder keeps the
    // frames' own times. At any other period the rule is the plain one.
    const UINT period = m_pManager ? m_pManager->GetRunningTickPeriod() : 0;
    const double early = period > 0 && period == m_gifTickPeriod ? period / 2.0 : 0.0;
    auto delayOf = [this](int frame) -> double {
        return frame >= 0 && frame < static_cast<int>(m_gifDelays.size()) ? m_gifDelays[frame]
                                                                          : kGifDefaultDelayMs;
    };
    int frame = m_gifFrame;
    if (frame < 0 || frame >= count) frame = 0;
    if (elapsed + early < delayOf(frame)) return;
    // However late the tick, whole rounds of the animation are passed over at
    // once; then each frame takes its own delay from the time it was due.
    double round = 0.0;
    // With three frames of 100 and 750 elapsed, two rounds of 300 are dropped and 150 is left. The
    // loop below moves one frame on and keeps 50, so the next frame is due 50 from now.
    for (int i = 0; i < count; ++i) round += delayOf(i);
    if (elapsed + early >= round) {
        const double rounds = std::floor((elapsed + early) / round);
        elapsed -= rounds * round;
    }
    while (elapsed + early >= delayOf(frame)) {
        elapsed -= delayOf(frame);
        frame = (frame + 1) % count;
    }
    m_gifFrame = frame;
    // The remainder may be negative: at a period of 100, a tick after 95 switches a frame of 100
    // and leaves -5, so the next delay counts from 5 ahead and early ticks do not add up.
    m_gifLastSwitch = now - elapsed;
}

bool NimbrelEffect::WantsTicks() const
{
    // In mode 1 the colours are pushed in through SetColorMap, so no tick is needed to move them
    // on.
    return m_mode.load() != 1;
}

UINT NimbrelEffect::TickPeriod() const
{
    // 0 states no wish for a period of its own: in other modes, without a picture, and for one
    // with a single frame.
    if (m_mode.load() != 5) return 0;
    CAutoLock paint(m_paintLock);
    if (!m_gif || m_gifFrameCount.load() < 2) return 0;
    // Every frame's delay falls on a tick.
    return m_gifTickPeriod;
}

UINT NimbrelEffect::GetGIFDelay(int frame) const
{
    CAutoLock paint(m_paintLock);
    if (frame < 0 || frame >= static_cast<int>(m_gifDelays.size())) return 0;
    return m_gifDelays[frame];
}

int NimbrelEffect::OnControlTimer()
{
    // The step runs before the window is looked at, so the effects and the GIF move on even while
    // the window is hidden or minimised.
    switch (m_mode) {
        case 3: UpdateScreenEffect(); break;
        case 4: UpdateWindowEffect(); break;
        case 5: AdvanceGIF(); break;
        case 6: UpdateGameEffect(); break;
        case 7: UpdateCustomEffect(); break;
        default: break;
    }
    HWND wnd = m_pManager ? m_pManager->GetPaintWnd() : nullptr;
    if (!wnd || !IsWindowVisible(wnd) || IsIconic(wnd)) {
        DrawHideControl();
        return 0;
    }
    // The colour map's writer asks for a repaint of its own each time: a
    // second request a tick, unsynchronised with it, had the window paint
    // about half as often again for nothing new.
    if (m_mode == 1 && !m_colorMapChanged.load()) return 1;
    // A picture's frame is drawn and sampled whole once; when it shows again,
    // only the keys whose colour differs from the frame shown are painted.
    bool pictureChosen = false, keysAlone = false;
    if (m_mode == 5) {
        // The paint lock covers the decision alone; the repaint is asked for below, after it is
        // released.
        CAutoLock paint(m_paintLock);
        pictureChosen = m_gif != nullptr;
        // The frame already drawn is still due and no fit is waiting, so there is nothing new to
        // show.
        if (pictureChosen && m_gifFrame.load() == m_drawnGifFrame.load() && !m_gifFitPending.load())
            return 1;
        if (pictureChosen) keysAlone = ShowKeptGifFrame();
    }
    if (pictureChosen) {
        if (keysAlone)
            RepaintChangedKeys();
        else
            RequestRepaint();
        return 1;
    }
    // Mode 2 has the whole control painted on each tick instead of the changed keys.
    if (m_mode == 2) {
        RequestRepaint();
        return 1;
    }
    // Only the keys whose light changed.
    RepaintChangedKeys();
    return 1;
}

// ---- small helpers ----

CRect NimbrelEffect::GetRealRect(CRect rect) const
{
    rect.OffsetRect(m_offsetX, m_offsetY);
    return rect;
}

CRect NimbrelEffect::ScaledLayerRect(const CRect& rect, float scale)
{
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    const int sw = static_cast<int>(static_cast<float>(w) * scale);
    const int sh = static_cast<int>(static_cast<float>(h) * scale);
    // Scaled about the centre: a width of 100 from 10 at half size runs from 35 to 85.
    const int left = rect.left + w / 2 - sw / 2;
    const int top = rect.top + h / 2 - sh / 2;
    return CRect(left, top, left + sw, top + sh);
}

// Centres a picture in the box. One that fits keeps its size and is never enlarged; a larger one
// is reduced with its proportions kept, apart from integer rounding.
CRect NimbrelEffect::GetImageRect(int w, int h, CRect box)
{
    const int W = box.Width(), H = box.Height();
    int width = w, height = h;
    if (w <= W && h <= H) {
    } else if (w > W && h <= H) {
        width = W;
        // A 400 x 200 picture in a 200 x 200 box becomes 200 x 100, with 50 free above and below.
        // The divisor is tested first here and in the branches below.
        height = w ? h * W / w : 0;
    } else if (w <= W && h > H) {
        width = h ? w * H / h : 0;
        height = H;
    } else if (h != 0 && static_cast<double>(w) / static_cast<double>(h) > 1.0) {
        width = W;
        height = h * W / w;
    } else {
        width = h ? w * H / h : 0;
        height = H;
    }
    const int left = box.left + (W - width) / 2, top = box.top + (H - height) / 2;
    return CRect(left, top, left + width, top + height);
}

HBITMAP NimbrelEffect::CreateARGB32Bitmap(HDC dc, int width, int height, unsigned char** bits)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A positive height makes the rows run from the bottom up, so the first row in memory is the
    // lowest of the picture.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    // The pixels belong to the bitmap and are gone once it is deleted, which is up to the caller.
    // On failure both the result and the pointer are null.
    if (bits) *bits = bitmap ? static_cast<unsigned char*>(pixels) : nullptr;
    return bitmap;
}

int NimbrelEffect::GetEncoderClsid(const wchar_t* mimeType, GUID* clsid)
{
    UINT count = 0, size = 0;
    if (!mimeType || Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0)
        return -1;
    // Sized by the bytes GDI+ asks for, not by the count: the strings that the entries point to
    // lie in the same block.
    std::vector<unsigned char> buffer(size);
    Gdiplus::ImageCodecInfo* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return -1;
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(codecs[i].MimeType, mimeType) == 0) {
            // Copied out, as the block ends with this function. Without a match the caller's value
            // stays untouched and the result is -1.
            if (clsid) *clsid = codecs[i].Clsid;
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace WEXA
