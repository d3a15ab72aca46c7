// Scenes read from JSON through the component registry: every field kind, references, and
// refused files whose message names the file, the object and the field.
#include <stdexcept>

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/resources/Resources.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using engine::GameObject;
using engine::SceneManager;
using engine::Vector2;
using engine::Vector3;

// One component with a member for each kind of value a scene field can hold. The scalar and
// pointer defaults differ from what the first test's scene writes, so a field the reader skipped
// fails its check there.
struct Settings : engine::Component {
    bool flag = false;
    int count = 0;
    // Sixty-four bits wide, so the scene can hold a whole number that a double would round.
    std::int64_t big = 0;
    float speed = 0;
    double precise = 0;
    std::string title;
    Vector2 offset;
    Vector3 spawn;
    std::vector<std::string> names;
    std::vector<Vector3> points;
    std::vector<int> counts;
    // In JSON both this reference and the one below are an object's name. Here it becomes the
    // object itself, while probe becomes the Probe component found on the named object.
    GameObject* target = nullptr;
    Probe* probe = nullptr;
    std::vector<GameObject*> objects;
    std::vector<Probe*> probes;
    int mode = 0;
};

class SceneReaderTest : public EngineTest {
protected:
    // Runs before each test of this fixture and of SceneReaderErrors, which derives from it. The
    // strings given to Register and Field are the "type" names and field keys the JSON below must
    // use, so renaming one here means changing the scenes and the expected messages too.
    void SetUp() override {
        EngineTest::SetUp();
        engine::ComponentRegistry::Register<Probe>("Probe").Field("label", &Probe::label);
        // The member's C++ type decides which JSON value is accepted: count takes a whole number
        // in int range, spawn takes a list of numbers, and probe takes an object name.
        engine::ComponentRegistry::Register<Settings>("Settings")
            .Field("flag", &Settings::flag)
            .Field("count", &Settings::count)
            .Field("big", &Settings::big)
            .Field("speed", &Settings::speed)
            .Field("precise", &Settings::precise)
            .Field("title", &Settings::title)
            .Field("offset", &Settings::offset)
            .Field("spawn", &Settings::spawn)
            .Field("names", &Settings::names)
            .Field("points", &Settings::points)
            .Field("counts", &Settings::counts)
            .Field("target", &Settings::target)
            .Field("probe", &Settings::probe)
            .Field("objects", &Settings::objects)
            .Field("probes", &Settings::probes)
            .Field<int>("mode", [](Settings& s, int v) {
                // A setter refuses a value by throwing. The reader turns the exception into a
                // failed load whose message holds this text after the field name, as the
                // SetterRefuses case checks.
                if (v < 0) throw std::invalid_argument("mode cannot be negative");
                s.mode = v;
            });
    }
};

// Config refers to Hero, which stands later in the file, so names can be resolved only once the
// objects and their components have been built.
TEST_F(SceneReaderTest, SetsEveryFieldKindAndResolvesReferencesByName) {
    // The position and the second point have two numbers, and the objects list holds a null and
    // the name of its own object. These are the edge cases the checks below rely on.
    const char* scene = R"({"objects": [
      {"name": "Config", "tag": "Respawn", "layer": 5, "position": [1, 2],
       "components": [{"type": "Settings", "fields": {
          "flag": true, "count": -7, "big": 9007199254740993, "speed": 2.5, "precise": 0.125,
          "title": "마을", "offset": [0.5, -1], "spawn": [1, 2, 3],
          "names": ["a", "b"], "points": [[1, 2, 3], [4, 5]], "counts": [],
          "target": "Hero", "probe": "Hero", "objects": ["Hero", null, "Config"], "probes": ["Hero"], "mode": 3}}]},
      {"name": "Hero", "components": [{"type": "Probe"}]}]})";
    std::string error;
    // A failed load must stop the test here, since the checks below dereference what the scene
    // should contain.
    ASSERT_TRUE(SceneManager::LoadSceneFromText("Fields", scene, &error)) << error;

    auto* s = SceneManager::FindObjectOfType<Settings>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->flag);
    EXPECT_EQ(s->count, -7);
    // The value is 2^53 + 1, which a double cannot hold: read through a double it would come back
    // as 9007199254740992.
    EXPECT_EQ(s->big, 9007199254740993LL);
    EXPECT_FLOAT_EQ(s->speed, 2.5f);
    // 0.125 and 2.5 are exact in binary, so no rounding in the text conversion can blur these
    // checks.
    EXPECT_DOUBLE_EQ(s->precise, 0.125);
    EXPECT_EQ(s->title, "마을");
    EXPECT_EQ(s->offset, (Vector2{0.5f, -1}));
    EXPECT_EQ(s->spawn, (Vector3{1, 2, 3}));
    EXPECT_EQ(s->names, (std::vector<std::string>{"a", "b"}));
    // The second point was written as [4, 5], and the missing z becomes 0.
    EXPECT_EQ(s->points, (std::vector<Vector3>{{1, 2, 3}, {4, 5, 0}}));
    // An empty list is a valid value, not an error.
    EXPECT_TRUE(s->counts.empty());
    EXPECT_EQ(s->mode, 3);

    GameObject* hero = SceneManager::FindObject("Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(s->target, hero);
    // The scene says only "Hero"; the reader picks the component on that object which matches the
    // field's pointer type.
    EXPECT_EQ(s->probe, hero->GetComponent<Probe>());
    // A null keeps its place in the list as nullptr, so later entries do not shift, and an object
    // may refer to itself by name.
    EXPECT_EQ(s->objects, (std::vector<GameObject*>{hero, nullptr, &s->Owner()}));
    EXPECT_EQ(s->probes, (std::vector<Probe*>{hero->GetComponent<Probe>()}));

    EXPECT_EQ(s->Owner().Tag(), "Respawn");
    EXPECT_EQ(s->Owner().Layer(), 5);
    // Two numbers are enough for a position as well: [1, 2] lands at z 0.
    EXPECT_EQ(s->Owner().Position(), (Vector3{1, 2, 0}));
}

