// AnimatedGifWriter: scaling the pictures into the canvas and saving them as an
// animated GIF.
#include "lighting/AnimatedGifWriter.h"

#include "lighting/LcdImaging.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>

namespace WEXA {

namespace {

// Collects pictures as equally sized canvases and saves them as one looping animated GIF. Begin
// must come before AddFrame, which scales and centres each picture and records its delay; Save
// then converts the canvases to paletted bitmaps and has the GDI+ encoder write them to a
// temporary file. The bytes of that file are read back, and FinishGifData walks their blocks to
// set delays and loop count and to check the frame count before the target is written. Save leaves
// the canvases and delays in place, and Clear drops them.
bool GetEncoderClsid(const wchar_t* mime, CLSID* clsid)
{
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    // GDI+ asks for size bytes, more than count structures need, because the strings they point to
    // lie in the same buffer.
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i)
        if (codecs[i].MimeType && _wcsicmp(codecs[i].MimeType, mime) == 0) {
            *clsid = codecs[i].Clsid;
            return true;
        }
    return false;
}

// The GIF encoder needs a paletted bitmap (a 32-bit one is written broken by
// some GDI+ versions).
Gdiplus::Bitmap* Paletted(Gdiplus::Bitmap* source)
{
    // The clone is a new bitmap, so the caller's canvas keeps its 32-bit pixels.
    std::unique_ptr<Gdiplus::Bitmap> copy(
        source->Clone(Gdiplus::Rect(0, 0, static_cast<INT>(source->GetWidth()),
                                    static_cast<INT>(source->GetHeight())),
                      PixelFormat8bppIndexed));
    if (copy && copy->GetLastStatus() != Gdiplus::Ok) copy.reset();
    // Ownership passes to the caller; null means the conversion failed.
    return copy.release();
}

// Skips a chain of data sub-blocks from pos; the position after the
// terminator, or 0 when the data ends first.
size_t SkipSubBlocks(const std::vector<unsigned char>& d, size_t pos)
{
    while (pos < d.size()) {
        const size_t n = d[pos];
        // Each sub-block is a length byte and that many data bytes: 03 a b c 00 starting at pos
        // gives pos + 5. A length running past the end stops the loop and yields 0, which no
        // successful call can return.
        pos += 1 + n;
        if (n == 0) return pos;
    }
    return 0;
}

// Gives every frame of a GIF the encoder wrote its delay (hundredths of a
// second) in a graphic control block, and the file a loop block, whether or
// not the encoder wrote them (some GDI+ versions write neither). The finished
// file in out; false when the data is not a whole GIF with exactly `frames`
// frames ending in its trailer.
bool FinishGifData(const std::vector<unsigned char>& d, const std::vector<unsigned>& delays,
                   int loopCount, size_t frames, std::vector<unsigned char>& out)
{
    out.clear();
    // The signature and the logical screen descriptor together take 13 bytes, the least needed
    // before any field is read.
    if (d.size() < 13 || memcmp(d.data(), "GIF8", 4) != 0) return false;
    size_t pos = 13;
    // The top bit announces a global colour table, the low three bits its size: with 7 there are
    // 256 entries of 3 bytes, so pos becomes 13 + 768 = 781.
    if (d[10] & 0x80) pos += 3u * (1u << ((d[10] & 7) + 1));
    if (pos > d.size()) return false;
    out.assign(d.begin(), d.begin() + static_cast<long>(pos));
    // Graphic control and application extension blocks belong to GIF89a, so the version is set to
    // match whatever the encoder put there.
    out[3] = '8';
    out[4] = '9';
    out[5] = 'a';
    bool hasLoop = false;
    size_t frame = 0;
    int pendingControl = -1;  // index in out of the control block of the next frame
    // The place right after the header and colour table, ahead of every other block, where a
    // missing loop block goes.
    const size_t loopAt = out.size();
    bool ended = false;
    while (pos < d.size()) {
        const unsigned char kind = d[pos];
        if (kind == 0x3B) {
            ended = true;
            break;
        }
        if (kind == 0x21 && pos + 1 < d.size()) {
            const unsigned char label = d[pos + 1];
            const size_t end = SkipSubBlocks(d, pos + 2);
            if (!end) return false;
            // The name follows the length byte at pos + 2. A loop block the encoder wrote is kept
            // with the count it already has.
            if (label == 0xFF && pos + 13 < d.size() && memcmp(&d[pos + 3], "NETSCAPE2.0", 11) == 0)
                hasLoop = true;
            // A control block is 8 bytes: two to introduce it, a length, four of data and a
            // terminator. Its index is taken before the copy, so it points at the block's first
            // byte in out.
            if (label == 0xF9 && end - pos == 8) pendingControl = static_cast<int>(out.size());
            out.insert(out.end(), d.begin() + static_cast<long>(pos),
                       d.begin() + static_cast<long>(end));
            pos = end;
        } else if (kind == 0x2C && pos + 10 <= d.size()) {
            const unsigned delay = frame < delays.size() ? delays[frame] : 0;
            // No control block came since the last image, so an empty one is put directly before
            // this image.
            if (pendingControl < 0) {
                const unsigned char control[8] = {0x21, 0xF9, 0x04, 0x00, 0, 0, 0x00, 0x00};
                pendingControl = static_cast<int>(out.size());
                out.insert(out.end(), control, control + 8);
            }
            // The delay is stored low byte first: 250 ms arrives here as 25 and is written as 19
            // 00 in hex.
            out[pendingControl + 4] = static_cast<unsigned char>(delay & 0xFF);
            out[pendingControl + 5] = static_cast<unsigned char>((delay >> 8) & 0xFF);
            // A control block applies to one image only, so the next frame must find or create its
            // own.
            pendingControl = -1;
            size_t end = pos + 10;
            // An image may carry its own colour table after its 10-byte descriptor, sized by the
            // same rule as the global one.
            if (d[pos + 9] & 0x80) end += 3u * (1u << ((d[pos + 9] & 7) + 1));
            end += 1;  // LZW minimum code size
            if (end > d.size()) return false;
            end = SkipSubBlocks(d, end);
            if (!end) return false;
            out.insert(out.end(), d.begin() + static_cast<long>(pos),
                       d.begin() + static_cast<long>(end));
            pos = end;
            ++frame;
        } else {
            return false;
        }
    }
    // Data that stops before the trailer, or holds too few or too many images, is refused, so
    // delays cannot end up on the wrong frames.
    if (!ended || frame != frames) return false;
    out.push_back(0x3B);
    if (!hasLoop) {
        const unsigned char loop[19] = {0x21,
                                        0xFF,
                                        0x0B,
                                        'N',
                                        'E',
                                        'T',
                                        'S',
                                        'C',
                                        'A',
                                        'P',
                                        'E',
                                        '2',
                                        '.',
                                        '0',
                                        0x03,
                                        0x01,
                                        static_cast<unsigned char>(loopCount & 0xFF),
                                        static_cast<unsigned char>((loopCount >> 8) & 0xFF),
                                        0x00};
        // Inserted only after the walk, because it shifts all later bytes and would make an index
        // held in pendingControl wrong.
        out.insert(out.begin() + static_cast<long>(loopAt), loop, loop + 19);
    }
    return true;
}

}  // namespace

