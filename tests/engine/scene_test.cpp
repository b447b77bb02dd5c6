// Scene files, scene loading and unloading, templates.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/runtime.h"
#include "engine/ui.h"
#include "runtime/sim/harness.h"

namespace rehearse {
namespace {

// Drives the engine through SimHarness to check how JSON scene files become running objects and
// how these go away again. A reference or binding in the scene text is resolved on load, a click
// or raise runs it, and Recorder keeps what arrived for comparison. Component types must be
// registered before a scene that names them is loaded, and load() answers with an error text that
// is empty on success. Requests to add, replace, unload or destroy take effect as a frame runs, so
// h.frame() stands between asking and checking.
class Recorder : public Component {
 public:
  Object* target = nullptr;
  std::vector<std::string> notes;
  int starts = 0;
  void note(const std::string& text) { notes.push_back(text); }
  void tick() { notes.push_back("tick"); }
  void onStart() override { ++starts; }
  static void describe(ComponentTable<Recorder>& t) {
    t.field("target", &Recorder::target).op("note", &Recorder::note).op("tick", &Recorder::tick);
  }
};

// Raises an event that carries a text, as a recogniser raises its results.
class TextSource : public Component {
 public:
  // The ArgKind decides what a binding written in the scene may look like: a String event supplies
  // the text itself, so an operation with its own literal argument is refused, and a None event
  // cannot feed an operation that needs a text.
  std::vector<EventBinding<ArgKind::String>> onText;
  std::vector<EventBinding<ArgKind::None>> onDone;
  // Runs all text bindings before the first done binding, so a Recorder bound to both notes the
  // text first and "tick" second.
  void raise(const std::string& text) {
    for (auto& b : onText) runtime().invoke(b.binding, text);
    for (auto& b : onDone) runtime().invoke(b.binding, {});
  }
  static void describe(ComponentTable<TextSource>& t) { t.field("onText", &TextSource::onText).field("onDone", &TextSource::onDone); }
};

void registerTestComponents(ComponentRegistry& r) {
  r.add<Recorder>("Recorder", &Recorder::describe);
  r.add<TextSource>("TextSource", &TextSource::describe);
}

class Scenes : public ::testing::Test {
 protected:
  // Runs before each test body, since a load that meets an unregistered type name fails with
  // "unknown component".
  void SetUp() override { registerTestComponents(h.registry()); }
  SimHarness h{ENGINE_TEST_SCENES};
};

// A file of a scene folder made by a test, with its folders.
void writeFile(const std::filesystem::path& folder, const std::string& path, const std::string& text) {
  std::filesystem::create_directories((folder / path).parent_path());
  // The stream is a temporary: it is flushed and closed at the end of the statement, so a load
  // that follows reads the whole text.
  std::ofstream(folder / path) << text;
}

TEST_F(Scenes, FieldsReferToObjectsByPathFromTheSceneRoot) {
  ASSERT_EQ(h.load("Base"), "");
  auto& recorder = h.component<Recorder>("EventSystem");
  // Compares addresses, so the field must hold the very object of the open scene and not an equal
  // one.
  EXPECT_EQ(recorder.target, &h.object("Canvas/panel"));
}

TEST_F(Scenes, AnAdditiveLoadCompletesInALaterFrameAndItsUnloadRemovesItsObjects) {
  ASSERT_EQ(h.load("Base"), "");
  h.frame();
  // Only files the request. Until a frame has run the completion is open and none of the scene's
  // objects can be found.
  Completion<bool> loaded = h.runtime().loadSceneAdditive("Overlay");
  EXPECT_FALSE(loaded.done());
  EXPECT_EQ(h.runtime().findObject("VRRoot"), nullptr);
  h.frame();
  EXPECT_TRUE(loaded.done());
  EXPECT_TRUE(loaded.value());
  ASSERT_NE(h.runtime().findObject("VRRoot"), nullptr);
  EXPECT_NE(h.runtime().findObject("EventSystem"), nullptr) << "the scene below keeps running";
  // The frame that opened the scene is followed by another, which gives its components time to
  // start before the count is read.
  h.frame();
  EXPECT_EQ(h.component<Recorder>("VRRoot").starts, 1);

  // The unload is checked after a frame too. Root and camera are looked up separately, so an
  // object left over from the scene would show even if its root had gone.
  h.runtime().unloadScene("Overlay");
  h.frame();
  EXPECT_EQ(h.runtime().findObject("VRRoot"), nullptr);
  EXPECT_EQ(h.runtime().findObject("VRCamera"), nullptr);
  EXPECT_NE(h.runtime().findObject("EventSystem"), nullptr);
  // Unloading what is not open is harmless.
  h.runtime().unloadScene("Overlay");
  h.runtime().unloadScene("NeverLoaded");
  h.frame();
  EXPECT_EQ(h.runtime().scenes().size(), 1u);
}

// A second request while the scene loads, or once it is open, is refused; after its unload it
// loads again.
TEST_F(Scenes, AnAdditiveSceneLoadingOrOpenIsNotLoadedAgain) {
  ASSERT_EQ(h.load("Base"), "");
  // Counts by name, adding each comparison as 0 or 1, because a duplicate would not show in
  // findObject, which gives back a single object.
  auto countOverlays = [&] {
    int n = 0;
    for (const auto& scene : h.runtime().scenes()) n += scene->name() == "Overlay";
    return n;
  };
  Completion<bool> first = h.runtime().loadSceneAdditive("Overlay");
  Completion<bool> whileLoading = h.runtime().loadSceneAdditive("Overlay");
  // A refusal is answered at once, with no frame in between, while the first request is still
  // waiting for its own. The caller can tell the two apart by done() before reading value().
  ASSERT_TRUE(whileLoading.done());
  EXPECT_FALSE(whileLoading.value());
  h.frame();
  EXPECT_TRUE(first.value());
  Completion<bool> whileOpen = h.runtime().loadSceneAdditive("Overlay");
  EXPECT_FALSE(whileOpen.value());
  h.frame();
  EXPECT_EQ(countOverlays(), 1);

  h.runtime().unloadScene("Overlay");
  // Asked for in the same frame as the unload. The pending unload already counts, so this is not
  // refused as a duplicate, and after the frame one Overlay is open: the new one has replaced the
  // old one.
  Completion<bool> again = h.runtime().loadSceneAdditive("Overlay");
  h.frame();
  EXPECT_TRUE(again.value()) << "an unload asked for first makes way";
  EXPECT_EQ(countOverlays(), 1);
}

TEST_F(Scenes, LoadingByNameReplacesEveryOpenSceneAtTheEndOfTheFrame) {
  ASSERT_EQ(h.load("Base"), "");
  h.runtime().loadSceneAdditive("Overlay");
  h.frame();
  // The switch waits for the frame, so code still running after this call keeps its objects; the
  // next line finds VRRoot still there. Afterwards one scene is left of the two, since the
  // additive one is closed along with Base.
  h.runtime().loadScene("Base");
  EXPECT_NE(h.runtime().findObject("VRRoot"), nullptr);
  h.frame();
  EXPECT_EQ(h.runtime().findObject("VRRoot"), nullptr);
  EXPECT_EQ(h.runtime().scenes().size(), 1u);
  h.frame();
  EXPECT_EQ(h.component<Recorder>("EventSystem").starts, 1) << "a reloaded scene starts afresh";
}

TEST_F(Scenes, AMissingAdditiveSceneCompletesWithFalse) {
  ASSERT_EQ(h.load("Base"), "");
  auto loaded = h.runtime().loadSceneAdditive("Nowhere");
  // A missing scene is reported through the completion like a good one, so a caller waiting on
  // done() does not wait forever. It must look at value() to learn that nothing was opened.
  h.frame();
  ASSERT_TRUE(loaded.done());
  EXPECT_FALSE(loaded.value());
}

TEST_F(Scenes, LoaderErrorsNameTheFileTheObjectAndTheUnknownName) {
  struct Case {
    const char* scene;
    const char* expected;
  };
  // An include that cannot be used at all is blamed on the file that asks for it, so a broken
  // inc/broken.json is reported under Bad.json. A fault inside a readable include is blamed on
  // that include: inc/unknown.json, object A/B, with A from Bad.json and B from the include. An
  // include among the roots has no parent object, hence "(root)".
  const Case cases[] = {
      {R"json({"objects":[{"name":"A","components":[{"type":"Recordr"}]}]})json", "scene Bad.json, object A: unknown component Recordr"},
      {R"json({"objects":[{"name":"A","children":[{"name":"B","components":[{"type":"Recorder","targt":"A"}]}]}]})json",
       "scene Bad.json, object A/B: unknown field targt"},
      {R"json({"objects":[{"name":"A","components":[{"type":"Recorder","target":"A/nope"}]}]})json",
       "scene Bad.json, object A: Recorder.target: unknown object A/nope"},
      {R"json({"objects":[{"name":"A","components":[{"type":"Recorder"},{"type":"Button","onClick":"A/Recorder.nte(\"x\")"}]}]})json",
       "scene Bad.json, object A: Button.onClick: unknown operation nte of Recorder"},
      {R"json({"objects":[{"name":"A","components":[{"type":"Recorder"},{"type":"Button","onClick":"A/Recorder.note(3)"}]}]})json",
       "scene Bad.json, object A: Button.onClick: binding A/Recorder.note(3): the argument does not fit operation note"},
      {R"json({"objects":[{"name":"A","components":[{"type":"Text","fontSize":"big"}]}]})json",
       "scene Bad.json, object A: Text.fontSize: no size token big"},
      {R"json({"objects":[{"name":"A","components":[{"type":"Text","color":"colour.nowhere"}]}]})json",
       "scene Bad.json, object A: Text.color: no colour token colour.nowhere"},
      {R"json({"objects":[{"name":"A","components":[{"type":"Text","fontSize":true}]}]})json",
       "scene Bad.json, object A: Text.fontSize: expected a number or a size token"},
      {R"json({"objects":[{"name":"A","components":[{"type":"Recorder"},{"type":"TextSource","onText":"A/Recorder.note(\"x\")"}]}]})json",
       "scene Bad.json, object A: TextSource.onText: binding A/Recorder.note(\"x\"): the event gives the argument; write the operation without one"},
      {R"json({"objects":[{"name":"A","components":[{"type":"Button"},{"type":"TextSource","onText":"A/Button.click"}]}]})json",
       "scene Bad.json, object A: TextSource.onText: unknown operation click of Button"},
      {R"json({"objects":[{"name":"A","components":[{"type":"Recorder"},{"type":"TextSource","onDone":"A/Recorder.note"}]}]})json",
       "scene Bad.json, object A: TextSource.onDone: binding A/Recorder.note: operation note does not take what the event gives"},
      {R"json({"objects":[{"name":"A","children":[{"include":"inc/nowhere.json"}]}]})json",
       "scene Bad.json, object A: include inc/nowhere.json: no such file in the scene folder"},
      {R"json({"objects":[{"name":"A","children":[{"include":"inc/broken.json"}]}]})json",
       "scene Bad.json, object A: include inc/broken.json: not valid JSON"},
      {R"json({"objects":[{"name":"A","children":[{"include":"inc/list.json"}]}]})json",
       "scene Bad.json, object A: include inc/list.json: not an object description (an object with a \"name\")"},
      {R"json({"objects":[{"name":"A","children":[{"include":"inc/leaf.json","active":false}]}]})json",
       "scene Bad.json, object A: an include is { \"include\": \"path\" } alone"},
      {R"json({"objects":[{"name":"A","children":[{"include":"../scenes/inc/leaf.json"}]}]})json",
       "scene Bad.json, object A: include ../scenes/inc/leaf.json: not a relative path inside the scene folder"},
      {R"json({"objects":[{"name":"A","children":[{"include":"inc/../inc/leaf.json"}]}]})json",
       "scene Bad.json, object A: include inc/../inc/leaf.json: not a relative path inside the scene folder"},
      {R"json({"objects":[{"include":"/etc/hostname"}]})json",
       "scene Bad.json, object (root): include /etc/hostname: not a relative path inside the scene folder"},
      {R"json({"objects":[{"include":"Bad.json"}]})json",
       "scene Bad.json, object (root): include Bad.json: an include cycle (Bad.json -> Bad.json)"},
      {R"json({"objects":[{"name":"A","children":[{"include":"inc/a.json"}]}]})json",
       "scene inc/b.json, object A/B/C: include inc/./a.json: an include cycle (inc/a.json -> inc/b.json -> inc/a.json)"},
      {R"json({"objects":[{"name":"A","children":[{"include":"inc/unknown.json"}]}]})json",
       "scene inc/unknown.json, object A/B: unknown component Recordr"},
      {R"json({"objects":[{"name":"A","children":[{"include":"inc/field.json"}]}]})json",
       "scene inc/field.json, object A/B: Recorder.target: unknown object A/nope"},
  };
  auto folder = h.dataDir() / "scenes";
  std::filesystem::create_directories(folder);
  // Exists and is valid, so the cases that name it by way of ".." or beside an extra "active" key
  // fail on the rule about includes and not on a missing file.
  writeFile(folder, "inc/leaf.json", R"json({"name":"B"})json");
  writeFile(folder, "inc/broken.json", R"json({"name":"B","components":[)json");
  // Valid JSON, but a list at the top. It keeps the "not an object description" message apart from
  // the "not valid JSON" one of the file before.
  writeFile(folder, "inc/list.json", R"json([{"name":"B"}])json");
  // Forms a ring with inc/b.json. Bad.json includes a (B), a includes b (C), and b asks for a
  // again, so the error sits at A/B/C. The printed chain starts at inc/a.json, where the ring
  // closes, and leaves out Bad.json. The "./" in b's path is dropped before comparing; otherwise
  // the ring would go unnoticed for a round.
  writeFile(folder, "inc/a.json", R"json({"name":"B","children":[{"include":"inc/b.json"}]})json");
  writeFile(folder, "inc/b.json", R"json({"name":"C","children":[{"include":"inc/./a.json"}]})json");
  writeFile(folder, "inc/unknown.json", R"json({"name":"B","components":[{"type":"Recordr"}]})json");
  // The reference is well formed but leads nowhere, so it shows that field errors keep the
  // included file's name even though the path is looked up from the scene root.
  writeFile(folder, "inc/field.json", R"json({"name":"B","components":[{"type":"Recorder","target":"A/nope"}]})json");
  for (const Case& c : cases) {
    // A fresh harness for each case, so no scene or registration carries over from the last one.
    // It needs its own registration, as SetUp only served h; h merely lends its data folder here.
    SimHarness local{folder};
    registerTestComponents(local.registry());
    // Opening for output truncates, so each case replaces the one before under the same name, and
    // the temporary closes the file before load() reads it.
    std::ofstream(folder / "Bad.json") << c.scene;
    EXPECT_EQ(local.load("Bad"), c.expected);
    EXPECT_TRUE(local.runtime().scenes().empty()) << "a failed load leaves nothing behind";
  }
}

