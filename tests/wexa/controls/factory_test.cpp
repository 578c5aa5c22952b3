// Every class name these controls answer to builds the right class through
// both factories (the dialog's engine and a panel), with the class name the
// group rule compares; names of classes not built give null.
#include <cwchar>
#include <functional>

#include "CArea.h"
#include "CCheckButton.h"
#include "CColorButton.h"
#include "CColorPalette.h"
#include "CIconButton.h"
#include "CSwitchButton.h"
#include "CTextButton.h"
#include "CTimerButton.h"
#include "CirclePalette.h"
#include "ColorView.h"
#include "ControlRegistry.h"
#include "ControlsTestSupport.h"
#include "MButton.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "MLevelCtrl.h"
#include "MListBoxEx.h"
#include "MPalette.h"
#include "MPanel.h"
#include "MPicture.h"
#include "MRichEdit.h"
#include "MSlider.h"
#include "MSpinButton.h"
#include "MTabCtrl.h"
#include "MText.h"
#include "MenuItem.h"

using namespace WEXA;
using ctltest::RecordingDialog;

namespace {

// One row of the factory table. The two flags are independent because either factory may refuse a
// name the other accepts: TextCheckButton is built only by the dialog, MListBoxEx only by the
// panel.
struct Expect
{
    // The name passed to CreateControl, which is matched exactly and can differ from what the
    // finished control reports about itself.
    const wchar_t* name;
    // Stored as a std::function so that rows testing for unrelated C++ types can sit in one array.
    std::function<bool(MControl*)> isRightClass;
    // Often not the factory name: a control made as CRadioButton reports RadioButton, and one made
    // as CArea reports MControl. Where several classes report the same name, isRightClass is what
    // tells them apart.
    const wchar_t* className;  // GetClassNameW
    bool engine;               // the dialog's factory knows the name
    bool panel;                // the panel's factory knows it
};

// Builds the type test for a row. The dynamic_cast gives false for a null pointer, and it also
// accepts an object of a class derived from T, so it proves "at least a T" and not the exact type.
template <class T>
std::function<bool(MControl*)> Is()
{
    return [](MControl* c) { return dynamic_cast<T*>(c) != nullptr; };
}

// A new row needs a name that FindControlClass knows, even when one of its flags is false, since
// the test looks the name up before it tries either factory.
const Expect kClasses[] = {
    {L"CArea", Is<CArea>(), L"MControl", true, true},
    {L"CRoundArea", Is<CRoundArea>(), L"MControl", true, true},
    {L"MButton", Is<MButton>(), L"MControl", true, true},
    {L"CImageButton", Is<CImageButton>(), L"MControl", true, true},
    {L"MButton3", Is<MButton3>(), L"MControl", false, true},
    {L"CHelpButton", Is<CHelpButton>(), L"MControl", true, true},
    {L"CCheckButton", Is<CCheckButton>(), L"MControl", true, true},
    {L"CRadioButton", Is<CRadioButton>(), L"RadioButton", true, true},
    {L"KeyLayerButton", Is<KeyLayerButton>(), L"KeyLayerButton", false, true},
    {L"CSelectButton", Is<CSelectButton>(), L"CSelectButton", true, true},
    {L"CColorButton", Is<CColorButton>(), L"ColorButton", true, true},
    {L"CIconButton", Is<CIconButton>(), L"IconButton", true, true},
    {L"CTextButton", Is<CTextButton>(), L"MControl", true, true},
    {L"UpgradeButton", Is<UpgradeButton>(), L"MControl", false, true},
    {L"DownloadButton", Is<DownloadButton>(), L"MControl", false, true},
    {L"CSwitchButton", Is<CSwitchButton>(), L"MControl", true, true},
    {L"CTimerButton", Is<CTimerButton>(), L"MControl", true, true},
    {L"TextCheckButton", Is<TextCheckButton>(), L"MControl", true, false},
    {L"MEdit", Is<MEdit>(), L"MControl", true, true},
    // Lists, menu entries, value displays, the combo family, colours, pictures.
    {L"MListBoxEx", Is<MListBoxEx>(), L"MControl", false, true},
    {L"MenuItem", Is<MenuItem>(), L"MenuItem", true, true},
    {L"MLevelCtrl", Is<MLevelCtrl>(), L"MControl", true, true},
    {L"MProgress", Is<MProgress>(), L"MControl", true, true},
    {L"ColorView", Is<ColorView>(), L"MControl", false, true},
    {L"MComboBox", Is<MComboBox>(), L"MControl", true, true},
    {L"CComboBoxList", Is<CComboBoxList>(), L"MControl", true, false},
    {L"MPalette", Is<MPalette>(), L"MControl", true, true},
    {L"CColorPalette", Is<CColorPalette>(), L"MControl", true, true},
    {L"CColorSelect", Is<CColorSelect>(), L"MControl", true, true},
    {L"CirclePalette", Is<CirclePalette>(), L"MControl", true, true},
    {L"MPicture", Is<MPicture>(), L"MControl", true, true},
    {L"CPhotoFrame", Is<CPhotoFrame>(), L"MControl", true, true},
    {L"CSliderPicture", Is<CSliderPicture>(), L"MControl", true, true},
    {L"CGifPicture", Is<CGifPicture>(), L"MControl", true, true},
    // Rich edit fields.
    {L"MRichEdit", Is<MRichEdit>(), L"MRichEdit", true, true},
    {L"MEditEx", Is<MEditEx>(), L"MEditEx", true, true},
    {L"CSpinButton", Is<CSpinButton>(), L"CSpinButton", true, true},
    // Navigation and numeric controls, labels.
    {L"MTabCtrl", Is<MTabCtrl>(), L"MTabCtrl", true, true},
    {L"MTabLayout", Is<MTabLayout>(), L"MTabLayout", true, true},
    {L"MSlider", Is<MSlider>(), L"MSlider", true, true},
    {L"MSpinButton", Is<MSpinButton>(), L"MSpinButton", true, true},
    {L"MText", Is<MText>(), L"MText", true, true},
};

}  // namespace

