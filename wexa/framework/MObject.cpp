// MObject: the two upward channels of the control protocol.
#include "MObject.h"

#include <cwchar>

namespace WEXA {

// Gives the base answers of the object tree: no class names, and 0 for both calls that children
// make to their parent.
MObject::~MObject() = default;

// Exact, case-sensitive match with the object's own name; base classes are not considered, and a
// null on either side gives 0.
int MObject::IsClass(const wchar_t* name)
{
    const wchar_t* own = GetClassNameW();
    if (!name || !own) return 0;
    return wcscmp(own, name) == 0 ? 1 : 0;
}

const wchar_t* MObject::GetClassNameW() const
{
    return nullptr;
}
const wchar_t* MObject::GetObjectClass()
{
    return nullptr;
}
const wchar_t* MObject::BaseObjectClassName()
{
    return nullptr;
}
LONG MObject::OnBaseMessage(UINT, UINT, UINT_PTR, LONG_PTR)
{
    return 0;
}
LONG MObject::OnControlUpdate(CRect, int, MControl*)
{
    return 0;
}

}  // namespace WEXA