AnimatedGifWriter::AnimatedGifWriter()
    : m_width(1300),
      m_height(100),
      m_loopCount(0),
      m_refused(false),
      m_started(false),
      m_firstAdded(false)
{}

AnimatedGifWriter::~AnimatedGifWriter()
{
    Clear();
}

bool AnimatedGifWriter::SetSize(int width, int height)
{
    // The size is fixed once a frame exists, so the canvases of one animation all match.
    if (m_firstAdded) return false;
    if (height < 1) {
        // A height below 1 blocks AddFrame and Save until a later call gives a usable height; a
        // width below 1 merely falls back to 320.
        m_refused = true;
        return false;
    }
    m_refused = false;
    m_height = height;
    m_width = width < 1 ? 320 : width;
    return true;
}

bool AnimatedGifWriter::Begin(const wchar_t* path)
{
    m_path = path;
    m_started = true;
    return true;
}

// Shrinks a picture to fit the canvas with its proportions kept, never enlarges it, and centres
// the result. On the default 1300 by 100 canvas, 2600 by 400 is relatively taller than the canvas,
// so the height becomes 100, the width 2600 * 100 / 400 = 650 and the left edge (1300 - 650) / 2 =
// 325.
Gdiplus::Rect AnimatedGifWriter::GetFitRect(int w, int h) const
{
    int fw = w, fh = h;
    if (w > 0 && h > 0) {
        if (w > m_width && h > m_height) {
            if (static_cast<double>(w) / h > static_cast<double>(m_width) / m_height) {
                fw = m_width;
                // The product is formed in 64 bits so that large pictures do not overflow before
                // the division.
                fh = static_cast<int>(static_cast<long long>(h) * m_width / w);
            } else {
                fh = m_height;
                fw = static_cast<int>(static_cast<long long>(w) * m_height / h);
            }
        } else if (w > m_width) {
            fw = m_width;
            fh = static_cast<int>(static_cast<long long>(h) * m_width / w);
        } else if (h > m_height) {
            fh = m_height;
            fw = static_cast<int>(static_cast<long long>(w) * m_height / h);
        }
    }
    return Gdiplus::Rect((m_width - fw) / 2, (m_height - fh) / 2, fw, fh);
}