namespace factorytest {

// Gives each test a fresh dialog and a panel inside it, so controls made by one test cannot be
// found by another.
class FactoryTest : public ::testing::Test
{
protected:
    // A failed ASSERT here makes GoogleTest skip the test body but still run TearDown, which is
    // why panel and ownPanel carry initial values that TearDown can read.
    void SetUp() override
    {
        ASSERT_NE(dialog.Create(nullptr, L"factory", WS_POPUP, 0, CRect(0, 0, 300, 200)), nullptr);
        // An MTabLayout serves as the panel. The cast is unchecked and relies on that class
        // deriving from MPanel.
        panel = static_cast<MPanel*>(
            dialog.CreateControl(L"MTabLayout", 500, CRect(0, 0, 300, 200), L"", 1, 1));
        // Fallback for when the dialog's factory gives no layout. A panel made with new has to be
        // handed the paint manager explicitly, and the fixture then has to delete it.
        if (!panel) {
            panel = new MPanel(&dialog, 500, CRect(0, 0, 300, 200), 1);
            panel->SetManager(dialog.GetPaintManager());
            ownPanel = true;
        }
    }
    void TearDown() override
    {
        // Only the hand-made panel is deleted here, and before the window goes, because the panel
        // was constructed with the dialog as its owner. A panel that came from the factory is left
        // to the dialog.
        if (ownPanel) delete panel;
        dialog.DestroyWindow();
    }
    RecordingDialog dialog;
    MPanel* panel = nullptr;
    bool ownPanel = false;
};

}  // namespace factorytest

using factorytest::FactoryTest;

// Runs each row through both factories. A false flag is tested as strictly as a true one: the
// refused name must give null, so a class added to a factory also needs its flag changed here.
TEST_F(FactoryTest, EveryNameBuildsItsClassInTheFactoriesThatKnowIt)
{
    // The counter is raised before each call, so a row uses two ids of its own: the first row
    // takes 11 for the dialog and 12 for the panel, the next 13 and 14.
    UINT id = 10;
    for (const Expect& e : kClasses) {
        // All rows share the same assertion lines, so the trace is what tells which class failed.
        // Streaming the wide text through testing::Message makes it printable.
        SCOPED_TRACE(testing::Message() << "class " << std::wstring(e.name).c_str());
        ASSERT_NE(FindControlClass(e.name), nullptr);
        MControl* made = dialog.CreateControl(e.name, ++id, CRect(1, 2, 41, 22), L"T", 1, 0);
        if (e.engine) {
            // Fatal on purpose, because the checks below dereference the pointer. It ends the
            // whole test, so rows after a missing class are not examined in that run.
            ASSERT_NE(made, nullptr);
            EXPECT_TRUE(e.isRightClass(made));
            EXPECT_STREQ(made->GetClassNameW(), e.className);
            EXPECT_TRUE(made->IsClass(e.className));
            EXPECT_EQ(made->GetManager(), dialog.GetPaintManager());
            // The owner is checked because the group rule works per owner. A control from the
            // dialog must name the dialog, while one from the panel must name the panel, not the
            // dialog around it.
            EXPECT_EQ(made->GetParantObject(), &dialog);
            EXPECT_EQ(made->GetRect(), CRect(1, 2, 41, 22));
        } else {
            EXPECT_EQ(made, nullptr);
        }
        made = panel->CreateControl(e.name, ++id, CRect(1, 2, 41, 22), L"T", 1, 0);
        if (e.panel) {
            ASSERT_NE(made, nullptr);
            EXPECT_TRUE(e.isRightClass(made));
            EXPECT_STREQ(made->GetClassNameW(), e.className);
            EXPECT_EQ(made->GetParantObject(), panel);
        } else {
            EXPECT_EQ(made, nullptr);
        }
    }
}

