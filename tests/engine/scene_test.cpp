// Scene files, scene loading and unloading, templates.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/runtime.h"
#include "engine/ui.h"
#include "runtime/sim/harness.h"

namespace rehearse {
namespace {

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
  std::vector<EventBinding<ArgKind::String>> onText;
  std::vector<EventBinding<ArgKind::None>> onDone;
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
  void SetUp() override { registerTestComponents(h.registry()); }
  SimHarness h{ENGINE_TEST_SCENES};
};

TEST_F(Scenes, FieldsReferToObjectsByPathFromTheSceneRoot) {
  ASSERT_EQ(h.load("Base"), "");
  auto& recorder = h.component<Recorder>("EventSystem");
  EXPECT_EQ(recorder.target, &h.object("Canvas/panel"));
}

TEST_F(Scenes, AnAdditiveLoadCompletesInALaterFrameAndItsUnloadRemovesItsObjects) {
  ASSERT_EQ(h.load("Base"), "");
  h.frame();
  Completion<bool> loaded = h.runtime().loadSceneAdditive("Overlay");
  EXPECT_FALSE(loaded.done());
  EXPECT_EQ(h.runtime().findObject("VRRoot"), nullptr);
  h.frame();
  EXPECT_TRUE(loaded.done());
  EXPECT_TRUE(loaded.value());
  ASSERT_NE(h.runtime().findObject("VRRoot"), nullptr);
  EXPECT_NE(h.runtime().findObject("EventSystem"), nullptr) << "the scene below keeps running";
  h.frame();
  EXPECT_EQ(h.component<Recorder>("VRRoot").starts, 1);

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

TEST_F(Scenes, LoadingByNameReplacesEveryOpenSceneAtTheEndOfTheFrame) {
  ASSERT_EQ(h.load("Base"), "");
  h.runtime().loadSceneAdditive("Overlay");
  h.frame();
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
  h.frame();
  ASSERT_TRUE(loaded.done());
  EXPECT_FALSE(loaded.value());
}

TEST_F(Scenes, LoaderErrorsNameTheFileTheObjectAndTheUnknownName) {
  struct Case {
    const char* scene;
    const char* expected;
  };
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
       "scene Bad.json, object A: Text.fontSize: expected a number"},
      {R"json({"objects":[{"name":"A","components":[{"type":"Recorder"},{"type":"TextSource","onText":"A/Recorder.note(\"x\")"}]}]})json",
       "scene Bad.json, object A: TextSource.onText: binding A/Recorder.note(\"x\"): the event gives the argument; write the operation without one"},
      {R"json({"objects":[{"name":"A","components":[{"type":"Button"},{"type":"TextSource","onText":"A/Button.click"}]}]})json",
       "scene Bad.json, object A: TextSource.onText: unknown operation click of Button"},
      {R"json({"objects":[{"name":"A","components":[{"type":"Recorder"},{"type":"TextSource","onDone":"A/Recorder.note"}]}]})json",
       "scene Bad.json, object A: TextSource.onDone: binding A/Recorder.note: operation note does not take what the event gives"},
  };
  auto folder = h.dataDir() / "scenes";
  std::filesystem::create_directories(folder);
  for (const Case& c : cases) {
    SimHarness local{folder};
    registerTestComponents(local.registry());
    std::ofstream(folder / "Bad.json") << c.scene;
    EXPECT_EQ(local.load("Bad"), c.expected);
    EXPECT_TRUE(local.runtime().scenes().empty()) << "a failed load leaves nothing behind";
  }
}

TEST_F(Scenes, AnEventBindingReceivesTheEventsValue) {
  auto folder = h.dataDir() / "scenes";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "Events.json") << R"json({"objects":[{"name":"A","components":[
    {"type":"Recorder"},
    {"type":"TextSource","onText":"A/Recorder.note","onDone":"A/Recorder.tick()"}]}]})json";
  SimHarness local{folder};
  registerTestComponents(local.registry());
  ASSERT_EQ(local.load("Events"), "") << "an operation taking a text fits a text event, with or without ()";
  local.component<TextSource>("A").raise("hello world");
  EXPECT_EQ(local.component<Recorder>("A").notes, (std::vector<std::string>{"hello world", "tick"}));
}

TEST_F(Scenes, ATemplateCopyHasItsOwnComponentsAndBindings) {
  ASSERT_EQ(h.load("Base"), "");
  h.frame();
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
  first->find("label")->getComponent<Text>()->text = "first";
  EXPECT_EQ(second->find("label")->getComponent<Text>()->text, "cell");

  first->find("button")->getComponent<Button>()->click();
  EXPECT_EQ(firstRecorder->notes, std::vector<std::string>{"cell tapped"});
  EXPECT_TRUE(secondRecorder->notes.empty());
  EXPECT_TRUE(templ.getComponent<Recorder>()->notes.empty());

  second->find("outside")->getComponent<Button>()->click();
  EXPECT_EQ(h.component<Recorder>("EventSystem").notes, std::vector<std::string>{"outside"})
      << "references outside the template stay";

  h.runtime().destroy(*first);
  h.frame();
  EXPECT_EQ(h.object("Canvas/list").children().size(), 1u);
}

TEST_F(Scenes, ComponentsStartOnceInTheFirstFrameTheyAreOpen) {
  ASSERT_EQ(h.load("Base"), "");
  auto& cell = h.component<Recorder>("Canvas/cellTemplate");
  h.frame();
  EXPECT_EQ(h.component<Recorder>("EventSystem").starts, 1);
  EXPECT_EQ(cell.starts, 0) << "an inactive object's components wait";
  h.object("Canvas/cellTemplate").setActive(true);
  h.frame();
  h.frame();
  EXPECT_EQ(cell.starts, 1);
}

}  // namespace
}  // namespace rehearse
