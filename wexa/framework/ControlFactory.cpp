// The by-name control factories' common part: a class name's constructor looked
// up in the class registry.
#include "framework/ControlFactory.h"

#include <cwchar>

#include "MControl.h"

namespace WEXA {

MControl* ConstructFromTable(const FactoryEntry* table, size_t count, MObject* owner,
                             const wchar_t* className, UINT id, CRect rect, const wchar_t* title,
                             int visible, int enabled)
{
    if (!className || !*className) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (wcscmp(table[i].className, className) != 0) continue;
        // The registry is asked again on each call, so a listed name starts to work as soon as its
        // class registers.
        ControlCreator create = FindControlClass(table[i].className);
        if (!create) return nullptr;
        ControlArgs args{owner, id, rect, title ? title : L"", visible, enabled};
        // The arguments start out as the caller's, and each case overwrites only what the entry's
        // constructor does not take. With Visible, a title "Go" and enabled 0 become "" and 1;
        // with VisibleEnabled the title is cleared but the 0 stays.
        switch (table[i].args) {
            case FactoryArgs::TitleVisibleOne: args.enabled = 1; break;
            case FactoryArgs::TitleVisible: args.enabled = 1; break;
            case FactoryArgs::VisibleOne:
            case FactoryArgs::Visible:
                args.title = L"";
                args.enabled = 1;
                break;
            case FactoryArgs::VisibleEnabled: args.title = L""; break;
            case FactoryArgs::TitleVisibleEnabled: break;
        }
        return create(args);
    }
    return nullptr;
}

}  // namespace WEXA
