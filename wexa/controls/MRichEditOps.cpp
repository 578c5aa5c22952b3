// MRichEdit: the thin operations over the rich edit messages, formats and
// options.
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "CLock.h"
#include "CTxtWinHost.h"
#include "MRichEdit.h"
#include "Manager.h"
#include "PaintManager.h"
#include "GdiOwners.h"

namespace WEXA {

namespace {

// Turns the control's text, selection, scrolling, format and font calls into messages for the text
// services, and keeps the host in step where it holds a setting of its own. Most methods set a
// result to 0, send one message and convert the answer, so without services they return that 0 or
// an empty string. Positions are character indexes, and -1 has a special meaning in several
// messages. Fonts take a longer path: SetFont and GetDefaultFont build a LOGFONTW whose face name
// first passes through ResolveFace, which uses the enumeration callback here to ask GDI whether a
// name is known.
int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    // Zero ends the enumeration, since one match is enough.
    return 0;
}

// True when GDI has a family of that name.
bool GdiKnowsFace(const wchar_t* face)
{
    LOGFONTW query = {};
    // With this character set the query matches by name alone, whatever scripts the font covers.
    query.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(query.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    gdi::WindowDC dc(nullptr);
    ::EnumFontFamiliesExW(dc, &query, FoundFace, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

}  // namespace

// The library's fonts are named by their files ("Roboto-Medium"), which GDI
// does not know: the text services then get the family name of the engine's
// font of that name. Any other face is taken as it is. At most 31 characters
// and the terminator are written.
void MRichEdit::ResolveFace(const wchar_t* face, wchar_t (&out)[LF_FACESIZE])
{
    // The face as given is written first, so every early return below leaves a usable answer in
    // out.
    lstrcpynW(out, face ? face : L"", LF_FACESIZE);
    if (!face || !*face || !m_pManager || GdiKnowsFace(out)) return;
    wchar_t name[LF_FACESIZE] = {};
    {
        // The font table belongs to the manager and is read under its lock. The iterator is used
        // only inside this block, and the lock is let go before GDI is asked again.
        CAutoLock lock(m_pManager->m_fontsLock);
        auto it = m_pManager->m_fonts.find(face);
        if (it == m_pManager->m_fonts.end() || !it->second ||
            it->second->GetFamilyName(name) != Gdiplus::Ok)
            return;
    }
    // The family name replaces the file name only if GDI has it; otherwise the face stays as it
    // was given.
    if (name[0] && GdiKnowsFace(name)) lstrcpynW(out, name, LF_FACESIZE);
}

// ---- text and selection ----

LONG MRichEdit::GetTextLength(DWORD flags)
{
    // The caller's flags choose how the length is counted, and code page 1200 makes it UTF-16.
    // Without services the answer is 0.
    GETTEXTLENGTHEX query = {flags, 1200};
    LRESULT length = 0;
    TxSendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&query), 0, &length);
    return static_cast<LONG>(length);
}

int MRichEdit::GetModify()
{
    if (!m_pTwh) return 0;
    LRESULT result = 0;
    TxSendMessage(EM_GETMODIFY, 0, 0, &result);
    return result == 1 ? 1 : 0;
}

void MRichEdit::SetModify(int modified)
{
    LRESULT ignored = 0;
    TxSendMessage(EM_SETMODIFY, modified, 0, &ignored);
}

// Leaves range as it was when there are no services, so callers fill it with 0, 0 beforehand.
void MRichEdit::GetSel(CHARRANGE& range)
{
    LRESULT ignored = 0;
    TxSendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range), &ignored);
}

void MRichEdit::GetSel(long& start, long& end)
{
    CHARRANGE range = {0, 0};
    GetSel(range);
    start = range.cpMin;
    end = range.cpMax;
}

// Returns what the services report for the selection they really set, which may be shorter than
// the one asked for.
int MRichEdit::SetSel(CHARRANGE& range)
{
    LRESULT result = 0;
    TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range), &result);
    return static_cast<int>(result);
}

