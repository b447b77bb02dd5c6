/*
 * Runs the frame loop over the open scenes and carries out at its end what was asked for during
 * it. Each pass gathers its components into a snapshot and checks them again before calling,
 * because an earlier call may have closed them. destroy and the scene requests only add to marked_
 * and sceneRequests_, which endOfFrame works through in that order. Bindings hold serials, looked
 * up in components_ at each call, so one whose target is gone does nothing.
 */
#include "engine/runtime.h"

#include <algorithm>
#include <stdexcept>

#include "engine/log.h"
#include "engine/nodes3d.h"
#include "engine/scene_loader.h"

namespace rehearse {

Runtime::Runtime(Platform platform, const ComponentRegistry& registry, std::filesystem::path sceneFolder)
    : platform_(platform), registry_(&registry), sceneFolder_(std::move(sceneFolder)) {}

Runtime::~Runtime() {
  // The objects must go here, while the members are whole: components_ is declared after scenes_
  // and would be destroyed before it, yet every object's destructor withdraws its components from
  // that map.
  for (auto& scene : scenes_) destroyScene(*scene);
  scenes_.clear();
}

void Runtime::frame(double dt) {
  deltaTime_ = dt;
  time_ += dt;
  ++frameCount_;
  // Hooks may add or remove hooks; run over a snapshot.
  auto hooks = hooks_;
  // A hook removed by an earlier one still runs this time, and one added now first runs in the
  // next frame.
  for (auto& [handle, hook] : hooks) hook();
  followHead(*this);
  scheduler_.resumeReady();
  startComponents();
  forEachOpenComponent([](Component& c) { c.onUpdate(); });
  forEachOpenComponent([](Component& c) { c.onGui(); });
  endOfFrame();
}

// Takes the earliest of the scheduler's next resume and the components' rests, and stops at the
// first part that cannot rest. At time 10, with a resume at 12 and a component resting until 11,
// the answer is 11; a component due at 10 makes it 10.
double Runtime::restsUntil() const {
  if (!sceneRequests_.empty() || !marked_.empty()) return time_;
  double until = scheduler_.nextResume();
  std::function<bool(const Object&)> rests = [&](const Object& o) {
    // The frame passes skip such a subtree, so nothing in it can call for a frame.
    if (!o.activeSelf() || o.markedForDestruction()) return true;
    for (auto& c : o.components()) {
      if (!c->enabled_) continue;
      if (!c->started_) return false;
      until = std::min(until, c->restsUntil());
      if (until <= time_) return false;
    }
    for (auto& child : o.children())
      if (!rests(*child)) return false;
    return true;
  };
  for (auto& scene : scenes_)
    for (auto& root : scene->roots())
      if (!rests(*root)) return time_;
  return std::max(until, time_);
}

// Components are visited over a snapshot: one added during the pass (a template copy, a
// scene object made in code) waits for the next frame.
std::vector<Component*> Runtime::openComponents(bool started) const {
  std::vector<Component*> open;
  forEachOpenObject([&](Object& o) {
    for (auto& c : o.components())
      if (c->enabled_ && c->started_ == started) open.push_back(c.get());
  });
  return open;
}

// The walk iterates the child lists themselves, so fn must not add or remove objects. The callers
// here only collect pointers and act on them afterwards.
void Runtime::forEachOpenObject(const std::function<void(Object&)>& fn) const {
  std::function<void(Object&)> visit = [&](Object& o) {
    if (!o.activeSelf() || o.markedForDestruction()) return;
    fn(o);
    for (auto& child : o.children()) visit(*child);
  };
  for (auto& scene : scenes_)
    for (auto& root : scene->roots()) visit(*root);
}

void Runtime::forEachOpenComponent(const std::function<void(Component&)>& fn) {
  // The plain pointers stay valid through the pass because destroy only marks objects.
  for (Component* c : openComponents(true)) {
    // A component may have closed its own object or a later one during this pass.
    if (c->enabled_ && c->object().activeInHierarchy()) fn(*c);
  }
}

void Runtime::startComponents() {
  for (Component* c : openComponents(false)) {
    if (c->started_ || !c->open()) continue;
    // toldOpen_ records that onEnable was sent; notifyDestroy sends onDisable only where it is
    // set.
    if (!c->toldOpen_) {
      c->toldOpen_ = true;
      c->onEnable();
      // onEnable may have closed it again; it starts when it next opens.
      if (!c->open()) continue;
    }
    c->started_ = true;
    c->onStart();
  }
}

void Runtime::endOfFrame() {
  for (auto& [serial, c] : components_) c->pruneSteps();
  destroyMarked();
  applySceneRequests();
}

// A marked object is gone for everyone else at once: nothing below it hears an event
// again, though the objects themselves wait for the end of the frame.
void Runtime::destroy(Object& object) {
  if (object.marked_) return;
  object.marked_ = true;
  marked_.push_back(&object);
  endConnectionsBelow(object);
}

void Runtime::endConnectionsBelow(Object& object) {
  for (auto& c : object.components()) c->endConnections();
  for (auto& child : object.children()) endConnectionsBelow(*child);
}

// Parents hear it before their children, and the whole subtree still exists, so a handler can
// reach the objects around it.
void Runtime::notifyDestroy(Object& object) {
  for (auto& c : object.components()) {
    c->endConnections();
    if (c->toldOpen_) {
      c->toldOpen_ = false;
      c->onDisable();
    }
    c->onDestroy();
  }
  for (auto& child : object.children()) notifyDestroy(*child);
}

void Runtime::destroyMarked() {
  // Repeats until the list is empty, so objects marked by an onDestroy go in the same frame.
  while (!marked_.empty()) {
    Object* object = marked_.front();
    marked_.erase(marked_.begin());
    // A marked object inside another marked one goes with its ancestor.
    bool coveredByAncestor = false;
    for (Object* o = object->parent(); o; o = o->parent())
      if (o->marked_) coveredByAncestor = true;
    if (coveredByAncestor) continue;
    notifyDestroy(*object);
    // onDestroy may have marked more objects; drop those inside this subtree.
    std::erase_if(marked_, [&](Object* m) { return m == object || m->isDescendantOf(*object); });
    // The list that owns the object is its parent's or, for a root, the scene's. Erasing it there
    // destroys the whole subtree, and the pointer is dead from then on.
    auto& siblings = object->parent() ? object->parent()->children_ : object->scene().roots_;
    std::erase_if(siblings, [&](const std::unique_ptr<Object>& o) { return o.get() == object; });
  }
}

void Runtime::destroyScene(Scene& scene) {
  for (auto& root : scene.roots()) notifyDestroy(*root);
  // Marks into this scene would dangle once the roots are cleared. They are dropped after the
  // notifications, which may add more.
  std::erase_if(marked_, [&](Object* m) { return &m->scene() == &scene; });
  scene.roots_.clear();
}

void Runtime::loadScene(std::string name) {
  sceneRequests_.push_back({SceneRequest::Kind::Replace, std::move(name), {}});
}

Completion<bool> Runtime::loadSceneAdditive(std::string name) {
  if (sceneOpenOrLoading(name)) {
    log::error("The scene " + name + " is loaded or loading already; it is not loaded again");
    Completion<bool> refused;
    refused.complete(false);
    return refused;
  }
  SceneRequest request{SceneRequest::Kind::Add, std::move(name), {}};
  Completion<bool> done = request.done;
  sceneRequests_.push_back(std::move(request));
  return done;
}

// Plays the waiting requests over the present state in order. With A open, Remove A then Add A
// gives true for A; a Replace by B gives false for A and true for B.
bool Runtime::sceneOpenOrLoading(std::string_view name) const {
  bool open = scene(name) != nullptr;
  for (const auto& request : sceneRequests_) {
    if (request.kind == SceneRequest::Kind::Replace) open = false;
    if (request.name == name) open = request.kind != SceneRequest::Kind::Remove;
  }
  return open;
}

void Runtime::unloadScene(std::string name) {
  sceneRequests_.push_back({SceneRequest::Kind::Remove, std::move(name), {}});
}

void Runtime::applySceneRequests() {
  // Taken out of the member first, so a request made while these are carried out waits for the end
  // of the next frame.
  auto requests = std::move(sceneRequests_);
  sceneRequests_.clear();
  for (auto& request : requests) {
    switch (request.kind) {
      case SceneRequest::Kind::Replace: {
        // The old scenes go before the new one is loaded; when that load fails they are gone all
        // the same.
        for (auto& scene : scenes_) destroyScene(*scene);
        scenes_.clear();
        if (auto error = loadSceneNow(request.name); !error.empty()) log::error(error);
        break;
      }
      case SceneRequest::Kind::Add: {
        auto error = loadSceneNow(request.name);
        if (!error.empty()) log::error(error);
        request.done.complete(error.empty());
        break;
      }
      case SceneRequest::Kind::Remove: {
        auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s->name() == request.name; });
        if (it == scenes_.end()) break;
        destroyScene(**it);
        scenes_.erase(it);
        break;
      }
    }
  }
}