TEST_F(Scenes, AnEventBindingReceivesTheEventsValue) {
  auto folder = h.dataDir() / "scenes";
  std::filesystem::create_directories(folder);
  // Both spellings are mixed on purpose: note without brackets takes its argument from the event,
  // tick with empty brackets takes none.
  std::ofstream(folder / "Events.json") << R"json({"objects":[{"name":"A","components":[
    {"type":"Recorder"},
    {"type":"TextSource","onText":"A/Recorder.note","onDone":"A/Recorder.tick()"}]}]})json";
  SimHarness local{folder};
  registerTestComponents(local.registry());
  ASSERT_EQ(local.load("Events"), "") << "an operation taking a text fits a text event, with or without ()";
  // One raise reaches both events, so the expected notes prove the value passed through and the
  // order in which raise() works.
  local.component<TextSource>("A").raise("hello world");
  EXPECT_EQ(local.component<Recorder>("A").notes, (std::vector<std::string>{"hello world", "tick"}));
}

TEST_F(Scenes, ATemplateCopyHasItsOwnComponentsAndBindings) {
  ASSERT_EQ(h.load("Base"), "");
  h.frame();
  // The template is part of the open scene and is inactive there, so the copies are opened by hand
  // below before they are used.
  Object& templ = h.object("Canvas/cellTemplate");
  Object* first = h.runtime().instantiate(templ, &h.object("Canvas/list"));
  Object* second = h.runtime().instantiate(templ, &h.object("Canvas/list"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->setActive(true);
  second->setActive(true);

  auto* firstRecorder = first->getComponent<Recorder>();
  auto* secondRecorder = second->getComponent<Recorder>();
  ASSERT_NE(firstRecorder, secondRecorder);
  EXPECT_EQ(firstRecorder->target, first->find("label")) << "references inside the template go to the copy";
  // Writes to one copy and reads the other: were the Text component shared between them, the
  // second label would read "first" as well.
  first->find("label")->getComponent<Text>()->text = "first";
  EXPECT_EQ(second->find("label")->getComponent<Text>()->text, "cell");

  // The binding was written for the template's own recorder. Three lists are checked, because a
  // binding that still pointed at the template, or at the other copy, would make a note in the
  // wrong one.
  first->find("button")->getComponent<Button>()->click();
  EXPECT_EQ(firstRecorder->notes, std::vector<std::string>{"cell tapped"});
  EXPECT_TRUE(secondRecorder->notes.empty());
  EXPECT_TRUE(templ.getComponent<Recorder>()->notes.empty());

  second->find("outside")->getComponent<Button>()->click();
  EXPECT_EQ(h.component<Recorder>("EventSystem").notes, std::vector<std::string>{"outside"})
      << "references outside the template stay";

  // Destroying is completed by the frame, after which the list holds the second copy alone.
  h.runtime().destroy(*first);
  h.frame();
  EXPECT_EQ(h.object("Canvas/list").children().size(), 1u);
}

// A scene split into files: Main.json includes Main/panel.json and Main/other.json under
// Canvas, and Main/extra.json as a root; panel.json includes Main/deeper/inner.json and, as
// other.json does too, Main/leaf.json.
class IncludedScenes : public ::testing::Test {
 protected:
  // All files are written before the load, as the includes are read during it. Includes are given
  // relative to the scene folder, whichever file they stand in.
  void SetUp() override {
    // EventSystem stands first yet refers to Canvas/panel/inner, which comes later and from a
    // nested include. References can therefore be resolved only once the whole tree, includes and
    // all, has been built.
    writeFile(folder, "Main.json", R"json({"objects":[
      {"name":"EventSystem","components":[
        {"type":"Recorder","target":"Canvas/panel/inner"},
        {"type":"Button","onClick":"Canvas/panel/inner/Recorder.note(\"from main\")"}]},
      {"name":"Canvas","children":[
        {"include":"Main/panel.json"},
        {"include":"Main/other.json"},
        {"name":"list"}]},
      {"include":"Main/extra.json"}]})json");
    // Names Main/deeper/inner.json in full although it lies in Main itself; "deeper/inner.json"
    // would be looked for directly under the scene folder.
    writeFile(folder, "Main/panel.json", R"json({"name":"panel","children":[
      {"include":"Main/deeper/inner.json"},
      {"name":"button","components":[{"type":"Button","onClick":"EventSystem/Recorder.note(\"from panel\")"}]},
      {"include":"Main/leaf.json"}]})json");
    // Paths inside an include are written from the scene root as well, so this text fits only
    // where its object ends up at Canvas/panel/inner.
    writeFile(folder, "Main/deeper/inner.json", R"json({"name":"inner",
      "components":[{"type":"Recorder","target":"Canvas/panel/inner/label"}],
      "children":[
        {"name":"label","components":[{"type":"Text","text":"deep"}]},
        {"name":"tap","components":[{"type":"Button","onClick":"Canvas/panel/inner/Recorder.note(\"tap\")"}]}]})json");
    // Includes the same leaf as panel.json, but with a leading "./", which sourceFile() must not
    // show later. Using a file twice side by side is allowed; only a file that includes itself,
    // directly or through others, is a cycle.
    writeFile(folder, "Main/other.json", R"json({"name":"other","components":[
      {"type":"Recorder","target":"Canvas/panel/inner/label"},
      {"type":"Button","onClick":"Canvas/panel/inner/Recorder.note(\"from other\")"}],
      "children":[{"include":"./Main/leaf.json"}]})json");
    writeFile(folder, "Main/leaf.json", R"json({"name":"leaf","components":[{"type":"Text","text":"leaf"}]})json");
    writeFile(folder, "Main/extra.json", R"json({"name":"extra","active":false})json");
    registerTestComponents(h.registry());
    ASSERT_EQ(h.load("Main"), "");
  }

  // Gives the children in their order in the tree, so comparing the result checks position as well
  // as presence.
  static std::vector<std::string> names(const Object& o) {
    std::vector<std::string> out;
    for (auto& c : o.children()) out.push_back(c->name());
    return out;
  }

  // Declared before folder and h because members are built in order: folder asks owner for its
  // data folder, and h is given folder. They are destroyed in reverse, so h goes while the
  // folder's owner still stands.
  SimHarness owner;  // its data folder holds the scene folder
  std::filesystem::path folder = owner.dataDir() / "scenes";
  SimHarness h{folder};
};