int MRichEdit::SetSel(long start, long end)
{
    CHARRANGE range = {start, end};
    return SetSel(range);
}

void MRichEdit::SetSelAll()
{
    // A start of 0 with an end of -1 means the whole text.
    SetSel(0, -1);
}

void MRichEdit::SetSelNone()
{
    // A negative start drops the selection instead of selecting a range.
    SetSel(-1, 0);
}

// Text replaces the selection or, when nothing is selected, goes in at the caret. A null pointer
// counts as empty text and so deletes the selection. canUndo decides whether the user can take the
// change back.
void MRichEdit::ReplaceSel(const wchar_t* text, int canUndo)
{
    LRESULT ignored = 0;
    TxSendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text ? text : L""), &ignored);
}

void MRichEdit::ReplaceSelW(const wchar_t* text, int canUndo)
{
    ReplaceSel(text, canUndo);
}

CString MRichEdit::GetSelText()
{
    if (!m_pTwh) return CString(L"");
    CHARRANGE range = {0, 0};
    GetSel(range);
    // An empty or negative range ends here, before its length is used as a buffer size.
    if (range.cpMax <= range.cpMin || range.cpMin < 0) return CString(L"");
    // Room for every character twice over, in case line ends come out as
    // CR LF pairs; the text is cut at the terminator.
    std::vector<wchar_t> buffer(2 * static_cast<size_t>(range.cpMax - range.cpMin) + 1, 0);
    LRESULT ignored = 0;
    TxSendMessage(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data()), &ignored);
    buffer.back() = 0;
    return CString(buffer.data());
}

// Reads a stretch of text without touching the selection. With a length of 10, a call for 4 to 50
// is cut to 4 to 10 and gets a buffer of 2 * 6 + 1 = 13 units. A negative start, a start beyond
// the text or an end before the start gives an empty string.
CString MRichEdit::GetTextRange(long start, long end)
{
    if (!m_pTwh || start < 0) return CString(L"");
    const long length = GetTextLength(GTL_DEFAULT);
    // -1 reads to the end; the range never reaches past the text, so the
    // buffer always holds what the services copy.
    if (end == -1 || end > length) end = length;
    if (end < start || start > length) return CString(L"");
    if (end == start) return CString(L"");
    std::vector<wchar_t> buffer(2 * static_cast<size_t>(end - start) + 1, 0);
    TEXTRANGEW range = {};
    range.chrg.cpMin = start;
    range.chrg.cpMax = end;
    range.lpstrText = buffer.data();
    LRESULT ignored = 0;
    TxSendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range), &ignored);
    buffer.back() = 0;
    return CString(buffer.data());
}

int MRichEdit::InsertText(long pos, const wchar_t* text, int canUndo)
{
    // Start and end are equal, so nothing is selected and ReplaceSel inserts without overwriting.
    // The old selection is not restored.
    const int result = SetSel(pos, pos);
    ReplaceSel(text, canUndo);
    return result;
}

int MRichEdit::AppendText(const wchar_t* text, int canUndo)
{
    // -1 for both puts the caret behind the last character, so the text is added there.
    const int result = SetSel(-1, -1);
    ReplaceSel(text, canUndo);
    return result;
}

void MRichEdit::HideSelection(int hide, int changeStyle)
{
    LRESULT ignored = 0;
    TxSendMessage(EM_HIDESELECTION, hide, changeStyle, &ignored);
}

void MRichEdit::ScrollCaret()
{
    LRESULT ignored = 0;
    TxSendMessage(EM_SCROLLCARET, 0, 0, &ignored);
}

WORD MRichEdit::GetSelectionType()
{
    LRESULT result = 0;
    TxSendMessage(EM_SELECTIONTYPE, 0, 0, &result);
    return static_cast<WORD>(result);
}

void MRichEdit::Clear()
{
    // Everything is selected first, so this empties the field and does not stop at the current
    // selection.
    SetSel(0, -1);
    LRESULT ignored = 0;
    TxSendMessage(WM_CLEAR, 0, 0, &ignored);
}

