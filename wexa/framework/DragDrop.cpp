// The source side of OLE drag and drop: CIDropSource, CIDataObject, CEnumFormatEtc and
// CDragSourceHelper.
#include "DragDrop.h"

#include <shlguid.h>

#include <new>

namespace WEXA {

// ---------------------------------------------------------------------------
// CIDropSource
// ---------------------------------------------------------------------------

CIDropSource::CIDropSource() : m_lRefCount(0), m_bDropped(0) {}

CIDropSource::~CIDropSource() = default;

HRESULT STDMETHODCALLTYPE CIDropSource::QueryInterface(REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource)) {
        *object = static_cast<IDropSource*>(this);
        // The pointer handed out carries its own reference, which the caller gives back with
        // Release.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CIDropSource::AddRef()
{
    // The count starts at 0 in the constructor, so whoever creates the object must call AddRef
    // before lending it out. Otherwise the first AddRef and Release pair made by someone else
    // would delete it.
    return static_cast<ULONG>(++m_lRefCount);
}

ULONG STDMETHODCALLTYPE CIDropSource::Release()
{
    // The new count is kept in a local because the object, and its member with it, may be gone by
    // the return.
    int count = --m_lRefCount;
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

HRESULT STDMETHODCALLTYPE CIDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
    // Escape is tested before the buttons, so a drag that sees both at once is cancelled and
    // m_bDropped stays 0.
    if (escapePressed) return DRAGDROP_S_CANCEL;
    // The drag goes on while either the left or the right button is down, whichever began it. A
    // state of MK_CONTROL alone has neither bit and counts as the drop.
    if (!(keyState & (MK_LBUTTON | MK_RBUTTON))) {
        m_bDropped = 1;
        return DRAGDROP_S_DROP;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CIDropSource::GiveFeedback(DWORD)
{
    // This leaves the choice of cursor to OLE, which shows its standard one for the current
    // effect.
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

// ---------------------------------------------------------------------------
// CEnumFormatEtc
// ---------------------------------------------------------------------------

CEnumFormatEtc::CEnumFormatEtc(const std::vector<FORMATETC>& formats)
    : m_lRefCount(0),
      m_formats(formats),
      m_nPosition(0)
{}

CEnumFormatEtc::~CEnumFormatEtc() = default;

HRESULT STDMETHODCALLTYPE CEnumFormatEtc::QueryInterface(REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IEnumFORMATETC)) {
        *object = static_cast<IEnumFORMATETC*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CEnumFormatEtc::AddRef()
{
    return ++m_lRefCount;
}

ULONG STDMETHODCALLTYPE CEnumFormatEtc::Release()
{
    ULONG count = --m_lRefCount;
    if (count == 0) delete this;
    return count;
}

// Hands out formats from the current position and moves it past them. With three formats and the
// position at 1, a request for five copies two, sets the count to 2, leaves the position at 3 and
// answers S_FALSE, since fewer came than were asked for.
HRESULT STDMETHODCALLTYPE CEnumFormatEtc::Next(ULONG count, FORMATETC* out, ULONG* fetched)
{
    // Cleared before the early returns, so a caller that gets S_FALSE from one of them reads a
    // count of 0.
    if (fetched) *fetched = 0;
    if (count == 0 || !out) return S_FALSE;
    const ULONG size = static_cast<ULONG>(m_formats.size());
    if (m_nPosition >= size) return S_FALSE;
    // Without a place for the count only one format may be asked for.
    if (!fetched && count != 1) return S_FALSE;
    ULONG copied = 0;
    while (copied < count && m_nPosition < size) {
        out[copied++] = m_formats[m_nPosition++];
    }
    if (fetched) *fetched = copied;
    return copied == count ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CEnumFormatEtc::Skip(ULONG count)
{
    // With four formats and the position at 1, Skip(2) moves to 3, while Skip(3) would reach 4 and
    // is refused with the position unchanged. Testing the count alone first keeps a huge value
    // from wrapping the sum.
    const ULONG size = static_cast<ULONG>(m_formats.size());
    // Skipping onto the end itself is refused as well.
    if (count >= size || m_nPosition + count >= size) return S_FALSE;
    m_nPosition += count;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CEnumFormatEtc::Reset()
{
    m_nPosition = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CEnumFormatEtc::Clone(IEnumFORMATETC** out)
{
    if (!out) return E_POINTER;
    // The clone copies the format list, so it stays valid after this enumerator is deleted.
    auto* clone = new (std::nothrow) CEnumFormatEtc(m_formats);
    if (!clone) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
    // The clone goes on from the same place; after that the two positions move independently.
    clone->m_nPosition = m_nPosition;
    // Raises the clone's count from 0 to 1, which is the caller's reference.
    clone->AddRef();
    *out = clone;
    return S_OK;
}

// ---------------------------------------------------------------------------
// CIDataObject
// ---------------------------------------------------------------------------

CIDataObject::CIDataObject(CIDropSource* source) : m_pDropSource(source), m_lRefCount(0) {}

CIDataObject::~CIDataObject()
{
    // The object owns each medium in its list, whether SetData took it over or copied it, so all
    // of them are released here.
    for (STGMEDIUM& medium : m_media) ReleaseStgMedium(&medium);
}

HRESULT STDMETHODCALLTYPE CIDataObject::QueryInterface(REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
        *object = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CIDataObject::AddRef()
{
    return static_cast<ULONG>(++m_lRefCount);
}

ULONG STDMETHODCALLTYPE CIDataObject::Release()
{
    int count = --m_lRefCount;
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

// Gives the caller its own copy of the first stored medium that fits. SetData appends without
// replacing, so when a format was set twice the earlier entry is the one found.
HRESULT STDMETHODCALLTYPE CIDataObject::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    if (!format || !medium) return E_INVALIDARG;
    medium->hGlobal = nullptr;
    for (size_t i = 0; i < m_formats.size(); ++i) {
        const FORMATETC* f = &m_formats[i];
        // The tymed values are bit sets, so one shared bit is enough: a request for TYMED_HGLOBAL
        // or TYMED_ISTREAM (1 | 4 = 5) matches an entry stored as TYMED_HGLOBAL (1). Aspect and
        // clipboard format must be equal.
        if ((format->tymed & f->tymed) && format->dwAspect == f->dwAspect &&
            format->cfFormat == f->cfFormat) {
            // m_formats and m_media run in parallel, so index i names a format and its medium. The
            // stored medium stays here for later requests.
            CopyMedium(medium, &m_media[i], &m_formats[i]);
            return S_OK;
        }
    }
    return DV_E_FORMATETC;
}

HRESULT STDMETHODCALLTYPE CIDataObject::GetDataHere(FORMATETC*, STGMEDIUM*)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CIDataObject::QueryGetData(FORMATETC* format)
{
    if (!format) return E_INVALIDARG;
    if (!(format->dwAspect & DVASPECT_CONTENT)) return DV_E_DVASPECT;
    if (m_formats.empty()) return DV_E_TYMED;
    // On failure the answer reflects the last entry looked at: DV_E_CLIPFORMAT when its medium
    // type fitted but its clipboard format did not, DV_E_TYMED when the medium type did not fit.
    HRESULT answer = DV_E_TYMED;
    for (const FORMATETC& f : m_formats) {
        if (format->tymed & f.tymed) {
            if (format->cfFormat == f.cfFormat) return S_OK;
            answer = DV_E_CLIPFORMAT;
        } else {
            answer = DV_E_TYMED;
        }
    }
    return answer;
}

HRESULT STDMETHODCALLTYPE CIDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out)
{
    if (!out) return E_INVALIDARG;
    return DATA_S_SAMEFORMATETC;
}

HRESULT STDMETHODCALLTYPE CIDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release)
{
    if (!format || !medium) return E_INVALIDARG;
    // Room first: once the medium is taken or copied, nothing can fail.
    try {
        m_formats.reserve(m_formats.size() + 1);
        m_media.reserve(m_media.size() + 1);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    STGMEDIUM m = {};
    // With release set, the medium now belongs to this object and the caller must not free it.
    // Otherwise a copy is stored and the caller keeps its own.
    if (release) {
        m = *medium;
    } else {
        CopyMedium(&m, medium, format);
    }
    // Both lists grow together, which keeps their indices paired. The room reserved above means
    // neither push_back has to allocate.
    m_formats.push_back(*format);
    m_media.push_back(m);
    return S_OK;
}

void CIDataObject::CopyMedium(STGMEDIUM* dest, STGMEDIUM* src, FORMATETC* format)
{
    switch (src->tymed) {
        case TYMED_HGLOBAL:
        case TYMED_FILE:
        case TYMED_GDI:
        case TYMED_MFPICT:
        case TYMED_ENHMF:
            // The handle members of STGMEDIUM share a union, so this one assignment serves all
            // five types. The clipboard format tells OleDuplicateData what kind of handle it is
            // copying.
            dest->hGlobal =
                static_cast<HGLOBAL>(OleDuplicateData(src->hGlobal, format->cfFormat, 0));
            break;
        case TYMED_ISTREAM:
            dest->pstm = src->pstm;
            // A stream is shared and not duplicated, so both media refer to the same object and
            // each holds a reference to it.
            if (dest->pstm) dest->pstm->AddRef();
            break;
        case TYMED_ISTORAGE:
            dest->pstg = src->pstg;
            if (dest->pstg) dest->pstg->AddRef();
            break;
        default: break;
    }
    dest->tymed = src->tymed;
    dest->pUnkForRelease = src->pUnkForRelease;
    if (dest->pUnkForRelease) dest->pUnkForRelease->AddRef();
}

HRESULT STDMETHODCALLTYPE CIDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    // The enumerator works on a copy of the list as it is now; formats set later do not show up in
    // it.
    auto* e = new (std::nothrow) CEnumFormatEtc(m_formats);
    if (!e) return E_OUTOFMEMORY;
    e->AddRef();
    *out = e;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CIDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE CIDataObject::DUnadvise(DWORD)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CIDataObject::EnumDAdvise(IEnumSTATDATA**)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

// ---------------------------------------------------------------------------
// CDragSourceHelper
// ---------------------------------------------------------------------------

CDragSourceHelper::CDragSourceHelper() : m_pDragSourceHelper(nullptr)
{
    // COM must already be initialised on this thread. If the helper can't be created the object
    // still exists, and InitializeFromBitmap then answers E_FAIL.
    if (FAILED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IDragSourceHelper,
                                reinterpret_cast<void**>(&m_pDragSourceHelper))))
        m_pDragSourceHelper = nullptr;
}

CDragSourceHelper::~CDragSourceHelper()
{
    if (m_pDragSourceHelper) m_pDragSourceHelper->Release();
}

HRESULT CDragSourceHelper::InitializeFromBitmap(HBITMAP bitmap, POINT& cursor, RECT& imageRect,
                                                IDataObject* data, COLORREF colorKey)
{
    if (!m_pDragSourceHelper) return E_FAIL;
    SHDRAGIMAGE image = {};
    BITMAP info = {};
    if (bitmap && GetObjectW(bitmap, sizeof(info), &info)) {
        image.sizeDragImage.cx = info.bmWidth;
        image.sizeDragImage.cy = info.bmHeight;
    }
    image.hbmpDragImage = bitmap;
    // The offset is the cursor's place inside the image, so both arguments must use the same
    // coordinates. A cursor at (130, 80) over an image whose corner is at (100, 60) gives (30,
    // 20).
    image.ptOffset.x = cursor.x - imageRect.left;
    image.ptOffset.y = cursor.y - imageRect.top;
    image.crColorKey = colorKey;
    return m_pDragSourceHelper->InitializeFromBitmap(&image, data);
}

}  // namespace WEXA
