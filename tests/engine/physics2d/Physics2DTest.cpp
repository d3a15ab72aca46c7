/*
 * Steps a small 2D world by hand and checks what its triggers report and what its spatial queries
 * find. The tests build objects through the fixture's helpers, whose TriggerJournal components
 * append each report they hear as a line of text to the fixture's shared `reports`. Take empties
 * that list, so a check sees just the lines since the last Take, and a phase whose lines are not
 * taken spills into the next one. Expected lists compare order as well as content, which pins who
 * hears a contact first. Query tests mostly run no step at all: a change to an object has to show
 * in the very next query.
 */
#include "engine/physics2d/Physics2D.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/physics2d/BoxCollider2D.hpp"
#include "engine/physics2d/CircleCollider2D.hpp"
#include "engine/physics2d/ITriggerListener2D.hpp"
#include "engine/physics2d/PolygonCollider2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/time/Time.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using engine::BoxCollider2D;
using engine::CircleCollider2D;
using engine::Collider2D;
using engine::GameObject;
using engine::Physics2D;
using engine::Rigidbody2D;
using engine::Vector2;

// Writes "<object> Enter|Stay|Exit <other object>" for every trigger report it hears.
class TriggerJournal : public engine::Component, public engine::ITriggerListener2D {
public:
    // Borrowed from the fixture and dereferenced by Note without a check, so it has to be set
    // before the first step that can report to this object.
    std::vector<std::string>* out = nullptr;
    void OnTriggerEnter2D(Collider2D& other) override { Note("Enter", other); }
    void OnTriggerStay2D(Collider2D& other) override { Note("Stay", other); }
    void OnTriggerExit2D(Collider2D& other) override { Note("Exit", other); }

private:
    // The listener's own name comes first, so one contact between two journals leaves two lines,
    // such as "Coin Enter Player" and "Player Enter Coin".
    void Note(const char* what, Collider2D& other) { out->push_back(Name() + " " + what + " " + other.Name()); }
};

class Physics2DTest : public EngineTest {
protected:
    // Physics2D's settings are static and would outlive a test, so they are reset on both sides of
    // it: a test starts from the defaults whatever ran before, and the layers and pairs it ignores
    // do not leak into later ones.
    void SetUp() override {
        EngineTest::SetUp();
        Physics2D::ResetSettings();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Physics2D::ResetSettings();
    }
    // One physics step per frame.
    void Steps(int count) { Frames(count, engine::Time::FixedDeltaTime()); }

    // A solid circle of radius 0.5 with its own body, dynamic unless `kinematic` is set. Its
    // collider is no trigger, so two creatures that overlap report nothing until one of the
    // colliders is made a trigger.
    GameObject& Creature(const std::string& name, Vector2 at, bool kinematic = false) {
        auto& o = GameObject::Create(name);
        o.SetPosition({at.x, at.y, 0});
        o.AddComponent<Rigidbody2D>().SetKinematic(kinematic);
        o.AddComponent<CircleCollider2D>().radius = 0.5f;
        o.AddComponent<TriggerJournal>().out = &reports;
        return o;
    }
    // A trigger box without a body of its own. `size` is the full width and height, so {1, 1}
    // spans half a unit to each side of `at`. The collider is returned rather than the object;
    // move the object or change its layer through Owner().
    BoxCollider2D& Trigger(const std::string& name, Vector2 at, Vector2 size) {
        auto& o = GameObject::Create(name);
        o.SetPosition({at.x, at.y, 0});
        o.AddComponent<TriggerJournal>().out = &reports;
        auto& box = o.AddComponent<BoxCollider2D>();
        box.size = size;
        box.isTrigger = true;
        return box;
    }
    // Swaps an empty list in and hands the old lines out. `reports` itself stays the same object,
    // so the pointers held by the journals remain valid.
    std::vector<std::string> Take() { return std::exchange(reports, {}); }

    std::vector<std::string> reports;
};