void MRichEdit::Copy()
{
    LRESULT ignored = 0;
    TxSendMessage(WM_COPY, 0, 0, &ignored);
}

void MRichEdit::Cut()
{
    LRESULT ignored = 0;
    TxSendMessage(WM_CUT, 0, 0, &ignored);
}

void MRichEdit::Paste()
{
    LRESULT ignored = 0;
    TxSendMessage(WM_PASTE, 0, 0, &ignored);
}

int MRichEdit::CanUndo()
{
    if (!m_pTwh) return 0;
    LRESULT result = 0;
    TxSendMessage(EM_CANUNDO, 0, 0, &result);
    return result == 1 ? 1 : 0;
}

int MRichEdit::CanRedo()
{
    if (!m_pTwh) return 0;
    LRESULT result = 0;
    TxSendMessage(EM_CANREDO, 0, 0, &result);
    return result == 1 ? 1 : 0;
}

int MRichEdit::CanPaste()
{
    if (!m_pTwh) return 0;
    LRESULT result = 0;
    TxSendMessage(EM_CANPASTE, 0, 0, &result);
    return result == 1 ? 1 : 0;
}

int MRichEdit::Undo()
{
    if (!m_pTwh) return 0;
    LRESULT result = 0;
    TxSendMessage(EM_UNDO, 0, 0, &result);
    return result == 1 ? 1 : 0;
}

int MRichEdit::Redo()
{
    if (!m_pTwh) return 0;
    LRESULT result = 0;
    TxSendMessage(EM_REDO, 0, 0, &result);
    return result == 1 ? 1 : 0;
}

void MRichEdit::EmptyUndoBuffer()
{
    LRESULT ignored = 0;
    TxSendMessage(EM_EMPTYUNDOBUFFER, 0, 0, &ignored);
}

// Returns the limit the services took, which can differ from the one asked for.
int MRichEdit::SetUndoLimit(UINT limit)
{
    if (!m_pTwh) return 0;
    LRESULT result = 0;
    TxSendMessage(EM_SETUNDOLIMIT, limit, 0, &result);
    return static_cast<int>(result);
}

// ---- lines, positions, scrolling ----

int MRichEdit::GetLineCount()
{
    if (!m_pTwh) return 0;
    LRESULT result = 0;
    TxSendMessage(EM_GETLINECOUNT, 0, 0, &result);
    return static_cast<int>(result);
}

// Reads one line of at most maxChars characters. With maxChars 80 the buffer has 81 units and its
// first word holds 80; when 12 characters come back, the terminator goes to index 12.
CString MRichEdit::GetLine(int line, int maxChars)
{
    if (maxChars < 0 || !m_pTwh) return CString(L"");
    // The first word of the buffer carries the maximum: at least one word.
    std::vector<wchar_t> buffer(static_cast<size_t>(maxChars) + 1, 0);
    // A word holds no more than 0xFFFF, so a larger maximum is capped here.
    buffer[0] = static_cast<wchar_t>(maxChars > 0xFFFF ? 0xFFFF : maxChars);
    if (maxChars == 0) return CString(L"");
    LRESULT copied = 0;
    TxSendMessage(EM_GETLINE, line, reinterpret_cast<LPARAM>(buffer.data()), &copied);
    const size_t end = copied > 0 ? std::min<size_t>(static_cast<size_t>(copied), maxChars) : 0;
    // EM_GETLINE does not end the text itself. When nothing was copied, this also wipes the count
    // out of the first word, which would otherwise be returned as a character.
    buffer[end] = 0;
    return CString(buffer.data());
}

// Gives the index of the line's first character; -1 asks for the line that holds the caret.
int MRichEdit::LineIndex(int line)
{
    LRESULT result = 0;
    TxSendMessage(EM_LINEINDEX, line, 0, &result);
    return static_cast<int>(result);
}

int MRichEdit::LineLength(int index)
{
    LRESULT result = 0;
    TxSendMessage(EM_LINELENGTH, index, 0, &result);
    return static_cast<int>(result);
}