// One refused scene. The name becomes the suffix of the test's name, the JSON is the whole scene
// text, and each expected part must occur somewhere in the message, in no fixed order.
struct BadScene {
    const char* name;
    const char* json;
    std::vector<const char*> expected;  // parts of the error message
    // GoogleTest finds this by argument lookup and prints the case name on a failure; without it
    // the parameter would be shown as raw bytes.
    friend void PrintTo(const BadScene& bad, std::ostream* os) { *os << bad.name; }
};

// Deriving from SceneReaderTest brings its SetUp along, so Probe and Settings are registered
// before a bad scene is read. Otherwise the cases would fail on an unknown type instead of the
// fault they are about.
class SceneReaderErrors : public SceneReaderTest, public ::testing::WithParamInterface<BadScene> {};

// Loads a good scene first and then the bad one, so the test can check both the message and that
// the failed load left the running scene alone.
TEST_P(SceneReaderErrors, RefuseTheSceneNamingFileObjectAndField) {
    const BadScene& bad = GetParam();
    std::string good = R"({"objects": [{"name": "Keeper", "components": [{"type": "Probe"}]}]})";
    ASSERT_TRUE(SceneManager::LoadSceneFromText("Good", good));
    // Attached only after the good scene has loaded, so the journal starts empty and an entry
    // found later must come from the failed load.
    SceneManager::FindObjectOfType<Probe>()->journal = &journal;

    std::string error;
    // The last argument is the name used for the source in messages. The text comes from memory,
    // so no such file has to exist.
    EXPECT_FALSE(SceneManager::LoadSceneFromText("Bad", bad.json, &error, "scenes/Bad.json"));
    EXPECT_NE(error.find("scenes/Bad.json: "), std::string::npos) << error;
    // On failure the whole message is printed, which shows what was said in place of the missing
    // part.
    for (const char* part : bad.expected) EXPECT_NE(error.find(part), std::string::npos) << error;

    // The current scene is untouched: nothing was unloaded, nothing of the bad one awoke.
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Good");
    EXPECT_NE(SceneManager::FindObject("Keeper"), nullptr);
    EXPECT_TRUE(journal.empty());
    // The one Probe is Keeper's. In the UnknownType case the child lists a valid Probe before the
    // unknown component, so a half-built scene left behind would raise this count to 2.
    EXPECT_EQ(SceneManager::FindObjectsOfType<Probe>(true).size(), 1u);
}

