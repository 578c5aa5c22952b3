/*
 * Reference counting and fixed answers for a read-only IStream. Each successful QueryInterface
 * adds a reference that its caller must release, and the object deletes itself when the count
 * reaches zero, so it has to be created with new.
 */
#include "framework/StreamBase.h"

namespace WEXA {

HRESULT STDMETHODCALLTYPE StreamBase::QueryInterface(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
        *out = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE StreamBase::AddRef()
{
    return ULONG(::InterlockedIncrement(&m_refs));
}

ULONG STDMETHODCALLTYPE StreamBase::Release()
{
    const ULONG left = ULONG(::InterlockedDecrement(&m_refs));
    // The virtual destructor lets this destroy the derived stream. The count is returned from a
    // local, since m_refs is gone after the delete.
    if (left == 0) delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE StreamBase::Write(const void*, ULONG, ULONG*)
{
    return STG_E_ACCESSDENIED;
}

HRESULT STDMETHODCALLTYPE StreamBase::SetSize(ULARGE_INTEGER)
{
    return STG_E_ACCESSDENIED;
}

HRESULT STDMETHODCALLTYPE StreamBase::Commit(DWORD)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StreamBase::Revert()
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StreamBase::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}

HRESULT STDMETHODCALLTYPE StreamBase::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}

}  // namespace WEXA
