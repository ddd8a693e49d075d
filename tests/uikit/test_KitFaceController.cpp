// The face controller: the state a control is in, the setting objects of that state, and the
// face answers with and without them.
#include <gtest/gtest.h>

#include "uikit/Kit3DCaption.h"
#include "uikit/KitBevel.h"
#include "uikit/KitFaceController.h"

using namespace nemrix;

namespace {

// Checks how a control's conditions select a state and how that state's settings answer questions
// about its look. The fake edit reports its conditions from plain flags that the tests set. The
// controller asks for them through the state interfaces, picks the state object for the resulting
// state, and looks through the setting names listed there for an object of the wanted class. If
// there is no state object, the control's own answers count. The registered states are shared, so
// the fixture registers them before each test and frees them afterwards.
class FakeEdit : public QObject, public IKitFaceState, public IKitEditState {
public:
    bool focused = false, hot = false, enabled = true, modified = false, readOnly = false, error = false;
    bool IsFocusedState() const override { return focused; }
    bool IsHotState() const override { return hot; }
    bool IsEnabledState() const override { return enabled; }
    bool IsTransparentState() const override { return true; }
    bool IsThemedState() const override { return false; }
    TColor GetColorState() const override { return clWindow; }
    bool IsCtlXPState() const override { return true; }
    bool IsCtl3DState() const override { return false; }
    bool IsModifiedState() const override { return modified; }
    bool IsReadOnlyState() const override { return readOnly; }
    bool IsErrorState() const override { return error; }
};

class FaceControllerTest : public ::testing::Test {
protected:
    FaceControllerTest() { KitRegisterFaceStates(); }
    // The controller member is built before the states are registered and destroyed after they are
    // freed here, so its constructor and destructor cannot count on them.
    ~FaceControllerTest() override { KitFreeFaceStates(); }
    TKitFaceController controller;
    FakeEdit edit;
};

}  // namespace

TEST_F(FaceControllerTest, TheFirstMatchingRegisteredStateApplies) {
    for (const char* name : {"Disabled", "Error", "Focused", "ReadOnly", "Hot", "Pressed", "Modified", "Normal"})
        controller.AddState(KitFaceStateKey(name));
    struct Case {
        bool focused, hot, enabled, modified, readOnly, error;
        int state;  // index into the states added above
    } const cases[] = {
        {true, false, false, false, false, false, 0},  // disabled and focused: Disabled
        {false, false, true, false, false, true, 1},   // Error
        {true, false, true, true, false, false, 2},    // focused and modified: Focused
        {false, true, true, false, true, false, 3},    // read-only before hot
        {false, true, true, true, false, false, 4},    // hot before modified
        {false, false, true, true, false, false, 6},   // Modified (an edit is never pressed)
        {false, false, true, false, false, false, 7},  // Normal
    };
    for (const Case& c : cases) {
        // The edit is shared by all cases, so every flag is set anew and none is left over from
        // the case before.
        edit.focused = c.focused;
        edit.hot = c.hot;
        edit.enabled = c.enabled;
        edit.modified = c.modified;
        edit.readOnly = c.readOnly;
        edit.error = c.error;
        EXPECT_EQ(controller.CurrentState(&edit), controller.State(c.state)) << c.state;
    }
    // A control without the state interfaces is enabled and in none of the conditions.
    QObject plain;
    EXPECT_EQ(controller.CurrentState(&plain), controller.State(7));
}

TEST_F(FaceControllerTest, WithoutAStateObjectTheControlKeepsItsOwnLook) {
    // The colour is set before the object is moved into the controller, since this pointer is
    // empty afterwards.
    auto color = std::make_unique<TKitColorObject>();
    color->SetColor(0x0000FF);
    controller.SettingObjects().AddSetting(std::move(color), "Red");
    controller.AddState(KitFaceStateKey("Normal"))->SetSettings({"Red"});
    EXPECT_EQ(controller.FaceColor(&edit), 0x0000FF);
    edit.hot = true;  // no "Hot" state object
    // There is no fallback to the Normal object: the missing Hot object gives null, and the edit's
    // own colour and transparency are used.
    EXPECT_EQ(controller.CurrentState(&edit), nullptr);
    EXPECT_EQ(controller.FaceColor(&edit), clWindow);
    EXPECT_TRUE(controller.FaceTransparent(&edit));
    EXPECT_EQ(controller.FaceFont(&edit), nullptr);
    QObject plain;
    EXPECT_EQ(controller.FaceColor(&plain), 0x0000FF);  // Normal applies
    controller.ClearStates();
    // Without state objects and without the state interfaces there is no own colour to ask for, so
    // the background colour is the last resort.
    EXPECT_EQ(controller.FaceColor(&plain), clBackground);
}