int MRichEdit::LineScroll(int lines, int chars)
{
    LRESULT result = 0;
    // The message wants the horizontal amount first, the reverse of this method's parameters.
    TxSendMessage(EM_LINESCROLL, chars, lines, &result);
    return result == 1 ? 1 : 0;
}

long MRichEdit::LineFromChar(long index)
{
    if (!m_pTwh) return 0;
    LRESULT result = 0;
    // The index travels in lParam, which has room for positions beyond 16 bits.
    TxSendMessage(EM_EXLINEFROMCHAR, 0, index, &result);
    return static_cast<long>(result);
}

CPoint MRichEdit::PosFromChar(UINT index)
{
    if (!m_pTwh) return CPoint(0, 0);
    POINTL point = {0, 0};
    LRESULT ignored = 0;
    // The rich edit form of this message takes the point to fill in wParam and the character index
    // in lParam.
    TxSendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), index, &ignored);
    return CPoint(point.x, point.y);
}

int MRichEdit::CharFromPos(CPoint pt)
{
    if (!m_pTwh) return 0;
    POINTL point = {pt.x, pt.y};
    LRESULT result = 0;
    // The point goes in by address, so it has to be a POINTL that outlives the call.
    TxSendMessage(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&point), &result);
    return static_cast<int>(result);
}

// Writes one method that sends a single scroll code with no position. It is undefined after the
// list, so the name does not reach other code.
#define WEXA_SCROLL_OP(Name, Msg, Code)        \
    void MRichEdit::Name()                     \
    {                                          \
        LRESULT ignored = 0;                   \
        TxSendMessage(Msg, Code, 0, &ignored); \
    }
WEXA_SCROLL_OP(LineUp, WM_VSCROLL, SB_LINEUP)
WEXA_SCROLL_OP(LineDown, WM_VSCROLL, SB_LINEDOWN)
WEXA_SCROLL_OP(PageUp, WM_VSCROLL, SB_PAGEUP)
WEXA_SCROLL_OP(PageDown, WM_VSCROLL, SB_PAGEDOWN)
WEXA_SCROLL_OP(HomeUp, WM_VSCROLL, SB_TOP)
WEXA_SCROLL_OP(EndDown, WM_VSCROLL, SB_BOTTOM)
WEXA_SCROLL_OP(LineLeft, WM_HSCROLL, SB_LINELEFT)
WEXA_SCROLL_OP(LineRight, WM_HSCROLL, SB_LINERIGHT)
WEXA_SCROLL_OP(PageLeft, WM_HSCROLL, SB_PAGELEFT)
WEXA_SCROLL_OP(PageRight, WM_HSCROLL, SB_PAGERIGHT)
WEXA_SCROLL_OP(HomeLeft, WM_HSCROLL, SB_LEFT)
WEXA_SCROLL_OP(EndRight, WM_HSCROLL, SB_RIGHT)
#undef WEXA_SCROLL_OP

int MRichEdit::GetZoom(int& numerator, int& denominator)
{
    LRESULT result = 0;
    // The services write straight into the caller's two variables; with no services both keep
    // their old values.
    TxSendMessage(EM_GETZOOM, reinterpret_cast<WPARAM>(&numerator),
                  reinterpret_cast<LPARAM>(&denominator), &result);
    return result == 1 ? 1 : 0;
}

int MRichEdit::SetZoom(int numerator, int denominator)
{
    // The casts turn negative numbers into huge ones, so a single comparison refuses both ends: -1
    // becomes 4294967295, while 0 to 64 pass.
    if (static_cast<unsigned>(numerator) > 64 || static_cast<unsigned>(denominator) > 64) return 0;
    LRESULT result = 0;
    TxSendMessage(EM_SETZOOM, numerator, denominator, &result);
    return result == 1 ? 1 : 0;
}

int MRichEdit::SetZoomOff()
{
    LRESULT result = 0;
    // A ratio of 0 to 0 is the message's way of turning zoom off.
    TxSendMessage(EM_SETZOOM, 0, 0, &result);
    return result == 1 ? 1 : 0;
}

