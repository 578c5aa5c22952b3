#pragma once
// StreamBase: what the library's read-only streams over a picture's bytes
// share. It counts its references (from any thread) and answers the
// interfaces a stream has; a write, a size change or a region lock is
// refused, and a commit or a revert has nothing to do. A stream derived from
// it gives its reads, seeks, copies, statistics and clones.
#include <windows.h>
#include <objidl.h>

namespace WEXA {

class StreamBase : public IStream
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override;
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override;
    HRESULT STDMETHODCALLTYPE Revert() override;
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override;
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override;

protected:
    // Made with one reference (the maker's); the last Release deletes it.
    StreamBase() = default;
    virtual ~StreamBase() = default;
    StreamBase(const StreamBase&) = delete;
    StreamBase& operator=(const StreamBase&) = delete;

private:
    LONG m_refs = 1;
};

}  // namespace WEXA