TEST_F(FaceControllerTest, SettingsAreNamedFoundByClassAndResolvedByName) {
    TKitCFCSettingObjects& settings = controller.SettingObjects();
    // A null object is refused with -1 and takes no index, so the next one still gets 0.
    EXPECT_EQ(settings.AddSetting(nullptr), -1);
    EXPECT_EQ(settings.AddSetting(std::make_unique<TFont>()), 0);
    EXPECT_EQ(settings.AddSetting(std::make_unique<TFont>()), 1);
    // An unnamed setting gets its class name and a number.
    EXPECT_EQ(settings.Name(0), "TFont0");
    EXPECT_EQ(settings.Name(1), "TFont1");
    settings.AddSetting(std::make_unique<TKitFxCaption>(), "Fx");
    auto ctl = std::make_unique<TKitCtlSettings>();
    ctl->SetFlag(0, true);
    ctl->SetFlag(1, false);
    // Flags that were not set are left out of the description, while one set to false is listed.
    EXPECT_EQ(ctl->GetDescription(), "Transp.: True, CtlXP: False");
    settings.AddSetting(std::move(ctl), "Ctl");

    TKitCFCStateObject* focused = controller.AddState(KitFaceStateKey("Focused"));
    focused->SetSettings({"TFont1", "Gone", "Fx", "Ctl", "TFont0"});
    // Loading drops names without an object, here "Gone", and keeps the order of the rest.
    controller.Loaded();
    EXPECT_EQ(focused->Settings(), (std::vector<std::string>{"TFont1", "Fx", "Ctl", "TFont0"}));
    edit.focused = true;
    // The order in the state's list decides, not the order in which the settings were added:
    // TFont1 comes first there.
    EXPECT_EQ(controller.FaceFont(&edit), settings.Object(1));
    // A 3D caption question is answered by the effect caption (a 3D caption itself).
    EXPECT_EQ(controller.Face3DCaption(&edit), settings.Find("Fx"));
    EXPECT_EQ(controller.FaceBevel(&edit), nullptr);
    EXPECT_TRUE(controller.FaceTransparent(&edit));
    EXPECT_FALSE(controller.FaceThemed(&edit));

    // A removed object is no longer answered.
    settings.RemoveSetting(settings.Object(1));
    // The state now answers with the next font in its list.
    EXPECT_EQ(controller.FaceFont(&edit), settings.Find("TFont0"));

    // Copies carry the objects, names and states.
    TKitFaceController copy;
    copy.Assign(controller);
    ASSERT_EQ(copy.SettingObjects().Count(), 3);
    // The copy has objects of its own, so the pointers differ while the descriptions match.
    EXPECT_NE(copy.SettingObjects().Find("Ctl"), settings.Find("Ctl"));
    EXPECT_EQ(copy.SettingObjects().Find("Ctl")->GetDescription(), "Transp.: True, CtlXP: False");
    EXPECT_EQ(copy.State(0)->Settings(), (std::vector<std::string>{"Fx", "Ctl", "TFont0"}));
}

TEST_F(FaceControllerTest, StoredKindsAndColourDescriptions) {
    TKitCFCStateObject state(&controller);
    state.ReadKind({2, 1, 0, 0, 2, 2, 2});
    EXPECT_EQ(state.Key(), KitFaceStateKey("Hot"));
    // A recognised list is written back with the same values it was read from.
    EXPECT_EQ(state.WriteKind(), (std::vector<int>{2, 1, 0, 0, 2, 2, 2}));
    // Values that match no registered state select Normal.
    state.ReadKind({9, 9});
    EXPECT_EQ(state.Key(), KitFaceStateKey("Normal"));
    state.ReadKind({0, 0, 0, 0, 0, 0});  // six values: "Disabled" needs the seventh
    EXPECT_EQ(state.Key(), KitFaceStateKey("Normal"));

    struct Case {
        // A colour with a known name is described by it, even if it was given as a number. Others
        // are written as a dollar sign and eight hex digits.
        TColor color;
        const char* text;
    } const colours[] = {{clBtnFace, "clBtnFace"}, {0x0000FF, "clRed"}, {0x123456, "$00123456"}, {clNone, "clNone"}};
    for (const Case& c : colours) {
        TKitColorObject object;
        object.SetColor(c.color);
        EXPECT_EQ(object.GetDescription(), c.text);
    }
}