// ---- formats and options ----

DWORD MRichEdit::GetDefaultCharFormat(CHARFORMAT2W& format)
{
    // The services tell the version of the structure by its size, so it is set here for the
    // caller. The setters below do not do this: there the caller fills in cbSize and dwMask.
    format.cbSize = sizeof(CHARFORMAT2W);
    LRESULT result = 0;
    TxSendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format), &result);
    return static_cast<DWORD>(result);
}

DWORD MRichEdit::GetSelectionCharFormat(CHARFORMAT2W& format)
{
    format.cbSize = sizeof(CHARFORMAT2W);
    LRESULT result = 0;
    TxSendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format), &result);
    return static_cast<DWORD>(result);
}

// The host is given a format only after the services accept the new one, so a refused format
// leaves the host as it was.
int MRichEdit::SetDefaultCharFormat(CHARFORMAT2W& format)
{
    if (!m_pTwh) return 0;
    LRESULT result = 0;
    TxSendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format), &result);
    if (result != 1) return 0;
    CHARFORMAT2W stored = {};
    stored.cbSize = sizeof(CHARFORMAT2W);
    LRESULT ignored = 0;
    TxSendMessage(EM_GETCHARFORMAT, 1, reinterpret_cast<LPARAM>(&stored), &ignored);
    m_pTwh->SetCharFormat(stored);
    return 1;
}

int MRichEdit::SetSelectionCharFormat(CHARFORMAT2W& format)
{
    if (!m_pTwh) return 0;
    LRESULT result = 0;
    TxSendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format), &result);
    return result == 1 ? 1 : 0;
}

int MRichEdit::SetWordCharFormat(CHARFORMAT2W& format)
{
    if (!m_pTwh) return 0;
    LRESULT result = 0;
    // SCF_WORD widens the change to the word around the caret when nothing is selected.
    TxSendMessage(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, reinterpret_cast<LPARAM>(&format),
                  &result);
    return result == 1 ? 1 : 0;
}

// Reads the paragraph format at the selection. On return the mask in the structure tells which
// attributes are the same throughout it.
DWORD MRichEdit::GetParaFormat(PARAFORMAT2& format)
{
    format.cbSize = sizeof(PARAFORMAT2);
    LRESULT result = 0;
    TxSendMessage(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format), &result);
    return static_cast<DWORD>(result);
}

int MRichEdit::SetParaFormat(PARAFORMAT2& format)
{
    if (!m_pTwh) return 0;
    LRESULT result = 0;
    TxSendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format), &result);
    if (result != 1) return 0;
    // Reached only after the services took the format, so that host and services do not drift
    // apart.
    m_pTwh->SetParaFormat(format);
    return 1;
}

int MRichEdit::GetAutoURLDetect()
{
    LRESULT result = 0;
    TxSendMessage(EM_GETAUTOURLDETECT, 0, 0, &result);
    return result == 1 ? 1 : 0;
}

int MRichEdit::SetAutoURLDetect(int detect)
{
    LRESULT result = 0;
    TxSendMessage(EM_AUTOURLDETECT, detect, 0, &result);
    // This message answers 0 for success, the reverse of the other switches, so the test is turned
    // round.
    return result == 0 ? 1 : 0;
}

DWORD MRichEdit::GetEventMask()
{
    LRESULT result = 0;
    TxSendMessage(EM_GETEVENTMASK, 0, 0, &result);
    return static_cast<DWORD>(result);
}

// The new mask replaces the whole old one, which is returned. A mask without ENM_CHANGE stops the
// EN_CHANGE reports that OnTxNotify needs, so add flags to GetEventMask's value.
DWORD MRichEdit::SetEventMask(DWORD mask)
{
    LRESULT result = 0;
    TxSendMessage(EM_SETEVENTMASK, 0, mask, &result);
    return static_cast<DWORD>(result);
}

int MRichEdit::SetDropAcceptFile(int)
{
    LRESULT result = 0;
    TxSendMessage(EM_SETEVENTMASK, 0, ENM_LINK | ENM_DROPFILES, &result);
    return result == 0 ? 1 : 0;
}