bool AnimatedGifWriter::AddFrame(const wchar_t* picture, unsigned delayMs)
{
    if (!m_started || m_refused) return false;
    // GIF counts in hundredths of a second, so 105 ms becomes 10 and anything under 10 ms becomes
    // 0. Each accepted call adds one delay and one canvas, which keeps the two in step.
    m_delays.push_back(delayMs / 10);
    auto canvas = std::make_unique<Gdiplus::Bitmap>(m_width, m_height, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(canvas.get());
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        // A picture that is missing or cannot be loaded leaves this transparent canvas as its
        // frame, and the call still succeeds.
        g.Clear(Gdiplus::Color(0, 0, 0, 0));
        if (picture && *picture) {
            std::unique_ptr<Gdiplus::Bitmap> source(new Gdiplus::Bitmap(picture));
            if (source->GetLastStatus() == Gdiplus::Ok && source->GetWidth() > 0) {
                const Gdiplus::Rect fit = GetFitRect(static_cast<int>(source->GetWidth()),
                                                     static_cast<int>(source->GetHeight()));
                g.DrawImage(source.get(), fit);
            }
        }
    }
    // The first canvas is kept apart because Save opens the file with it and appends the others to
    // it.
    if (!m_firstAdded) {
        m_firstFrame = std::move(canvas);
        m_firstAdded = true;
    } else {
        m_frames.push_back(std::move(canvas));
    }
    return true;
}

void AnimatedGifWriter::SetProperties(Gdiplus::Image* first)
{
    Gdiplus::PropertyItem loop;
    short loopValue = static_cast<short>(m_loopCount & 0xFFFF);
    loop.id = PropertyTagLoopCount;
    loop.type = PropertyTagTypeShort;
    loop.length = 2;
    loop.value = &loopValue;
    first->SetPropertyItem(&loop);

    // One more than m_frames holds, for the first frame stored separately. Frames without a
    // recorded delay keep 0.
    const size_t n = m_frames.size() + 1;
    std::vector<LONG> delays(n, 0);
    for (size_t i = 0; i < n && i < m_delays.size(); ++i)
        delays[i] = static_cast<LONG>(m_delays[i]);
    Gdiplus::PropertyItem delay;
    delay.id = PropertyTagFrameDelay;
    delay.type = PropertyTagTypeLong;
    delay.length = static_cast<ULONG>(4 * n);
    delay.value = delays.data();
    first->SetPropertyItem(&delay);
}

// Needs Begin and at least one AddFrame. Any failing step turns ok false and skips the rest, and
// the temporary file is then deleted. Past the first check, success and failure alike end the
// session, so Begin must be called again.
bool AnimatedGifWriter::Save()
{
    if (!m_started || !m_firstAdded || m_refused || !m_firstFrame) return false;
    // The encoder writes beside the target; the target is replaced only by
    // the finished file, once it holds every frame.
    const CString temp = lcd::TempPathFor(m_path);
    CLSID gif;
    bool ok = GetEncoderClsid(L"image/gif", &gif);
    std::unique_ptr<Gdiplus::Bitmap> first(ok ? Paletted(m_firstFrame.get()) : nullptr);
    ok = ok && first;
    if (ok) {
        SetProperties(first.get());
        ULONG flag = Gdiplus::EncoderValueMultiFrame;
        Gdiplus::EncoderParameters params;
        params.Count = 1;
        params.Parameter[0].Guid = Gdiplus::EncoderSaveFlag;
        params.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
        params.Parameter[0].NumberOfValues = 1;
        // The parameter holds the address of flag, so assigning to flag later changes what each
        // following SaveAdd does.
        params.Parameter[0].Value = &flag;
        // The multi-frame flag keeps the file open after this call, so the later frames can be
        // appended through first.
        ok = first->Save(temp, &gif, &params) == Gdiplus::Ok;
        for (const std::unique_ptr<Gdiplus::Bitmap>& frame : m_frames) {
            if (!ok) break;
            std::unique_ptr<Gdiplus::Bitmap> next(frame ? Paletted(frame.get()) : nullptr);
            if (!next) {
                ok = false;  // a frame left out would shift every later delay
                break;
            }
            flag = Gdiplus::EncoderValueFrameDimensionTime;
            Gdiplus::Status status = first->SaveAdd(next.get(), &params);
            if (status == Gdiplus::InvalidParameter) {
                // GDI+ versions that add frames only along the page dimension.
                flag = Gdiplus::EncoderValueFrameDimensionPage;
                status = first->SaveAdd(next.get(), &params);
            }
            ok = status == Gdiplus::Ok;
        }
        if (ok) {
            // The last frame is written out only by the flush.
            flag = Gdiplus::EncoderValueFlush;
            ok = first->SaveAdd(&params) == Gdiplus::Ok;
        }
    }
    first.reset();  // releases the encoder's hold on the file
    std::vector<unsigned char> encoded, finished;
    // The order matters: the target is written only when the temporary file could be read and
    // FinishGifData found every frame in it.
    ok = ok && lcd::ReadFileBytes(temp, encoded) &&
         FinishGifData(encoded, m_delays, m_loopCount, m_frames.size() + 1, finished) &&
         lcd::WriteFileSafely(m_path, finished.data(), finished.size());
    if (!ok) DeleteFileW(temp);
    m_started = false;
    m_firstAdded = false;
    return ok;
}

void AnimatedGifWriter::Clear()
{
    // The size and loop count survive, so they apply to the next animation too.
    m_path.Empty();
    m_firstFrame.reset();
    m_frames.clear();
    m_delays.clear();
    m_firstAdded = false;
}

}  // namespace WEXA
