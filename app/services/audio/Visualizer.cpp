// Visualizer: the render thread, the colour schemes, the spectrum bars and
// level meter, and the canvas swap.
#include "services/audio/Visualizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

const wchar_t kExternalSource[] = L"External Audio Source (KeyboardAudio)";
// The value is 180 / 3.14159, slightly more than the exact ratio, so an angle of pi becomes about
// 180.00015 degrees.
const double kDegreesPerRadian = 57.295827908797776;

// A COLORREF keeps red in the low byte and blue in the third, so 0x0000FF is red and 0xFF0000 is
// blue.
const COLORREF kGreen = 0x00FF00, kYellow = 0x00FFFF, kRed = 0x0000FF, kCyan = 0xFFFF00,
               kBlue = 0xFF0000, kMagenta = 0xFF00FF, kWhite = 0xFFFFFF;

// Each channel is cut to its low 8 bits, not clamped: 256 would come out as 0, so callers must
// keep values within 0..255.
inline COLORREF Pack(int r, int g, int b)
{
    return COLORREF((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// Scales each channel of a colour by c / 256.
inline COLORREF Scale(COLORREF colour, int c)
{
    int r = int(colour & 0xFF), g = int((colour >> 8) & 0xFF), b = int((colour >> 16) & 0xFF);
    return Pack(r * c / 256, g * c / 256, b * c / 256);
}

// Geometry of the angle and ring schemes: fixed by the canvas, computed once.
struct SchemeTables
{
    static const int kPixels = Visualizer::kPixels;
    unsigned short angle32[kPixels];    // int(angle + 180) % 360 about (128, 32)
    unsigned short angle64[kPixels];    // the same about (128, 64)
    float ringAngle[kPixels];           // degrees 0..360 about (128, 32)
    unsigned short ringIndex[kPixels];  // the pixel's distance from (128, 32)
    std::vector<float> ringRadius;      // r of each distance, 0..1
};

const SchemeTables& Tables()
{
    // Built by the first caller under C++'s one-time initialisation of local statics. The object
    // is not deleted, so the returned reference holds for the rest of the process.
    static const SchemeTables* tables = [] {
        SchemeTables* t = new SchemeTables();
        // 17408 is 128 * 128 + 32 * 32, the squared distance from (128, 32) to the corner (0, 0),
        // which therefore gets radius 1.
        const float maxRadius = std::sqrt(17408.0f);
        // Maps a squared pixel distance to its slot in ringRadius, with -1 for one not met yet.
        // Working on whole numbers lets equal distances match exactly: (127, 32) and (129, 32)
        // both have square 1 and share a slot.
        std::vector<int> indexOfSquare(128 * 128 + 64 * 64 + 1, -1);
        for (int y = 0; y < Visualizer::kHeight; ++y) {
            for (int x = 0; x < Visualizer::kWidth; ++x) {
                const int i = y * Visualizer::kWidth + x;
                for (int cy : {32, 64}) {
                    // Straight left of the centre, deg + 180 is just over 360, and the remainder
                    // turns that into 0. Without it the index would run past the 360 colours of
                    // FillAngles.
                    double deg = std::atan2(double(y - cy), double(x - 128)) * kDegreesPerRadian;
                    (cy == 32 ? t->angle32 : t->angle64)[i] =
                        static_cast<unsigned short>(int(deg + 180.0) % 360);
                }
                const float dx = float(x - 128), dy = float(y - 32);
                const int square = (x - 128) * (x - 128) + (y - 32) * (y - 32);
                if (indexOfSquare[square] < 0) {
                    indexOfSquare[square] = int(t->ringRadius.size());
                    t->ringRadius.push_back(std::sqrt(dx * dx + dy * dy) / maxRadius);
                }
                t->ringIndex[i] = static_cast<unsigned short>(indexOfSquare[square]);
                float angle = float(std::atan2(double(dy), double(dx)) * kDegreesPerRadian);
                // atan2 gives -180..180, so the upper half of the circle is moved up: -90 becomes
                // 270.
                if (angle < 0.0f) angle += 360.0f;
                t->ringAngle[i] = angle;
            }
        }
        return t;
    }();
    return *tables;
}

// fmod(x, 360) for the hues of the ring scheme. For 0 <= x < 2^24 each
// subtraction of 360 is exact, so the result equals fmod's.
inline float WrapHue(float x)
{
    // At most three subtractions are needed here, as in 1439, 1079, 719, 359. With display levels
    // up to 1 the ring scheme stays below 1260 and so takes this path.
    if (x >= 0.0f && x < 1440.0f) {
        while (x >= 360.0f) x -= 360.0f;
        return x;
    }
    float hue = std::fmod(x, 360.0f);
    // fmod keeps the sign of x, so -30 becomes 330. A tiny negative remainder can round up to
    // exactly 360, which FillAudioRings checks for.
    if (hue < 0.0f) hue += 360.0f;
    return hue;
}

// Forward complex FFT of nn points held as interleaved (re, im) floats, in place;
// twiddle factors by trigonometric recurrence.
void ComplexFft(float* data, int nn)
{
    // nn must be a power of two. This loop puts the points in bit-reversed order, with i and j
    // counted in floats, two per point. For nn = 8, point 1 changes places with point 4. Swapping
    // only when j > i keeps a pair from being swapped back.
    const int n = nn * 2;
    for (int i = 0, j = 0; i < n; i += 2) {
        if (j > i) {
            std::swap(data[j], data[i]);
            std::swap(data[j + 1], data[i + 1]);
        }
        // Adds one to j from its top bit downwards, carrying towards the lower bits, which steps j
        // through the bit-reversed order.
        int m = nn;
        while (m >= 2 && j >= m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    // Each pass joins pairs of transforms of mmax / 2 points into transforms of mmax points. With
    // nn = 128, mmax runs from 2 to 128, seven passes.
    for (int mmax = 2; n > mmax;) {
        int istep = mmax * 2;
        double theta = 2.0 * M_PI / mmax;
        double wtemp = std::sin(0.5 * theta);
        // wpr is cos(theta) - 1, written with the half angle because subtracting 1 from a cosine
        // close to 1 would lose digits at small theta.
        double wpr = -2.0 * wtemp * wtemp, wpi = std::sin(theta);
        double wr = 1.0, wi = 0.0;
        for (int m = 0; m < mmax; m += 2) {
            for (int i = m; i < n; i += istep) {
                int j = i + mmax;
                float tempr = float(wr * data[j] - wi * data[j + 1]);
                float tempi = float(wr * data[j + 1] + wi * data[j]);
                data[j] = data[i] - tempr;
                data[j + 1] = data[i + 1] - tempi;
                data[i] += tempr;
                data[i + 1] += tempi;
            }
            // The old wr is needed for wi after wr has been overwritten.
            wtemp = wr;
            wr = wr * wpr - wi * wpi + wr;
            wi = wi * wpr + wtemp * wpi + wi;
        }
        mmax = istep;
    }
}

// Spectrum of n real samples in place: n/2 (re, im) pairs, the zero-frequency and
// Nyquist real parts in the first pair.
void RealFft(float* data, int n)
{
    // The n reals are treated as n / 2 complex points, even samples as real parts and odd ones as
    // imaginary parts. The loop below separates the two interleaved spectra and joins them into
    // one.
    ComplexFft(data, n / 2);
    double theta = M_PI / double(n / 2);
    double wtemp = std::sin(0.5 * theta);
    double wpr = -2.0 * wtemp * wtemp, wpi = std::sin(theta);
    double wr = 1.0 + wpr, wi = wpi;
    const float c1 = 0.5f, c2 = -0.5f;
    // Bin i is worked out together with its mirror n / 2 - i, since each needs the old values of
    // both. For n = 256, bin 1 at data[2] pairs with bin 127 at data[254]. Bin n / 4 is its own
    // mirror and comes out unchanged, so the loop stops before it.
    for (int i = 1; i < n / 4; ++i) {
        int i1 = 2 * i, i2 = i1 + 1, i3 = n - i1, i4 = i3 + 1;
        float h1r = c1 * (data[i1] + data[i3]);
        float h1i = c1 * (data[i2] - data[i4]);
        float h2r = -c2 * (data[i2] + data[i4]);
        float h2i = c2 * (data[i1] - data[i3]);
        data[i1] = float(h1r + wr * h2r - wi * h2i);
        data[i2] = float(h1i + wr * h2i + wi * h2r);
        data[i3] = float(h1r - wr * h2r + wi * h2i);
        data[i4] = float(-h1i + wr * h2i + wi * h2r);
        wtemp = wr;
        wr = wr * wpr - wi * wpi + wr;
        wi = wi * wpr + wtemp * wpi + wi;
    }
    // Here data[0] is the sum of the even samples and data[1] that of the odd ones. Their sum is
    // the zero-frequency term and their difference the Nyquist term, both purely real, so they fit
    // in one pair.
    float h1r = data[0];
    data[0] = h1r + data[1];
    data[1] = h1r - data[1];
}

}  // namespace

// The pointers refer into the vectors, so the vectors must be declared before them in the class
// and must not be resized later. The window and tilt tables are filled by ResetLocked, not here.
Visualizer::Visualizer()
    : m_foregroundLayer(kPixels, 0),
      m_canvasA(kPixels, 0),
      m_canvasB(kPixels, 0),
      m_back(m_canvasA.data()),
      m_front(m_canvasB.data()),
      m_layerA(kPixels, 0),
      m_layerB(kPixels, 0),
      m_backLayer(m_layerA.data()),
      m_frontLayer(m_layerB.data())
{}

Visualizer::~Visualizer()
{
    // Destroying a std::thread that is still joinable ends the program, so the render thread is
    // joined first.
    Stop();
}

void Visualizer::ResetSources()
{
    std::lock_guard<std::mutex> lock(m_sourcesLock);
    m_sources.clear();
    m_sources.push_back(kExternalSource);
    m_sourceIndex.store(0);
}

// Returns a copy made under the lock, so the caller can go through it while ResetSources rebuilds
// the list.
std::vector<std::wstring> Visualizer::GetSources() const
{
    std::lock_guard<std::mutex> lock(m_sourcesLock);
    return m_sources;
}

void Visualizer::Reset()
{
    std::lock_guard<std::mutex> lock(m_frameLock);
    ResetLocked();
}

// The caller holds m_frameLock, which keeps a frame from being drawn with half-reset settings. The
// source, input and canvas locks are taken inside it, one after another; code needing several must
// keep the frame lock outermost.
void Visualizer::ResetLocked()
{
    m_decayPercent = 80;
    m_groupingMode = 1;
    m_groupWidth = 8;
    m_window = 1;
    m_tiltOffset = 0.04f;
    m_tiltSlope = 0.5f;
    m_easing = 1.0f;
    m_hue = 0.0f;
    m_hueSpeed = 500.0f;
    m_foreScheme.store(17);
    m_foreBrightness.store(100);
    m_backScheme.store(0);
    m_backBrightness.store(100);
    m_amplitude.store(270);
    m_active.store(false);
    ResetSources();
    // The three windows peak at 1 for i = 128; Hann and Blackman start at 0, Hamming at 0.08. The
    // tilt climbs from 0.04 to about 0.54, which lifts the higher bins, and it uses the offset and
    // slope set above.
    for (int i = 0; i < 256; ++i) {
        double t = 2.0 * M_PI * i / 256.0;
        m_hann[i] = float(0.5 * (1.0 - std::cos(t)));
        m_hamming[i] = float(0.54 - 0.46 * std::cos(t));
        m_blackman[i] = float(0.42 - 0.5 * std::cos(t) + 0.08 * std::cos(2.0 * t));
        m_tilt[i] = m_tiltOffset + m_tiltSlope * float(i) / 256.0f;
    }
    std::fill(std::begin(m_bars), std::end(m_bars), 0.0f);
    {
        std::lock_guard<std::mutex> input(m_inputLock);
        std::fill(std::begin(m_input), std::end(m_input), 0.0f);
        m_dataReady = false;
    }
    std::lock_guard<std::mutex> canvas(m_canvasLock);
    // Only the roles of the buffers are restored; their pixels stay until the next frames paint
    // over them.
    m_back = m_canvasA.data();
    m_front = m_canvasB.data();
    m_backLayer = m_layerA.data();
    m_frontLayer = m_layerB.data();
}

void Visualizer::Start()
{
    // A joinable thread means the loop was already started, so a second call does nothing. After
    // Stop has joined it, Start works again.
    if (m_thread.joinable()) return;
    // Must come before the thread is created, or RenderLoop could read false and return at once.
    m_running.store(true);
    m_thread = std::thread(&Visualizer::RenderLoop, this);
}

// Clears the flag through the wake so that a waiting render thread notices, then waits for it to
// finish. Don't call it while holding m_frameLock, which a frame in progress may need, nor from
// the render thread, which cannot join itself.
void Visualizer::Stop()
{
    m_wake.Change([this] { m_running.store(false); });
    if (m_thread.joinable()) m_thread.join();
}

// m_sleep is read by the render thread without a lock, so set it before Start.
void Visualizer::SetSleepFunction(std::function<void(DWORD)> sleep)
{
    m_sleep = std::move(sleep);
}

// A replaced sleep runs to its end before a stop is noticed; the normal wait ends early once
// m_running is cleared.
void Visualizer::Wait(DWORD ms)
{
    if (m_sleep) {
        m_sleep(ms);
        return;
    }
    m_wake.WaitFor(ms, [this] { return !m_running.load(); });
}

void Visualizer::SetActive(bool active)
{
    // Under the wake's lock: the render thread cannot miss it between
    // reading the flag and starting its wait.
    m_wake.Change([this, active] { m_active.store(active); });
}

void Visualizer::WaitUntilActive()
{
    // A replaced wait (tests) is taken 500 ms at a time, as the thread looks
    // at the flag again after each.
    if (m_sleep) {
        m_sleep(500);
        return;
    }
    // Otherwise no time-out: a thread that woke every 500 ms only to find the
    // flag still clear cost the process a wake twice a second for as long as
    // the program ran with no music lighting.
    m_wake.Wait([this] { return m_active.load() || !m_running.load(); });
}

void Visualizer::RenderLoop()
{
    while (m_running.load()) {
        if (!m_active.load()) {
            WaitUntilActive();
            ++m_idleWakes;
            // The wait also ends on Stop, so both flags are tested again before anything is drawn.
            continue;
        }
        RenderFrame();
        // The pause comes on top of the drawing time, so with the normal wait the rate stays below
        // about 67 frames a second.
        Wait(15);
    }
}

// Replaces the whole input block. Null or a count of 0 or less clears it and marks it not ready;
// samples beyond kInputSize are dropped. A block stays in use for every frame until the next call,
// as Analyse does not consume it.
void Visualizer::PushSamples(const float* samples, int count)
{
    std::lock_guard<std::mutex> lock(m_inputLock);
    if (!samples || count <= 0) {
        std::fill(std::begin(m_input), std::end(m_input), 0.0f);
        m_dataReady = false;
        return;
    }
    int n = std::min(count, int(kInputSize));
    std::memcpy(m_input, samples, sizeof(float) * n);
    // Zeroes the rest after a short block, which would otherwise keep the tail of an earlier one.
    std::fill(m_input + n, m_input + kInputSize, 0.0f);
    m_dataReady = true;
}

bool Visualizer::IsDataReady() const
{
    std::lock_guard<std::mutex> lock(m_inputLock);
    return m_dataReady;
}

// Turns the latest samples into m_display, one level per column. It relies on the caller holding
// m_frameLock, since it changes m_bars, m_fft and m_display.
void Visualizer::Analyse()
{
    const float decay = float(m_decayPercent) / 100.0f;
    // Bars fall by a fixed share each frame, at 80 percent from 1.0 to 0.8 to 0.64, and a louder
    // level below lifts them at once.
    for (float& bar : m_bars) bar *= decay;

    {
        // The lock covers only the copy, so PushSamples does not have to wait for the transform.
        std::lock_guard<std::mutex> lock(m_inputLock);
        if (m_dataReady)
            std::memcpy(m_fft, m_input, sizeof(m_fft));
        else
            std::fill(std::begin(m_fft), std::end(m_fft), 0.0f);
    }
    // Any other window number leaves the samples unweighted.
    const float* window = m_window == 1   ? m_hann
                          : m_window == 2 ? m_hamming
                          : m_window == 3 ? m_blackman
                                          : nullptr;
    if (window)
        for (int i = 0; i < 256; ++i) m_fft[i] *= window[i];

    RealFft(m_fft, kInputSize);
    const float scale = 1.0f / float(kInputSize);
    for (float& v : m_fft) v *= scale;
    // Replaces the zero-frequency term with the real part of bin 1, so that a constant offset in
    // the samples does not drive the first bar.
    m_fft[0] = m_fft[2];
    for (int i = 0; i < 256; ++i) m_fft[i] *= m_tilt[i];

    // The lowest 64 bins each fill four neighbouring columns, 256 in all.
    for (int k = 0; k < 64; ++k) {
        float re = m_fft[2 * k], im = m_fft[2 * k + 1];
        float mag = std::sqrt(re * re + im * im);
        // The logarithm pulls quiet bins below zero: a magnitude of 0.5 gives about 0.32, and 1
        // gives about 0.92. A magnitude of 0 gives minus infinity, which loses the comparison
        // below and leaves the bar to its decay.
        float level = 0.5f * std::log10(1.1f * mag) + 0.9f * mag;
        if (level > 1.0f) level = 1.0f;
        float& bar = m_bars[4 * k];
        if (level > bar) bar = level;
        if (bar < 0.0f) bar = 0.0f;
        m_bars[4 * k + 1] = m_bars[4 * k + 2] = m_bars[4 * k + 3] = bar;
    }

    const int w = m_groupWidth;
    // The limits rule out a division by zero and keep the sums inside m_bars: the widest edge
    // window ends at column 2 * w - 1, below kWidth.
    if (w > 0 && w < kWidth / 2) {
        if (m_groupingMode == 0) {
            float first = 0.0f, last = 0.0f;
            for (int i = 0; i < w; ++i) {
                first += m_bars[i];
                last += m_bars[kWidth - 1 - i];
            }
            std::fill(m_bars, m_bars + w, first / float(w));
            std::fill(m_bars + kWidth - w, m_bars + kWidth, last / float(w));
            // Flattens blocks of w columns to their mean. With w = 8 the last start is 240, and
            // columns 248..255 keep the mean filled in above.
            for (int start = 0; start < kWidth - w; start += w) {
                float sum = 0.0f;
                for (int i = start; i < start + w; ++i) sum += m_bars[i];
                std::fill(m_bars + start, m_bars + start + w, sum / float(w));
            }
        } else if (m_groupingMode == 1) {
            // Near the edges the window is cut off at the border: with w = 8, column 0 is the mean
            // of columns 0..8, and the right edge mirrors it.
            for (int j = 0; j < w; ++j) {
                float sum = 0.0f;
                for (int i = 0; i <= j + w; ++i) sum += m_bars[i];
                m_bars[j] = sum / float(j + w + 1);
                sum = 0.0f;
                for (int i = kWidth - 1; i >= kWidth - 1 - (j + w); --i) sum += m_bars[i];
                m_bars[kWidth - 1 - j] = sum / float(j + w + 1);
            }
            // A moving mean over 2 * w + 1 columns, 17 for w = 8. It works in place, so the
            // columns to the left are already smoothed when read; a separate output buffer would
            // change the picture. The smoothed bars are also what decays in the next frame.
            for (int i = w; i <= kWidth - 1 - w; ++i) {
                float sum = m_bars[i];
                for (int k = 1; k <= w; ++k) sum += m_bars[i - k] + m_bars[i + k];
                m_bars[i] = sum / float(2 * w + 1);
            }
        }
    }

    // m_easing is the share of the gap closed per frame: 1 follows the bars at once, 0.25 would
    // move a quarter of the way.
    for (int i = 0; i < kWidth; ++i)
        m_display[i] = m_display[i] + (m_bars[i] - m_display[i]) * m_easing;
}

// Holds m_frameLock for the whole frame. The back buffers can be painted without m_canvasLock
// because the copy and pixel getters read only the front ones.
void Visualizer::RenderFrame()
{
    std::lock_guard<std::mutex> lock(m_frameLock);
    Analyse();
    // At the default speed of 500 the hue advances 5 degrees a frame, so 355 is followed by 360,
    // which becomes 0 here: 72 frames a turn. A negative speed runs the other way and restarts at
    // 360.
    if (m_hue >= 360.0f)
        m_hue = 0.0f;
    else if (m_hue < 0.0f)
        m_hue = 360.0f;

    FillLayerLocked(m_backLayer, m_backScheme.load(), m_backBrightness.load());
    FillLayerLocked(m_foregroundLayer.data(), m_foreScheme.load(), m_foreBrightness.load());

    const COLORREF* fg = m_foregroundLayer.data();
    const COLORREF* bg = m_backLayer;
    for (int y = 0; y < kHeight; ++y) {
        // The level needed rises from 1/64 in row 63 to 1 in row 0. A level of 0.5 lights rows
        // 33..63, as the comparison is strict.
        float threshold = float(64 - y) / 64.0f;
        for (int x = 0; x < kWidth; ++x) {
            int i = y * kWidth + x;
            m_back[i] = m_display[x] > threshold ? fg[i] : bg[i];
        }
    }
    // Row 0: a level meter growing from the middle outwards.
    float m = m_display[5] - 0.05f;
    // Overwrites what the loop above put in row 0. With m = 0.5, columns 64..191 are lit; with m
    // at 0 or below, none.
    for (int x = 0; x < kWidth; ++x) {
        bool lit = x < 128 ? m > float(127 - x) / 128.0f : m > float(x - 128) / 128.0f;
        m_back[x] = lit ? fg[x] : bg[x];
    }

    {
        // Swapping pointers keeps the lock short, and moving both pairs together means the front
        // canvas and front background belong to the same frame.
        std::lock_guard<std::mutex> canvas(m_canvasLock);
        std::swap(m_back, m_front);
        std::swap(m_backLayer, m_frontLayer);
    }
    m_hue = m_hue + m_hueSpeed / 100.0f;
    // Counted after the swap, so whoever sees the new number finds that frame, or a later one, in
    // front.
    m_frameCount.fetch_add(1);
}

// out must have room for kPixels colours.
void Visualizer::CopyFrontCanvas(COLORREF* out) const
{
    std::lock_guard<std::mutex> lock(m_canvasLock);
    std::memcpy(out, m_front, sizeof(COLORREF) * kPixels);
}

// Outside the canvas the result is 0, black. The lock is taken per call, so neighbouring pixels
// read one by one may come from different frames; CopyFrontCanvas gives a whole one.
COLORREF Visualizer::GetFrontPixel(int x, int y) const
{
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return 0;
    std::lock_guard<std::mutex> lock(m_canvasLock);
    return m_front[y * kWidth + x];
}

void Visualizer::CopyBackgroundLayer(COLORREF* out) const
{
    std::lock_guard<std::mutex> lock(m_canvasLock);
    std::memcpy(out, m_frontLayer, sizeof(COLORREF) * kPixels);
}

COLORREF Visualizer::GetBackgroundPixel(int x, int y) const
{
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return 0;
    std::lock_guard<std::mutex> lock(m_canvasLock);
    return m_frontLayer[y * kWidth + x];
}

// Takes the frame lock, so a call during drawing waits until that frame is done.
void Visualizer::CopyDisplay(float* out) const
{
    std::lock_guard<std::mutex> lock(m_frameLock);
    std::memcpy(out, m_display, sizeof(m_display));
}

int Visualizer::BrightnessFactor(int percent)
{
    // Truncates, and 2.55 as a double lies just below its decimal value: 100 gives 254 and 50
    // gives 127.
    return int(double(percent) * 2.55);
}

// Evaluates the sine in double precision and rounds to float, handing over to std::sin wherever
// the short cut might round differently.
float Visualizer::Sine(float x)
{
    const double d = x;
    // Written as a negation so that NaN goes to std::sin too. The limit keeps the quadrant number
    // at 652 or less in size.
    if (!(std::fabs(d) < 1024.0)) return std::sin(x);
    // The nearest quadrant, and the rest of x after it: pi / 2 in two parts,
    // the first short enough that its multiples are exact.
    const double scaled = d * 0.63661977236758134308;
    // Adding half a unit before the truncation rounds to the nearest quadrant. For x = 3, scaled
    // is about 1.91, so quadrant is 2 and r about -0.1416; case q = 2 then returns -sin(r), about
    // 0.1411.
    const int quadrant = static_cast<int>(scaled + (scaled < 0 ? -0.5 : 0.5));
    const double k = static_cast<double>(quadrant);
    const double r = (d - k * 1.57079632673412561417e+00) - k * 6.07710050650619224932e-11;
    const double z = r * r;
    // Taylor series to the 17th and 18th powers: for |r| <= pi / 4 their
    // rest is below 1e-18.
    const double sine =
        r * (1.0 +
             z * (-1.0 / 6 +
                  z * (1.0 / 120 +
                       z * (-1.0 / 5040 + z * (1.0 / 362880 +
                                               z * (-1.0 / 39916800 +
                                                    z * (1.0 / 6227020800.0 +
                                                         z * (-1.0 / 1307674368000.0 +
                                                              z * (1.0 / 355687428096000.0)))))))));
    const double cosine =
        1.0 +
        z * (-0.5 +
             z * (1.0 / 24 + z * (-1.0 / 720 +
                                  z * (1.0 / 40320 +
                                       z * (-1.0 / 3628800 +
                                            z * (1.0 / 479001600.0 +
                                                 z * (-1.0 / 87178291200.0 +
                                                      z * (1.0 / 20922789888000.0 +
                                                           z * (-1.0 / 6402373705728000.0)))))))));
    // The mask also works for negative quadrants: -1 gives 3, and sin(r - pi / 2) is indeed
    // -cos(r).
    const int q = static_cast<int>(quadrant & 3);
    const double s = q == 0 ? sine : q == 1 ? cosine : q == 2 ? -sine : -cosine;
    // The value lies within 1e-15 of the sine: where that band holds a
    // rounding boundary of float, the float is left to std::sin.
    const float rounded = static_cast<float>(s);
    if (static_cast<float>(s + 1e-15) != rounded || static_cast<float>(s - 1e-15) != rounded)
        return std::sin(x);
    return rounded;
}

// Integer conversion with hue in degrees and saturation and value in 0..255. One channel holds v,
// one holds low, and the third ramps within a 60-degree sector; 15360 is 60 * 256. Hue 30 with s =
// 255 and v = 254 gives rise = 127 and low = 0, so the colour is (254, 127, 0).
COLORREF Visualizer::HsvToColor(int hue, int saturation, int value)
{
    const int s = saturation, v = value;
    if (s == 0) return Pack(v, v, v);
    int e = hue % 360;
    int f = e / 60;
    int low = ((256 - s) * v) >> 8;
    int rise = v * (s * (e - 60 * f - 60) + 15360) / 15360;
    int fall = v * (s * (60 * f - e) + 15360) / 15360;
    switch (f) {
        case 0: return Pack(v, rise, low);
        case 1: return Pack(fall, v, low);
        case 2: return Pack(low, v, rise);
        case 3: return Pack(low, fall, v);
        case 4: return Pack(rise, low, v);
        case 5: return Pack(v, low, fall);
        default: return 0;
    }
}

// For callers that do not hold m_frameLock. The mutex is not recursive, so code already inside the
// lock must use FillLayerLocked.
void Visualizer::FillLayer(COLORREF* layer, int scheme, int brightnessPercent)
{
    std::lock_guard<std::mutex> lock(m_frameLock);
    FillLayerLocked(layer, scheme, brightnessPercent);
}

// n may be at most 8, the size of scaled. The first colour sits at the bottom and the last at the
// top: with n = 3, rows 1..21 take colour 2, rows 22..42 colour 1 and rows 43..63 colour 0.
void Visualizer::FillPalette(COLORREF* layer, const COLORREF* colours, int n, int c)
{
    COLORREF scaled[8];
    for (int i = 0; i < n; ++i) scaled[i] = Scale(colours[i], c);
    for (int y = 1; y < kHeight; ++y) {
        int idx = int(float(n) - float(n * y) / 63.0f);
        idx = std::min(n - 1, std::max(0, idx));
        std::fill(layer + y * kWidth, layer + (y + 1) * kWidth, scaled[idx]);
    }
    // Row 0 runs from the first colour in the middle to the last at both ends, matching the level
    // meter. At x = 0 the formula gives n itself, which the clamp brings back to n - 1.
    for (int x = 0; x < kWidth; ++x) {
        int idx =
            x < 128 ? int(float(n) - float(n * x) / 128.0f) : int(float((x - 128) * n) / 128.0f);
        idx = std::min(n - 1, std::max(0, idx));
        layer[x] = scaled[idx];
    }
}

// The caller holds m_frameLock, as schemes read m_hue and m_display and scheme 21 advances
// m_ringRotation. An unknown scheme number leaves the layer as it was.
void Visualizer::FillLayerLocked(COLORREF* layer, int scheme, int brightnessPercent)
{
    const int c = BrightnessFactor(brightnessPercent);
    auto fillAll = [&](COLORREF colour) { std::fill(layer, layer + kPixels, colour); };
    auto rainbowColumn = [&](int x) {
        // 1.4117647 is 360 / 255, so the row spans one full turn of colour. t may be negative,
        // which the sines below accept.
        int t = int(float(x) * 1.4117647f - m_hue);
        float a = float(t % 360) / 360.0f * 2.0f * 3.14f;
        // The three channels are sines a third of a turn apart, moved from -1..1 to 0..254. At
        // angle 0 they are 127, 16 and 237 before the brightness is applied.
        int r = int((std::sin(a) + 1.0f) * 127.0f);
        int g = int((std::sin(a - 2.0933335f) + 1.0f) * 127.0f);
        int b = int((std::sin(a + 2.0933335f) + 1.0f) * 127.0f);
        return Pack(r * c / 256, g * c / 256, b * c / 256);
    };
    switch (scheme) {
        case 0: fillAll(0); break;
        case 1: {
            const COLORREF p[] = {kGreen, kYellow, kRed};
            FillPalette(layer, p, 3, c);
            break;
        }
        case 2: {
            const COLORREF p[] = {kRed, kYellow, kGreen, kCyan, kBlue, kMagenta};
            FillPalette(layer, p, 6, c);
            break;
        }
        case 3: {
            const COLORREF p[] = {kMagenta, kBlue, kCyan, kGreen, kYellow, kRed};
            FillPalette(layer, p, 6, c);
            break;
        }
        case 4: FillAngles(layer, 32, c); break;
        case 5: fillAll(HsvToColor(int(m_hue), 255, c)); break;
        case 6: fillAll(Scale(kWhite, c)); break;
        case 7: fillAll(Scale(kRed, c)); break;
        case 8: fillAll(Scale(0x0040FF, c)); break;
        case 9: fillAll(Scale(kYellow, c)); break;
        case 10: fillAll(Scale(kGreen, c)); break;
        case 11: fillAll(Scale(kBlue, c)); break;
        case 12: fillAll(Scale(kCyan, c)); break;
        case 13: fillAll(Scale(0xFF0040, c)); break;
        case 14: {
            const COLORREF p[] = {kGreen, kWhite, kRed};
            FillPalette(layer, p, 3, c);
            break;
        }
        case 15: {
            const COLORREF p[] = {kBlue, kCyan, kWhite};
            FillPalette(layer, p, 3, c);
            break;
        }
        case 16: {
            const COLORREF p[] = {kRed, kWhite, kBlue};
            FillPalette(layer, p, 3, c);
            break;
        }
        case 17:
            for (int x = 0; x < kWidth; ++x) {
                COLORREF colour = rainbowColumn(x);
                for (int y = 0; y < kHeight; ++y) layer[y * kWidth + x] = colour;
            }
            break;
        case 18:
            for (int x = 0; x < kWidth; ++x) {
                // The hue drops one degree per column, so the pattern moves to the right as m_hue
                // grows.
                COLORREF colour = HsvToColor(int(float(256 - x) + m_hue) % 360, 255, c);
                for (int y = 0; y < kHeight; ++y) layer[y * kWidth + x] = colour;
            }
            break;
        case 19: FillAngles(layer, 64, c); break;
        case 20: fillAll(rainbowColumn(1)); break;
        case 21: FillAudioRings(layer, c); break;
        default: break;
    }
}

float Visualizer::GetHue() const
{
    std::lock_guard<std::mutex> lock(m_frameLock);
    return m_hue;
}

float Visualizer::GetRingRotation() const
{
    std::lock_guard<std::mutex> lock(m_frameLock);
    return m_ringRotation;
}

// Hue by the angle about (128, cy): the 360 colours of the frame are made
// once, then looked up per pixel.
void Visualizer::FillAngles(COLORREF* layer, int cy, int c)
{
    const SchemeTables& t = Tables();
    COLORREF colours[360];
    // The sum can pass 360; HsvToColor folds it back.
    for (int a = 0; a < 360; ++a) colours[a] = HsvToColor(int(float(a) + m_hue), 255, c);
    const unsigned short* angles = cy == 32 ? t.angle32 : t.angle64;
    for (int i = 0; i < kPixels; ++i) layer[i] = colours[angles[i]];
}

void Visualizer::FillAudioRings(COLORREF* layer, int c)
{
    // The bands are means over the left half of the display: columns 0..31, 32..95 and 96..127,
    // which come from bins 0..7, 8..23 and 24..31.
    float bass = 0.0f, mid = 0.0f, high = 0.0f;
    for (int i = 0; i < 32; ++i) bass += m_display[i];
    for (int i = 32; i < 96; ++i) mid += m_display[i];
    for (int i = 96; i < 128; ++i) high += m_display[i];
    bass /= 32.0f;
    mid /= 64.0f;
    high /= 32.0f;
    const float overall = (bass + mid + high) / 3.0f;
    // Near silence the layer is black and the rotation stands still, because the return comes
    // before the step. The negated test sends NaN here as well.
    if (!(overall > 0.01f)) {
        std::fill(layer, layer + kPixels, COLORREF(0));
        return;
    }
    // The step is made per call, not per frame: with scheme 21 on both layers the rings turn twice
    // as fast.
    m_ringRotation += 0.05f;
    if (m_ringRotation >= 360.0f) m_ringRotation = 0.0f;
    const float T = m_ringRotation;
    const float toRad = 3.14159f / 180.0f;
    const float exponent = 2.0f * overall + 1.0f;
    const int saturation = int(std::min(1.0f, 0.3f * overall + 0.7f) * 255.0f);
    float hueShift = T;
    if (bass > 0.05f) hueShift += bass * 60.0f;
    if (mid > 0.05f) hueShift += mid * 180.0f;
    if (high > 0.05f) hueShift += high * 300.0f;

    // The brightness depends on the distance only: once per distance.
    const SchemeTables& t = Tables();
    const size_t distances = t.ringRadius.size();
    std::vector<int> values(distances);
    for (size_t k = 0; k < distances; ++k) {
        const float r = t.ringRadius[k];
        // The waves use 2, 4 and 8 times T, so when T goes from 360 back to 0 they have made whole
        // turns and the rings do not visibly jump.
        float wave = 0.5f * (Sine((240.0f * r + 4.0f * T) * toRad) + 1.0f) * 6.0f * mid * 0.8f +
                     0.5f * (Sine((120.0f * r + 2.0f * T) * toRad) + 1.0f) * 4.0f * bass +
                     0.5f * (Sine((480.0f * r + 8.0f * T) * toRad) + 1.0f) * 8.0f * high * 0.6f;
        // Brightness fades to 0 at the far corner, where r = 1. As r does not exceed 1, pow gets
        // no negative base.
        float value = wave * std::pow(1.0f - r, exponent) *
                      std::max(0.0f, 1.0f - (1.0f - 0.6f * overall) * r);
        value = std::min(1.0f, std::max(0.0f, value));
        values[k] = int(value * float(c) / 255.0f * 255.0f);
    }
    // HsvToColor's terms that depend on the hue alone, for this frame's
    // saturation: each pixel then costs two products.
    int sector[360], riseScale[360], fallScale[360];
    for (int e = 0; e < 360; ++e) {
        const int f = e / 60;
        sector[e] = f;
        riseScale[e] = saturation * (e - 60 * f - 60) + 15360;
        fallScale[e] = saturation * (60 * f - e) + 15360;
    }
    for (int i = 0; i < kPixels; ++i) {
        const int v = values[t.ringIndex[i]];
        // HsvToColor of value 0 is black whatever the hue.
        if (v == 0) {
            layer[i] = 0;
            continue;
        }
        const int hue = int(WrapHue(t.ringAngle[i] + hueShift));
        // Catches a hue that rounding has brought to 360, which would index past the tables.
        if (hue < 0 || hue >= 360 || saturation == 0) {
            layer[i] = HsvToColor(hue, saturation, v);
            continue;
        }
        const int low = ((256 - saturation) * v) >> 8;
        const int rise = v * riseScale[hue] / 15360, fall = v * fallScale[hue] / 15360;
        switch (sector[hue]) {
            case 0: layer[i] = Pack(v, rise, low); break;
            case 1: layer[i] = Pack(fall, v, low); break;
            case 2: layer[i] = Pack(low, v, rise); break;
            case 3: layer[i] = Pack(low, fall, v); break;
            case 4: layer[i] = Pack(rise, low, v); break;
            default: layer[i] = Pack(v, low, fall); break;
        }
    }
    // The centre pixel shows the strongest band: hue 0 for bass, 120 for mid, 240 otherwise, so
    // three equal bands give 240. It is set last, at full brightness c, over the ring colour.
    int centreHue = (bass > mid && bass > high) ? 0 : (mid > high ? 120 : 240);
    layer[32 * kWidth + 128] = HsvToColor(int(float(centreHue) + T), 255, c);
}