// Asks the services once and keeps the answer. The reference belongs to the control and is
// released in ReleaseServices, so a caller that holds the pointer for longer must take its own.
IDropTarget* MRichEdit::GetTxDropTarget()
{
    if (m_pDropTarget) return m_pDropTarget;
    if (!m_pTwh || !m_pTwh->GetTextServices()) return nullptr;
    IDropTarget* target = nullptr;
    if (FAILED(m_pTwh->GetTextServices()->TxGetDropTarget(&target))) return nullptr;
    m_pDropTarget = target;
    return target;
}

void MRichEdit::SetRich(int rich)
{
    // The flag is kept even with no host, and the host is told only when there is one. SetReadOnly
    // and SetWordWrap work the same way.
    m_bRich = rich;
    if (m_pTwh) m_pTwh->SetRichText(rich != 0);
}

void MRichEdit::SetReadOnly(int readOnly)
{
    m_bReadOnly = readOnly;
    if (m_pTwh) m_pTwh->SetReadOnly(readOnly != 0);
}

void MRichEdit::SetWordWrap(int wrap)
{
    m_bWordWrap = wrap;
    if (m_pTwh) m_pTwh->SetWordWrap(wrap != 0);
}

void MRichEdit::SetPassword(int password)
{
    m_bPassword = password;
    // The style is changed along with the flag, because InitControl hands m_dwWinStyle to the host
    // when it is created.
    if (password)
        m_dwWinStyle |= ES_PASSWORD;
    else
        m_dwWinStyle &= ~static_cast<DWORD>(ES_PASSWORD);
    if (m_pTwh) m_pTwh->SetPassword(password != 0);
}

// Changes the style only. The host receives it through InitControl, so call this before then.
void MRichEdit::SetMultiLine(int multiLine)
{
    if (multiLine)
        m_dwWinStyle |= ES_MULTILINE;
    else
        m_dwWinStyle &= ~static_cast<DWORD>(ES_MULTILINE);
}

void MRichEdit::SetLimitText(int limit)
{
    m_nLimitText = limit;
    if (!m_pTwh) return;
    m_pTwh->SetMaxLength(limit);
    // Wine's services read the host's maximum only when they are created:
    // tell them directly as well.
    LRESULT ignored = 0;
    // Sends the host's own maximum and not the argument, so that both sides work with the same
    // number.
    TxSendMessage(EM_EXLIMITTEXT, 0, m_pTwh->GetMaxLength(), &ignored);
}

// Makes a new font from the control's settings on top of the system's GUI font. The caller owns
// the handle and must delete it.
HFONT MRichEdit::GetDefaultFont()
{
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    // A control with no face of its own uses the library's.
    const CString face = m_strFontFace.IsEmpty() ? Manager::GetFontName() : m_strFontFace;
    ResolveFace(face, lf.lfFaceName);
    lf.lfCharSet = DEFAULT_CHARSET;
    // A negative height asks for the size of the characters without the extra line spacing, so 14
    // becomes -14.
    lf.lfHeight = -m_nFontWidth;
    const int style = static_cast<int>(m_fontStyle);
    if (style & Gdiplus::FontStyleBold) lf.lfWeight += FW_BOLD;
    if (style & Gdiplus::FontStyleUnderline) lf.lfUnderline = TRUE;
    if (style & Gdiplus::FontStyleItalic) lf.lfItalic = TRUE;
    return ::CreateFontIndirectW(&lf);
}

// Splits the control's GDI+ style into separate switches. A style of 5, bold 1 plus underline 4,
// gives bold 1, underline 1, italic 0.
void MRichEdit::SetFont()
{
    const int style = static_cast<int>(m_fontStyle);
    SetFont(m_strFontFace, m_nFontWidth, (style & Gdiplus::FontStyleBold) ? 1 : 0,
            (style & Gdiplus::FontStyleUnderline) ? 1 : 0,
            (style & Gdiplus::FontStyleItalic) ? 1 : 0);
}