// The last two arguments of CreateControl are visible and enabled. The cases pass values that
// differ from the expected result where a class ignores an argument, so a constructor that starts
// using it is noticed.
TEST_F(FactoryTest, ArgumentsReachTheConstructors)
{
    // Buttons take the title and the enabled flag; areas and swatches neither.
    auto* button =
        dynamic_cast<MButton*>(dialog.CreateControl(L"MButton", 1, CRect(), L"OK", 1, 0));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetTitle(), CString(L"OK"));
    EXPECT_EQ(button->IsEnabled(), 0);
    // Enabled is passed as 0 and the area still reports 1, which shows that the flag is dropped.
    auto* area = dynamic_cast<CArea*>(dialog.CreateArea(L"CArea", 2, CRect(), L"x", 1, 0));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->IsEnabled(), 1);
    auto* edit = dynamic_cast<MEdit*>(dialog.CreateControl(L"MEdit", 3, CRect(), L"hint", 1, 1));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->m_strTipInfo, CString(L"hint"));  // the text is the placeholder
    EXPECT_TRUE(edit->GetTitleEx().IsEmpty());
    // "(title, visible, 1)" in the panel: enabled forced on.
    auto* layer = dynamic_cast<KeyLayerButton*>(
        panel->CreateControl(L"KeyLayerButton", 4, CRect(), L"Fn1", 1, 0));
    // Created with enabled 0, yet it must report 1. Its group name also starts out as the class
    // name and not empty, so key-layer buttons with no name set share a group.
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->IsEnabled(), 1);
    EXPECT_EQ(layer->GetGroupName(), CString(L"KeyLayerButton"));
    auto* swatch = dynamic_cast<CColorButton*>(
        panel->CreateControl(L"CColorButton", 5, CRect(), L"ignored", 1, 1));
    ASSERT_NE(swatch, nullptr);
    EXPECT_TRUE(swatch->GetTitle().IsEmpty());
}

TEST_F(FactoryTest, NamesOfClassesNotBuiltGiveNull)
{
    // The class names of these controls as GetClassNameW reports them are not
    // factory names; nor are near misses.
    // Classes made only with new (the colour swatch face, the logon field,
    // the drop-down window) have no factory name either.
    for (const wchar_t* name :
         {L"RadioButton", L"ColorButton", L"IconButton", L"medit", L"MButton ", L"CArea2", L"",
          L"CColorCombo", L"CLogonEdit", L"CComboBoxWnd", L"MTabCtrl ", L"mtext"}) {
        // The same id can be used for each attempt because nothing is built. The list shows that
        // matching respects case and trailing blanks: medit and "MButton " both fail although
        // MEdit and MButton exist.
        EXPECT_EQ(dialog.CreateControl(name, 1, CRect(), L"", 1, 1), nullptr);
        EXPECT_EQ(panel->CreateControl(name, 1, CRect(), L"", 1, 1), nullptr);
    }
    // Listed names of classes that have not registered create nothing.
    for (const wchar_t* name : {L"MEditEx", L"MRichEdit", L"MComboBox", L"MenuItem", L"MText",
                                L"MProgress", L"KeyboardCtrl", L"MatrixScreen"}) {
        // Registered names are skipped, so this loop only asserts that a name without a registered
        // class yields null from both factories.
        if (FindControlClass(name)) continue;
        EXPECT_EQ(dialog.CreateControl(name, 1, CRect(), L"", 1, 1), nullptr);
        EXPECT_EQ(panel->CreateControl(name, 1, CRect(), L"", 1, 1), nullptr);
    }
}