// Each case breaks one thing, so the expected parts point at a single cause. 3000000000 is a whole
// number but above the int limit of 2147483647, and 'names'[1] counts from zero, meaning the
// second element. Objects are named by their path, as in 'Root/Child', and one without a name by
// its parent. The lambda at the end supplies the test name suffixes, which GoogleTest requires to
// be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneReaderErrors,
    ::testing::Values(
        BadScene{"UnknownType",
                 R"({"objects": [{"name": "Root", "children": [{"name": "Child",
                     "components": [{"type": "Probe"}, {"type": "Teleporter"}]}]}]})",
                 {"object 'Root/Child'", "unknown component type 'Teleporter'"}},
        BadScene{"UnknownField",
                 R"({"objects": [{"name": "A", "components": [{"type": "Settings", "fields": {"speeed": 1}}]}]})",
                 {"object 'A', component 'Settings'", "unknown field 'speeed'"}},
        BadScene{"WrongType",
                 R"({"objects": [{"name": "A", "components": [{"type": "Settings", "fields": {"count": "three"}}]}]})",
                 {"object 'A', component 'Settings', field 'count'", "expected int, got string \"three\""}},
        BadScene{"FractionForInt",
                 R"({"objects": [{"name": "A", "components": [{"type": "Settings", "fields": {"count": 1.5}}]}]})",
                 {"field 'count'", "expected int"}},
        BadScene{
            "IntOutOfRange",
            R"({"objects": [{"name": "A", "components": [{"type": "Settings", "fields": {"count": 3000000000}}]}]})",
            {"field 'count'", "expected int"}},
        BadScene{"BoolAsNumber",
                 R"({"objects": [{"name": "A", "components": [{"type": "Settings", "fields": {"flag": 1}}]}]})",
                 {"field 'flag'", "expected bool"}},
        BadScene{"ListElement",
                 R"({"objects": [{"name": "A", "components": [{"type": "Settings", "fields": {"names": ["a", 2]}}]}]})",
                 {"field 'names'[1]", "expected string"}},
        BadScene{
            "VectorLength",
            R"({"objects": [{"name": "A", "components": [{"type": "Settings", "fields": {"spawn": [1, 2, 3, 4]}}]}]})",
            {"field 'spawn'", "expected vector3"}},
        BadScene{"SetterRefuses",
                 R"({"objects": [{"name": "A", "components": [{"type": "Settings", "fields": {"mode": -1}}]}]})",
                 {"field 'mode'", "mode cannot be negative"}},
        BadScene{"MissingReference",
                 R"({"objects": [{"name": "A", "components": [{"type": "Settings", "fields": {"target": "Ghost"}}]}]})",
                 {"field 'target'", "no object named 'Ghost'"}},
        BadScene{"ReferenceWithoutComponent",
                 R"({"objects": [{"name": "A", "components": [{"type": "Settings", "fields": {"probe": "A"}}]}]})",
                 {"field 'probe'", "has no component of the field's type"}},
        BadScene{"UnknownObjectKey",
                 R"({"objects": [{"name": "A", "colour": "red"}]})",
                 {"object 'A'", "unknown key 'colour'"}},
        BadScene{"LayerRange", R"({"objects": [{"name": "A", "layer": 32}]})", {"object 'A'", "\"layer\""}},
        BadScene{"NamelessChild",
                 R"({"objects": [{"name": "A", "children": [{"tag": "x"}]}]})",
                 {"object under 'A'", "\"name\" must be a string"}},
        BadScene{"NotJson", R"({"objects": [)", {"invalid JSON"}},
        BadScene{"NotAnObject", R"([1, 2])", {"expected an object"}}),
    [](const auto& info) { return std::string(info.param.name); });

// LoadScene takes a bare name and reads scenes/<name>.json under the content root. One good file
// and three failing names are tried against a temporary root.
TEST_F(SceneReaderTest, SceneFilesAreFoundUnderTheContentRootAndNamedInErrors) {
    TempFolder content;
    content.Write("scenes/Village.json", R"({"objects": [{"name": "Well", "components": [{"type": "Probe"}]}]})");
    // "Gaet" is not a registered type, so this file is found and parsed and fails only when its
    // component is built.
    content.Write("scenes/Broken.json", R"({"objects": [{"name": "Gate", "components": [{"type": "Gaet"}]}]})");
    // The content root is shared by the whole process, so it is kept here and put back at the end.
    // The checks in this test are EXPECT, which do not leave the function, so the last line is
    // reached even after a failed check.
    const std::string previousRoot = engine::Resources::ContentRoot();
    engine::Resources::SetContentRoot(content.Path().string());

    std::string error;
    EXPECT_TRUE(SceneManager::LoadScene("Village", &error)) << error;
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Village");

    EXPECT_FALSE(SceneManager::LoadScene("Broken", &error));
    // Here the caller gives no source name, so the message must start the object part with the
    // path of the file that was opened.
    EXPECT_NE(error.find((content.Path() / "scenes/Broken.json").string() + ": object 'Gate'"), std::string::npos)
        << error;

    EXPECT_FALSE(SceneManager::LoadScene("Nowhere", &error));
    EXPECT_NE(error.find("not found"), std::string::npos) << error;
    // A name that climbs out of the scenes folder must be answered with "refused", not "not
    // found": the name itself is rejected, whether or not a file is there.
    EXPECT_FALSE(SceneManager::LoadScene("../Village", &error));
    EXPECT_NE(error.find("refused"), std::string::npos) << error;
    // Three failed loads later the first scene is still the active one.
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Village");

    engine::Resources::SetContentRoot(previousRoot);
}