void MRichEdit::SetFont(const wchar_t* face, int size, int bold, int underline, int italic)
{
    // There is nothing to set without a host; the control's own font fields are not changed by
    // this method.
    if (!m_pTwh) return;
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    ResolveFace(face, lf.lfFaceName);
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = -size;
    if (bold) lf.lfWeight += FW_BOLD;
    // Written in both directions, so the settings of the stock font cannot show through.
    lf.lfUnderline = underline ? TRUE : FALSE;
    lf.lfItalic = italic ? TRUE : FALSE;
    // This local owns the handle, which therefore does not have to be deleted by hand on either
    // way out.
    gdi::Font font(::CreateFontIndirectW(&lf));
    if (!font) return;
    m_pTwh->SetFont(font);
}

void MRichEdit::SetTextPadding(RECT padding)
{
    // The text area is worked out from this padding in SetControlRect.
    m_rcTextPadding = padding;
    Repaint(1);
}

void MRichEdit::SetTipInfo(const wchar_t* text)
{
    // A null pointer clears the hint, and with no hint OnTxNotify asks for no repaints.
    m_strTipInfo = text ? text : L"";
}

int MRichEdit::SetIconImage(const wchar_t* file, int frames)
{
    if (!m_pManager) return 0;
    ImgResInfo* info = m_pManager->AddImgResInfo(file, frames);
    // The icon fields are changed only after this test, so a failed load keeps the previous icon.
    if (!info || !info->pImage) return 0;
    // Borrowed: the image belongs to the manager's resource entry and must not be deleted by the
    // control.
    m_pIconImage = info->pImage.get();
    m_nIconWidth = info->nWidth;
    m_nIconHeight = info->nHeight;
    m_nIconFrames = frames;
    Repaint(1);
    return 1;
}

LRESULT MRichEdit::SaveRtf(const wchar_t* file)
{
    // A null name counts as a file that cannot be opened. Binary mode keeps the C library from
    // changing the line ends in the RTF.
    FILE* stream = file ? _wfopen(file, L"wb") : nullptr;
    if (!stream) return 0;
    // The FILE pointer travels as the cookie, which the services pass to the callback with each
    // block.
    EDITSTREAM es = {reinterpret_cast<DWORD_PTR>(stream), 0, CTxtWinHost::WriteCallback};
    LRESULT ignored = 0;
    const HRESULT result =
        TxSendMessage(EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&es), &ignored);
    // Streaming is finished when the message returns, so the file can be closed here.
    fclose(stream);
    return static_cast<LRESULT>(result);
}

LRESULT MRichEdit::LoadRtf(const wchar_t* file)
{
    FILE* stream = file ? _wfopen(file, L"rb") : nullptr;
    if (!stream) return 0;
    // The same cookie arrangement as in SaveRtf, with the callback reading. SF_RTF without the
    // selection flag makes the file replace the whole text.
    EDITSTREAM es = {reinterpret_cast<DWORD_PTR>(stream), 0, CTxtWinHost::ReadCallback};
    LRESULT ignored = 0;
    const HRESULT result =
        TxSendMessage(EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es), &ignored);
    fclose(stream);
    return static_cast<LRESULT>(result);
}

// The caller supplies callback and cookie, and keeps both valid for the call. The result is the
// number of characters written; an error from the callback is found in the stream's dwError.
LONG MRichEdit::StreamOut(int format, EDITSTREAM& stream)
{
    if (!m_pTwh) return 0;
    LRESULT result = 0;
    TxSendMessage(EM_STREAMOUT, format, reinterpret_cast<LPARAM>(&stream), &result);
    return static_cast<LONG>(result);
}

// Works like StreamOut in the other direction. The format flags decide whether the incoming text
// replaces everything or, with SFF_SELECTION, only the selection.
LONG MRichEdit::StreamIn(int format, EDITSTREAM& stream)
{
    if (!m_pTwh) return 0;
    LRESULT result = 0;
    TxSendMessage(EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream), &result);
    return static_cast<LONG>(result);
}

}  // namespace WEXA