TEST_F(Physics2DTest, TriggerReportsEnterEveryStepStayThenExitToBothSides) {
    Trigger("Coin", {0, 0}, {1, 1});
    auto& player = Creature("Player", {5, 0});
    Steps(1);
    EXPECT_TRUE(Take().empty());

    // The move is pending until the step applies it, and overlaps are looked for after that: the
    // circle then spans x 0 to 1 against the coin's -0.5 to 0.5, so Enter comes in the same step.
    player.GetComponent<Rigidbody2D>()->MovePosition({0.5f, 0});
    Steps(1);
    EXPECT_EQ(player.Position().x, 0.5f);  // moved in the step
    EXPECT_EQ(Take(), (std::vector<std::string>{"Coin Enter Player", "Player Enter Coin"}));
    Steps(2);
    // Two steps give two pairs of Stay. The step that reported Enter added no Stay of its own.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Coin Stay Player", "Player Stay Coin", "Coin Stay Player",
                                                "Player Stay Coin"}));

    player.SetPosition({5, 0, 0});  // moving the object itself counts as well
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Coin Exit Player", "Player Exit Coin"}));
    Steps(1);
    EXPECT_TRUE(Take().empty());
}

// A circle meets a box once it reaches the box's skin (0.01 round it, rounded at the
// corners); the step decides the plain cases without the exact test, which must agree.
TEST_F(Physics2DTest, CirclesMeetBoxesAtTheirSkinAlongEdgesAndRoundCorners) {
    struct Case {
        Vector2 at;  // the circle's centre; its radius is 0.5, the box spans -1..1
        bool touches;
    };
    // Along an edge the limit for the centre is 1 + 0.01 + 0.5 = 1.51, so 1.505 touches and 1.52
    // does not. At a corner the distance to (1, 1) counts: 0.36 * 1.414 = 0.509 is within 0.51,
    // while 0.362 * 1.414 = 0.512 is beyond it.
    const Case cases[] = {
        {{0, 0}, true},
        {{1.2f, 0}, true},
        {{1.505f, 0}, true},
        {{1.52f, 0}, false},
        {{0, -1.505f}, true},
        {{0, -1.52f}, false},
        {{1.35f, 1.35f}, true},
        {{1.36f, 1.36f}, true},
        {{1.362f, 1.362f}, false},  // inside the box's squared-off corner, outside the skin's round one
        {{3, 3}, false},
    };
    Trigger("Box", {0, 0}, {2, 2});
    auto& ball = Creature("Ball", {10, 10});
    for (const Case& c : cases) {
        ball.SetPosition({c.at.x, c.at.y, 0});
        Steps(1);
        const auto heard = Take();
        // Enter and Stay both count as touching, so the check asks about the overlap alone and not
        // about what the previous case left behind.
        const bool touching = std::count(heard.begin(), heard.end(), "Ball Enter Box") +
                                  std::count(heard.begin(), heard.end(), "Ball Stay Box") >
                              0;
        EXPECT_EQ(touching, c.touches) << c.at.x << ", " << c.at.y;
        // Back out of reach before the next case, with the Exit lines of that step thrown away, so
        // that each case starts from no contact.
        ball.SetPosition({10, 10, 0});
        Steps(1);
        Take();
    }
}

TEST_F(Physics2DTest, VelocityMovesBodiesEachStepIntoTriggersUnlessStaticOrMovedByHand) {
    // The gate spans x 2.5 to 3.5, so a circle of radius 0.5 meets it while its centre is between
    // about 2 and 4. One of the three steps has to leave the runner there.
    Trigger("Gate", {3, 0}, {1, 4});
    auto& runner = Creature("Runner", {0, 0});
    auto& still = Creature("Still", {0, 10});
    auto& placed = Creature("Placed", {0, 20}, true);
    runner.GetComponent<Rigidbody2D>()->velocity = {50, 0};
    still.GetComponent<Rigidbody2D>()->velocity = {50, 0};
    still.GetComponent<Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Static;
    placed.GetComponent<Rigidbody2D>()->velocity = {50, 0};
    placed.GetComponent<Rigidbody2D>()->MovePosition({-5, 20});
    Steps(1);
    const float step = static_cast<float>(engine::Time::FixedDeltaTime());
    EXPECT_FLOAT_EQ(runner.Position().x, 50 * step);
    EXPECT_EQ(still.Position().x, 0) << "static bodies never move on their own";
    EXPECT_EQ(placed.Position().x, -5) << "a pending move wins over the velocity";
    Steps(2);
    // The pending move used up the first step, so the velocity counts only for the two steps
    // since.
    EXPECT_FLOAT_EQ(placed.Position().x, -5 + 2 * 50 * step);
    EXPECT_NE(std::find(reports.begin(), reports.end(), "Runner Enter Gate"), reports.end())
        << "the moved body meets the trigger it runs into";
}