TEST_F(IncludedScenes, AnIncludedFileStandsWhereItIsIncludedWithItsOwnIncludes) {
  std::vector<std::string> roots;
  for (auto& r : h.runtime().scenes().front()->roots()) roots.push_back(r->name());
  // "extra" keeps the third place its include had in Main.json, and is not sorted apart from the
  // roots written there directly.
  EXPECT_EQ(roots, (std::vector<std::string>{"EventSystem", "Canvas", "extra"}));
  EXPECT_EQ(names(h.object("Canvas")), (std::vector<std::string>{"panel", "other", "list"}));
  EXPECT_EQ(names(h.object("Canvas/panel")), (std::vector<std::string>{"inner", "button", "leaf"}));
  EXPECT_EQ(names(h.object("Canvas/panel/inner")), (std::vector<std::string>{"label", "tap"}));
  EXPECT_FALSE(h.object("extra").activeSelf());
  EXPECT_EQ(h.object("Canvas/other/leaf").getComponent<Text>()->text, "leaf") << "one file included twice";

  EXPECT_EQ(h.object("EventSystem").sourceFile(), "Main.json");
  EXPECT_EQ(h.object("Canvas/panel").sourceFile(), "Main/panel.json");
  EXPECT_EQ(h.object("Canvas/panel/inner/label").sourceFile(), "Main/deeper/inner.json");
  // Written as "./Main/leaf.json" in other.json, reported in the plain form.
  EXPECT_EQ(h.object("Canvas/other/leaf").sourceFile(), "Main/leaf.json");
}