std::string Runtime::loadSceneNow(const std::string& name) {
  auto scene = std::make_unique<Scene>(name, *this);
  SceneLoader loader(*this);
  if (auto error = loader.load(*scene, name + ".json"); !error.empty()) return error;
  // A scene joins the list only once it has loaded fully, so lookups and frame passes do not meet
  // a failed one.
  scenes_.push_back(std::move(scene));
  return {};
}

Scene* Runtime::scene(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->name() == name) return s.get();
  return nullptr;
}

Object* Runtime::findObject(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    for (auto& s : scenes_)
      if (Object* o = s->find(nameOrPath)) return o;
    return nullptr;
  }
  std::function<Object*(Object&)> search = [&](Object& o) -> Object* {
    // Neither flag is checked, so closed and marked objects are found too.
    if (o.name() == nameOrPath) return &o;
    for (auto& c : o.children())
      if (Object* found = search(*c)) return found;
    return nullptr;
  };
  for (auto& s : scenes_)
    for (auto& root : s->roots())
      if (Object* found = search(*root)) return found;
  return nullptr;
}

Object* Runtime::instantiate(const Object& templateObject, Object* parent) {
  SceneLoader loader(*this);
  std::string error;
  Object* made = loader.copy(templateObject, parent, error);
  if (!made) log::error(error);
  return made;
}