TEST_F(Physics2DTest, ForcesChangeTheVelocityOfDynamicBodiesByTheirMassAndDragSlowsThem) {
    auto& heavy = Creature("Heavy", {0, 0});
    auto& ghost = Creature("Ghost", {0, 5}, true);
    Rigidbody2D& h = *heavy.GetComponent<Rigidbody2D>();
    Rigidbody2D& g = *ghost.GetComponent<Rigidbody2D>();
    h.mass = 2;
    // The two forces sum to (20, 4); divided by the mass of 2 that is an acceleration of (10, 2),
    // hence the factors 10 and 2 below.
    h.AddForce({10, 0});
    h.AddForce({10, 4});
    g.AddForce({10, 0});
    Steps(1);
    const float step = static_cast<float>(engine::Time::FixedDeltaTime());
    EXPECT_FLOAT_EQ(h.velocity.x, 10 * step) << "forces add up and divide by the mass";
    EXPECT_FLOAT_EQ(h.velocity.y, 2 * step);
    // The velocity is updated before the position: the body already moves at 10 * step during the
    // step in which the force acts. Moving with the old velocity would leave it at 0.
    EXPECT_FLOAT_EQ(heavy.Position().x, 10 * step * step);
    EXPECT_EQ(g.velocity, (Vector2{})) << "kinematic bodies ignore forces";
    Steps(1);
    EXPECT_FLOAT_EQ(h.velocity.x, 10 * step) << "a force acts for one step";
    h.drag = 1;
    Steps(1);
    // Drag divides the velocity by 1 + drag * step instead of subtracting from it, so a positive
    // drag shrinks the velocity without ever turning it round.
    EXPECT_FLOAT_EQ(h.velocity.x, 10 * step / (1 + step));
}

TEST_F(Physics2DTest, TriggerSwitchedOnLaterReportsWhatAlreadyOverlapsIt) {
    // A kinematic body resting on a static trigger still meets it.
    auto& box = Trigger("Drop", {0, 0}, {1, 1});
    box.SetEnabled(false);
    Creature("Player", {0.2f, 0}, /*kinematic=*/true);
    Steps(5);
    EXPECT_TRUE(Take().empty());

    box.SetEnabled(true);
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Drop Enter Player", "Player Enter Drop"}));

    box.SetEnabled(false);  // switched off again: the other side hears Exit at once
    // No step runs between the switch and this check. The partner's line comes first here, while
    // in the step's own Enter above the trigger was told first.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Player Exit Drop", "Drop Exit Player"}));
    Steps(1);
    EXPECT_TRUE(Take().empty());
}

// Throws from every report, to show that one failing listener stops neither the others nor
// the step.
class Faulty : public engine::Component, public engine::ITriggerListener2D {
public:
    void OnTriggerEnter2D(Collider2D&) override { throw std::runtime_error("broken pickup"); }
};

TEST_F(Physics2DTest, DestroyedPartnersAndFailingListenersLeaveTheOthersReported) {
    auto& coin = GameObject::Create("Coin");
    // The throwing component is added before the journal, so the journal's line shows that the
    // exception was caught before the remaining listeners were told, and the log check shows that
    // it was not swallowed silently.
    coin.AddComponent<Faulty>();
    coin.AddComponent<TriggerJournal>().out = &reports;  // after the faulty one
    auto& box = coin.AddComponent<BoxCollider2D>();
    box.isTrigger = true;
    auto& player = Creature("Player", {0, 0});
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Coin Enter Player", "Player Enter Coin"}));
    EXPECT_TRUE(Logged("broken pickup"));

    engine::Destroy(coin);  // taken: both sides hear Exit when it goes at the frame's end
    Steps(1);
    // Destruction waits for the end of the frame, so the step inside that frame still finds the
    // overlap and reports Stay before the removal sends Exit.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Coin Stay Player", "Player Stay Coin", "Player Exit Coin",
                                                "Coin Exit Player"}));
    Steps(2);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), player.GetComponent<Collider2D>());
}