// An object with a "template" key starts from templates/objects/<name>.json and then has its own
// keys laid over it. The same templates are then built directly through Instantiate.
TEST_F(SceneReaderTest, ObjectsBuiltFromTemplatesWithTheirOwnValuesOnTop) {
    TempFolder content;
    // The template's reference names its own root and child, whatever the instance is called.
    content.Write("templates/objects/ReaderWolf.json", R"({"name": "ReaderWolf", "tag": "Monster",
        "components": [{"type": "Settings", "fields": {"count": 3, "title": "wolf", "target": "Ears"}}],
        "children": [{"name": "Ears", "components": [{"type": "Probe"}]}]})");
    // A template that names itself would expand without end, so the reader has to notice the cycle
    // and fail.
    content.Write("templates/objects/ReaderLoop.json", R"({"name": "ReaderLoop", "template": "ReaderLoop"})");
    const std::string previousRoot = engine::Resources::ContentRoot();
    engine::Resources::SetContentRoot(content.Path().string());

    // Wolf 1 overrides one field, sets a position and adds a component; Wolf 2 changes only the
    // name and shows the template as it stands.
    const char* scene = R"({"objects": [
      {"name": "Wolf 1", "template": "ReaderWolf", "position": [4, 5],
       "components": [{"type": "Settings", "fields": {"count": 9}}, {"type": "Probe"}]},
      {"name": "Wolf 2", "template": "ReaderWolf"}]})";
    std::string error;
    ASSERT_TRUE(SceneManager::LoadSceneFromText("Templates", scene, &error)) << error;
    GameObject* first = SceneManager::FindObject("Wolf 1");
    GameObject* second = SceneManager::FindObject("Wolf 2");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Tag(), "Monster");
    EXPECT_EQ(first->Position(), (Vector3{4, 5, 0}));
    EXPECT_EQ(first->GetComponents<Settings>().size(), 1u);  // merged into the template's component
    // The template says 3 and the instance 9: the instance wins.
    EXPECT_EQ(first->GetComponent<Settings>()->count, 9);
    // The instance did not mention title, so merging goes field by field and keeps the template's
    // value.
    EXPECT_EQ(first->GetComponent<Settings>()->title, "wolf");
    EXPECT_NE(first->GetComponent<Probe>(), nullptr);  // added
    // Both wolves have a child called Ears. Each target must be the one under its own root; a
    // lookup by name across the whole scene would give both wolves the same child.
    EXPECT_EQ(first->GetComponent<Settings>()->target, first->Find("Ears"));
    EXPECT_EQ(second->GetComponent<Settings>()->target, second->Find("Ears"));

    // Builds one object from a template while the scene is running, at the given position, with
    // its references resolved inside the new object as above.
    GameObject* made = engine::SceneReader::Instantiate("ReaderWolf", {1, 2, 0}, error);
    ASSERT_NE(made, nullptr) << error;
    EXPECT_TRUE(made->ActiveInHierarchy());
    EXPECT_EQ(made->Position(), (Vector3{1, 2, 0}));
    EXPECT_EQ(made->GetComponent<Settings>()->target, made->Find("Ears"));

    // Failure is a null result plus a message, here naming the template that could not be found.
    EXPECT_EQ(engine::SceneReader::Instantiate("ReaderNone", {}, error), nullptr);
    EXPECT_NE(error.find("ReaderNone"), std::string::npos) << error;
    EXPECT_EQ(engine::SceneReader::Instantiate("ReaderLoop", {}, error), nullptr);
    EXPECT_NE(error.find("contains itself"), std::string::npos) << error;
    // Template names follow the same rule as scene names: a path that leaves the folder is not
    // accepted.
    EXPECT_EQ(engine::SceneReader::Instantiate("../ReaderWolf", {}, error), nullptr);

    engine::Resources::SetContentRoot(previousRoot);
}

}  // namespace
}  // namespace enginetest