TEST_F(IncludedScenes, ReferencesAndBindingsNameObjectsInAnyFileByPathFromTheSceneRoot) {
  Object& inner = h.object("Canvas/panel/inner");
  Object& label = h.object("Canvas/panel/inner/label");
  EXPECT_EQ(h.component<Recorder>("EventSystem").target, &inner) << "from the scene file into a nested include";
  EXPECT_EQ(h.component<Recorder>("Canvas/panel/inner").target, &label) << "within an included file";
  EXPECT_EQ(h.component<Recorder>("Canvas/other").target, &label) << "from one included file into another";

  // Three buttons from three different files note into one recorder. The order of the clicks is
  // the order of the expected list.
  h.component<Button>("EventSystem").click();
  h.component<Button>("Canvas/other").click();
  h.component<Button>("Canvas/panel/inner/tap").click();
  EXPECT_EQ(h.component<Recorder>("Canvas/panel/inner").notes,
            (std::vector<std::string>{"from main", "from other", "tap"}));
  h.component<Button>("Canvas/panel/button").click();
  EXPECT_EQ(h.component<Recorder>("EventSystem").notes, std::vector<std::string>{"from panel"})
      << "from an included file into the scene file";
}

TEST_F(IncludedScenes, ATemplateCopyOfAnIncludedObjectOrOfASubtreeWithIncludesNeedsNoFileAgain) {
  // With the files gone, a copy that tried to read its source again would fail, so the copies
  // below can only come from what the load kept in memory.
  std::filesystem::remove_all(folder);
  Object& list = h.object("Canvas/list");

  Object* inner = h.runtime().instantiate(h.object("Canvas/panel/inner"), &list);
  ASSERT_NE(inner, nullptr) << "an object of an included file";
  EXPECT_EQ(inner->sourceFile(), "Main/deeper/inner.json");
  EXPECT_EQ(names(*inner), (std::vector<std::string>{"label", "tap"}));
  EXPECT_EQ(inner->getComponent<Recorder>()->target, inner->find("label")) << "references inside go to the copy";
  inner->find("tap")->getComponent<Button>()->click();
  EXPECT_EQ(inner->getComponent<Recorder>()->notes, std::vector<std::string>{"tap"});
  EXPECT_TRUE(h.component<Recorder>("Canvas/panel/inner").notes.empty());

  Object* panel = h.runtime().instantiate(h.object("Canvas/panel"), &list);
  ASSERT_NE(panel, nullptr) << "an object whose subtree includes files";
  EXPECT_EQ(names(*panel), (std::vector<std::string>{"inner", "button", "leaf"}));
  EXPECT_EQ(panel->find("inner")->sourceFile(), "Main/deeper/inner.json");
  // Here the copied root is panel, and the reference lies one level further down. It must lead to
  // the label within this copy, neither to the original nor to the copy of inner made above.
  EXPECT_EQ(panel->find("inner")->getComponent<Recorder>()->target, panel->find("inner/label"));
  EXPECT_EQ(panel->find("inner/label")->getComponent<Text>()->text, "deep");
  EXPECT_EQ(panel->find("leaf")->getComponent<Text>()->text, "leaf");
  panel->find("button")->getComponent<Button>()->click();
  EXPECT_EQ(h.component<Recorder>("EventSystem").notes, std::vector<std::string>{"from panel"})
      << "references outside the template stay";

  // Copies part of a copy, so instantiate must leave its result with everything a loaded object
  // needs to be copied in turn, the source file name included.
  Object* again = h.runtime().instantiate(*panel->find("inner"), &list);
  ASSERT_NE(again, nullptr) << "a copy is a template in turn";
  EXPECT_EQ(again->sourceFile(), "Main/deeper/inner.json");
  EXPECT_EQ(again->find("label")->getComponent<Text>()->text, "deep");
  // Copies are appended in the order they were made and keep their names, so siblings may share
  // one: "inner" stands here twice.
  EXPECT_EQ(names(list), (std::vector<std::string>{"inner", "panel", "inner"}));
}

TEST_F(Scenes, ComponentsStartOnceInTheFirstFrameTheyAreOpen) {
  ASSERT_EQ(h.load("Base"), "");
  // The reference stays good over the frames below, as opening an object does not replace its
  // components.
  auto& cell = h.component<Recorder>("Canvas/cellTemplate");
  h.frame();
  EXPECT_EQ(h.component<Recorder>("EventSystem").starts, 1);
  EXPECT_EQ(cell.starts, 0) << "an inactive object's components wait";
  // Opening alone does not start anything yet as far as this test asks; the count is read after
  // frames have run.
  h.object("Canvas/cellTemplate").setActive(true);
  h.frame();
  // A second frame, because a component started again in each open frame would still show 1 after
  // the first.
  h.frame();
  EXPECT_EQ(cell.starts, 1);
}

}  // namespace
}  // namespace rehearse