// Switches a collider off when it hears its first report.
class Switcher : public engine::Component, public engine::ITriggerListener2D {
public:
    // Has to be set before the first report; it may belong to another object than the one
    // listening.
    Collider2D* victim = nullptr;
    void OnTriggerEnter2D(Collider2D&) override { victim->SetEnabled(false); }
};

// A report that takes a collider out of the world leaves the step's later reports of it
// unsaid (and its partner hears it leave), though the step found its pairs before.
TEST_F(Physics2DTest, AColliderTakenOutByAReportIsNotReportedLaterInTheStep) {
    auto& coin = Trigger("Coin", {0, 0}, {1, 1});
    auto& gem = Trigger("Gem", {0, 0}, {1, 1});
    coin.Owner().AddComponent<Switcher>().victim = &gem;
    Creature("Player", {0, 0});
    Steps(1);
    // The coin's journal was added before its Switcher, so its line comes first. Switching the gem
    // off then sends both Exit lines from inside that same report, before the player hears of the
    // coin. The gem's own pair was already found, yet no Enter for it follows.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Coin Enter Player", "Player Exit Gem", "Gem Exit Player",
                                                "Player Enter Coin"}));
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Coin Stay Player", "Player Stay Coin"}));
}

TEST_F(Physics2DTest, NonTriggersIgnoredLayersAndIgnoredPairsReportNothing) {
    auto& a = Creature("A", {0, 0});
    auto& b = Creature("B", {0.3f, 0});
    Steps(2);
    EXPECT_TRUE(Take().empty()) << "two solid colliders are no trigger pair";

    auto& area = Trigger("Area", {0, 0}, {4, 4});
    a.SetLayer(8);
    // Each way of ignoring covers one creature: the layers keep A (8) from the area (0), the pair
    // keeps B from it. With either one missing, the other creature's Enter would show.
    Physics2D::IgnoreLayerCollision(8, 0);
    Physics2D::IgnoreCollision(area, *b.GetComponent<Collider2D>());
    Steps(1);
    EXPECT_TRUE(Take().empty());

    Physics2D::IgnoreLayerCollision(8, 0, false);
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A Enter Area", "Area Enter A"}));

    // A and B have overlapped all along, their centres 0.3 apart with radii of 0.5, but they only
    // now become a trigger pair and so start with Enter. B and the area stay silent because their
    // pair is still ignored.
    a.GetComponent<Collider2D>()->isTrigger = true;  // a solid collider made a trigger later
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A Enter B", "B Enter A", "A Stay Area", "Area Stay A"}));
}

TEST_F(Physics2DTest, ChildColliderMovesWithTheParentBodyAndReportsToItsOwnObject) {
    auto& monster = Creature("Monster", {0, 0});
    // The child gets no Rigidbody2D, so its collider attaches to the monster's body and moves with
    // it, while reports still go to the journal on the child.
    auto& aggro = GameObject::Create("AggroArea", &monster);
    aggro.AddComponent<TriggerJournal>().out = &reports;
    auto& area = aggro.AddComponent<CircleCollider2D>();
    area.radius = 3;
    area.isTrigger = true;
    Creature("Player", {6, 0});
    Steps(1);
    EXPECT_EQ(area.AttachedRigidbody(), monster.GetComponent<Rigidbody2D>());
    EXPECT_TRUE(Take().empty()) << "the monster's own collider shares its body";

    // Before the move the area ends at x 3 and the player begins at 5.5. With the body at 3 the
    // area reaches 6, while the monster's own circle ends at 3.5 and stays clear.
    monster.GetComponent<Rigidbody2D>()->MovePosition({3, 0});
    Steps(1);
    const auto got = Take();
    EXPECT_NE(std::find(got.begin(), got.end(), "AggroArea Enter Player"), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), "Player Enter AggroArea"), got.end());
}