std::uint64_t Runtime::enroll(Component& component) {
  // Serials count up from 1 and are not handed out again, so an old one cannot reach a newer
  // component, and 0 matches none.
  std::uint64_t serial = nextSerial_++;
  components_[serial] = &component;
  return serial;
}

void Runtime::withdraw(Component& component) { components_.erase(component.serial()); }

Component* Runtime::componentBySerial(std::uint64_t serial) const {
  auto it = components_.find(serial);
  return it == components_.end() ? nullptr : it->second;
}

void Runtime::invoke(const Binding& binding) {
  Component* target = componentBySerial(binding.target);
  if (!target || !binding.op) return;
  binding.op->call(*target, binding.arg);
}

void Runtime::invoke(std::vector<Binding> bindings) {
  for (auto& b : bindings) invoke(b);
}

void Runtime::invoke(const Binding& binding, const OpArg& eventValue) {
  Component* target = componentBySerial(binding.target);
  if (!target || !binding.op) return;
  // An operation without an argument can thus be bound to an event that carries a value; the value
  // is dropped.
  binding.op->call(*target, binding.op->kind == ArgKind::None ? OpArg{} : eventValue);
}

void Runtime::applicationFocus(bool focused) {
  forEachOpenComponent([focused](Component& c) { c.onApplicationFocus(focused); });
}

int Runtime::addFrameHook(std::function<void()> hook) {
  hooks_.emplace_back(nextHook_, std::move(hook));
  return nextHook_++;
}

void Runtime::removeFrameHook(int handle) {
  std::erase_if(hooks_, [handle](auto& h) { return h.first == handle; });
}

void Runtime::missingContext(const char* type) {
  // Must not return, as context() goes on to use the entry it did not find.
  throw std::logic_error(std::string("no context object of type ") + type + " was set on the runtime");
}

}  // namespace rehearse
