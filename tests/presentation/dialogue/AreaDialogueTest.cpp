// Area dialogue boxes on the manual clock: the line timeline of an instant box, the fade
// timings, typing by whole code points, the player test, and leaving the area.
#include "engine/core/SceneManager.hpp"
#include "presentation/dialogue/Area_Dialogue.hpp"
#include "presentation/dialogue/Dialogue.hpp"
#include "presentation/dialogue/GUI_Helper.hpp"
#include "tests/presentation/PresentationTestSupport.hpp"

namespace presentationtest {
namespace {

using namespace engine;
using zarvo::Mossgate::Area_Dialogue;
using zarvo::Mossgate::Dialogue;

// Fixture with a dialogue box under a canvas, its label, and an object tagged as the player. The
// tests call the trigger methods themselves, so no physics is involved, and then advance the clock
// with At or Frames. The box starts inactive, so an active box means that an area opened it.
class AreaDialogueTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        auto& canvas = GameObject::Create("Canvas");
        box = &GameObject::Create("Box", &canvas);
        box->AddComponent<RectTransform>();
        box->AddComponent<engine::Image>();
        text = &GameObject::Create("Text", box).AddComponent<Label>();
        view = &box->AddComponent<Dialogue>();
        box->SetActive(false);
        player = &GameObject::Create("Me");
        player->SetTag("Player");
    }
    // Returns the area before its first frame, so a test can still set the fade and typing
    // options.
    Area_Dialogue& Area(std::vector<std::string> lines) {
        auto& o = GameObject::Create("Area");
        auto& a = o.AddComponent<Area_Dialogue>();
        a.dialogueBox = box;
        a.dialogue = std::move(lines);
        return a;
    }
    // The text shown after running frames of 0.1 s up to game time `t`.
    const std::string& At(double t) {
        while (clock->Now() + 1e-9 < t) Frames(1, 0.1);
        // A reference to the live label text, not a copy: it changes with later frames and has to
        // be compared at once.
        return text->text;
    }

    GameObject* box = nullptr;
    Label* text = nullptr;
    Dialogue* view = nullptr;
    GameObject* player = nullptr;
};

TEST_F(AreaDialogueTest, InstantLinesFollowEachOtherAndTheBoxOpensAgainOnTheNextStay) {
    auto& area = Area({"하나", "둘", "셋"});
    Frames(1, 0.1);
    area.OnTriggerEnter2D(*player);
    EXPECT_TRUE(box->ActiveSelf());
    EXPECT_FALSE(area.isFinished);
    EXPECT_EQ(text->text, "하나");
    EXPECT_EQ(At(4.2), "하나");
    EXPECT_EQ(At(4.5), "둘");
    EXPECT_EQ(At(8.4), "둘");
    EXPECT_EQ(At(8.7), "셋");
    At(12.9);
    EXPECT_FALSE(box->ActiveSelf());
    EXPECT_FALSE(area.isFinished) << "inactive for three more seconds";
    // The box closed before 12.9 s, so the three seconds of rest are over by now.
    At(16);
    EXPECT_TRUE(area.isFinished);
    // A stay and not a second enter: a player who never left the area can start the dialogue again
    // once isFinished is true.
    area.OnTriggerStay2D(*player);
    EXPECT_EQ(text->text, "하나");
}

TEST_F(AreaDialogueTest, FadingBoxAndTextTakeTheLongerFadeAndCloseInTheBoxFade) {
    auto& area = Area({"안녕"});
    area.isFadeDialogue = true;
    area.fadeText = true;
    Frames(1, 0.1);
    area.OnTriggerEnter2D(*player);
    // Frames are 0.1 s long, so this stops at 0.6 s, with the text fade still under way.
    At(0.55);
    EXPECT_LT(text->color.a, 1.0f);
    At(1.0);  // 0.1 + 0.8 and one frame
    EXPECT_FLOAT_EQ(text->color.a, 1.0f);
    EXPECT_EQ(text->text, "안녕");
    // Leaves while the line is still showing. From 1.0 s on the text fades with the box; it is
    // still visible at 1.3 s, and by 1.7 s the box is off and the text cleared.
    area.OnTriggerExit2D(*player);
    At(1.3);
    EXPECT_GT(text->color.a, 0.0f);
    At(1.7);
    EXPECT_FALSE(box->ActiveSelf());
    EXPECT_EQ(text->text, "");
}

// The emoji takes four bytes in UTF-8, so typing byte by byte would show broken text between "a"
// and "a😀".
TEST_F(AreaDialogueTest, TypingShowsWholeCodePointsAndOthersDoNotTrigger) {
    auto& area = Area({"a😀b"});
    area.typedText = true;
    area.isInstantDialogue = true;
    Frames(1, 0.1);
    auto stranger = &GameObject::Create("Other");
    area.OnTriggerEnter2D(*stranger);
    EXPECT_FALSE(box->ActiveSelf()) << "only the local player's object";
    area.OnTriggerEnter2D(*player);
    // Starts with the text right after the enter, which is still empty. Only changes are added
    // below, so the list gives the order of the steps whatever number of frames each one lasts.
    std::vector<std::string> seen{text->text};
    for (int i = 0; i < 12; ++i) {
        Frames(1, 0.05);
        if (seen.back() != text->text) seen.push_back(text->text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"", "a", "a😀", "a😀b"}));
}

// With no line to show, the box opens and closes within the enter call. The three seconds of rest
// still apply, from 0.1 s to about 3.1 s, so an empty area cannot start again at once.
TEST_F(AreaDialogueTest, AnEmptyLineListOpensAndClosesAtOnce) {
    auto& area = Area({});
    Frames(1, 0.1);
    area.OnTriggerEnter2D(*player);
    EXPECT_FALSE(box->ActiveSelf());
    EXPECT_FALSE(area.isFinished);
    At(3.3);
    EXPECT_TRUE(area.isFinished);
}

}  // namespace
}  // namespace presentationtest