TEST_F(Physics2DTest, RayHitsTheNearestColliderAndPassesOverSkippedOnes) {
    auto& near = Trigger("Near", {3, 0}, {1, 1});
    auto& child = GameObject::Create("NearChild", &near.Owner());
    child.SetLocalPosition({1.5f, 0, 0});
    child.AddComponent<CircleCollider2D>().radius = 0.25f;
    auto& far = Trigger("Far", {8, 0}, {1, 1});
    far.Owner().SetLayer(engine::LayerMask::IgnoreRaycastLayer);
    Trigger("Farther", {12, 0}, {2, 2});

    // The direction has length 2, yet the distance is expected in world units: 2.5 to the box's
    // near edge, not 1.25. The tolerance leaves room for the collider's skin.
    auto hit = Physics2D::Raycast({0, 0}, {2, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, &near);
    EXPECT_NEAR(hit.distance, 2.5f, 0.02f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-4);

    // Skipping Near's whole hierarchy; Far is on "Ignore Raycast".
    auto skipNear = [&](const Collider2D& c) {
        // Walks up from the collider's object through its parents, so NearChild is skipped along
        // with Near itself.
        for (const GameObject* o = &c.Owner(); o; o = o->Parent())
            if (o == &near.Owner()) return true;
        return false;
    };
    hit = Physics2D::Raycast({0, 0}, {1, 0}, Physics2D::Infinity, engine::LayerMask::DefaultRaycastLayers, skipNear);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->Name(), "Farther");
    EXPECT_NEAR(hit.distance, 11, 0.02f);

    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}, 2.0f)) << "short of Near";
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {-1, 0}));
    hit = Physics2D::Raycast({3, 0}, {1, 0});  // starts inside Near
    EXPECT_EQ(hit.collider, &near);
    EXPECT_EQ(hit.distance, 0);

    // A camera ray across the plane finds what lies under its crossing point.
    hit = Physics2D::GetRayIntersection({4.5f, 0, -10}, {0, 0, 1});
    // The ray crosses the plane at (4.5, 0), the centre of NearChild's circle: Near sits at x 3
    // and the child 1.5 further on.
    EXPECT_EQ(hit.collider, child.GetComponent<Collider2D>());
    EXPECT_FALSE(Physics2D::GetRayIntersection({4.5f, 0, -10}, {0, 0, 1}, Physics2D::Infinity,
                                               engine::LayerMask::DefaultRaycastLayers, skipNear));
}

