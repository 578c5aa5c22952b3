#pragma once
// Puts a function of the test's own in place of one a module imports: the
// module's import table entry for `name` from `dll` is replaced while the
// patch lives, and put back when it goes. Calls the module makes through that
// entry reach the replacement, which may forward them to Original().
#include <windows.h>

namespace testutil {

class ImportPatch
{
public:
    ImportPatch(HMODULE module, const char* dll, const char* name, void* replacement);
    ~ImportPatch();
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    // False when the module does not import the function by name.
    bool Patched() const { return slot_ != nullptr; }
    void* Original() const { return original_; }

private:
    void** slot_ = nullptr;
    void* original_ = nullptr;
};

}  // namespace testutil