TEST_F(Physics2DTest, OverlapQueriesAreExactOrderedAndFollowMovedObjects) {
    auto& box = Trigger("Box", {0, 0}, {2, 2});
    auto& poly = GameObject::Create("L");
    auto& l = poly.AddComponent<engine::PolygonCollider2D>();  // concave: cut into triangles
    // The upright covers x 4 to 5 up to y 4, the foot x 4 to 8 up to y 1. The point (6, 3) lies in
    // the notch between them, which a test of bounds or of the convex hull's box alone would count
    // as a hit.
    l.points = {{4, 0}, {8, 0}, {8, 1}, {5, 1}, {5, 4}, {4, 4}};
    auto& circle = GameObject::Create("Circle");
    circle.SetPosition({0, 5, 0});
    circle.AddComponent<CircleCollider2D>().radius = 1;
    circle.SetLayer(9);

    EXPECT_EQ(Physics2D::OverlapPoint({0.9f, 0.9f}), &box);
    EXPECT_EQ(Physics2D::OverlapPoint({4.5f, 3.5f}), &l);
    EXPECT_EQ(Physics2D::OverlapPoint({6, 3}), nullptr) << "inside the L's bounds, outside the L";
    // The nearest points are about 1.80 (the box's corner), 2 (the L's left edge) and 2.20 (the
    // circle: 3.20 to its centre less its radius) away, all within 2.6. The result is expected in
    // the order of creation, not of distance.
    EXPECT_EQ(Physics2D::OverlapCircleAll({2, 2.5f}, 2.6f),
              (std::vector<Collider2D*>{&box, &l, circle.GetComponent<Collider2D>()}));
    EXPECT_EQ(Physics2D::OverlapCircleAll({2, 2.5f}, 2.6f, ~(1 << 9)), (std::vector<Collider2D*>{&box, &l}));
    EXPECT_EQ(Physics2D::OverlapCircleAll({2.6f, 2.6f}, 0.5f).size(), 0u) << "the box's corner is 2.26 away";
    EXPECT_EQ(Physics2D::OverlapBoxAll({6, 0.5f}, {1, 1}), (std::vector<Collider2D*>{&l}));

    box.Owner().SetPosition({20, 0, 0});
    EXPECT_EQ(Physics2D::OverlapPoint({0.9f, 0.9f}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({20.9f, 0.9f}), &box);
}

TEST_F(Physics2DTest, QueriesOfARareLayerFollowEveryChangeBetweenThem) {
    // Many colliders on layer 0 and few on layer 10: a layer-10 query walks the few. Each
    // change between two queries (a move by hand, a body's pending move, a layer change,
    // a collider switched off or added) shows in the next query without a step.
    for (int i = 0; i < 12; ++i) Trigger("Filler" + std::to_string(i), {10.0f + i, 10}, {1, 1});
    auto& a = Creature("A", {0, 0});
    auto& b = Creature("B", {30, 0});
    a.SetLayer(10);
    b.SetLayer(10);
    auto near = [] {
        std::vector<std::string> names;
        for (Collider2D* c : Physics2D::OverlapCircleAll({0, 0}, 2, 1 << 10)) names.push_back(c->Name());
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(near(), Names{"A"});
    EXPECT_EQ(near(), Names{"A"}) << "asked again with nothing changed";
    // The cases run in order and build on one another: A never returns from its move, and B has to
    // be put back on the layer before switching off its collider can show anything.
    const struct {
        const char* change;
        std::function<void()> apply;
        Names expected;
    } cases[] = {
        {"B moved by hand",
         [&] {
             b.SetPosition({1, 0, 0});
         },
         {"A", "B"}},
        {"A given a pending move",
         [&] {
             // The query has to place A at the pending target already, although no step has
             // applied the move.
             a.GetComponent<Rigidbody2D>()->MovePosition({-20, 0});
         },
         {"B"}},
        {"B off the layer", [&] { b.SetLayer(0); }, {}},
        {"B back on it", [&] { b.SetLayer(10); }, {"B"}},
        {"B's collider switched off", [&] { b.GetComponent<Collider2D>()->SetEnabled(false); }, {}},
        {"a new collider at the centre",
         [&] {
             auto& c = GameObject::Create("C");
             c.SetLayer(10);
             c.AddComponent<CircleCollider2D>().radius = 1;
         },
         {"C"}},
    };
    for (const auto& c : cases) {
        c.apply();
        EXPECT_EQ(near(), c.expected) << c.change;
    }
}

TEST_F(Physics2DTest, BoundsAndClosestPoints) {
    auto& box = Trigger("Box", {2, 1}, {2, 4});
    // The offset shifts the box from its object at (2, 1) to a centre of (3, 1). With a size of 2
    // by 4 it spans x 2 to 4 and y -1 to 3, and the exact comparisons show that the bounds include
    // no skin.
    box.offset = {1, 0};
    const auto b = box.Bounds();
    EXPECT_EQ(b.min, (Vector2{2, -1}));
    EXPECT_EQ(b.max, (Vector2{4, 3}));
    EXPECT_EQ(b.ClosestPoint({10, 10}), (Vector2{4, 3}));
    EXPECT_EQ(box.ClosestPoint({3, 0}), (Vector2{3, 0})) << "inside";

    auto& c = GameObject::Create("Circle");
    auto& circle = c.AddComponent<CircleCollider2D>();
    circle.radius = 2;
    const Vector2 p = circle.ClosestPoint({10, 0});
    EXPECT_NEAR(p.x, 2, 1e-3);
    EXPECT_NEAR(p.y, 0, 1e-3);
    circle.SetEnabled(false);
    // Without a shape in the world there is nothing to measure against, so the point comes back
    // unchanged, whereas Bounds still answers from the object's place and the radius.
    EXPECT_EQ(circle.ClosestPoint({10, 0}), (Vector2{10, 0})) << "not in the world";
    EXPECT_EQ(circle.Bounds().max, (Vector2{2, 2})) << "bounds need no world";
}

}  // namespace
}  // namespace enginetest
