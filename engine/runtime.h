#pragma once
// The frame loop and the open scenes. One call, frame(dt), does in this order:
//   1. advance the clock;
//   2. run the frame hooks (the runtime's own pumps: replies, page events, sensors), then,
//      while XR runs, turn the main camera with the head;
//   3. resume steps whose wait or completion came due;
//   4. start components that are open and not yet started;
//   5. per-frame step of every open component (scene order, object order, component order);
//   6. GUI pass;
//   7. destroy what was marked, then carry out scene loads and unloads asked for this frame.
// Destruction and scene changes wait for the end of the frame so that no component is ever
// destroyed while one of its own calls or steps is on the stack.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/component_type.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/step.h"
#include "platform/platform.h"

namespace rehearse {

class Runtime {
 public:
  Runtime(Platform platform, const ComponentRegistry& registry, std::filesystem::path sceneFolder);
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();

  void frame(double dt);
  // The time() at which the next frame has work: now while a step is ready to resume, a
  // scene change or a destruction is owed, an open component has not started or does not
  // rest; otherwise the earliest of the timed waits' ends and the components' own rests,
  // infinity when only an outside event can change anything. Between frames, for a loop
  // that may sleep until then; the frames themselves run as before.
  double restsUntil() const;

  double time() const { return time_; }
  double deltaTime() const { return deltaTime_; }
  long frameCount() const { return frameCount_; }

  Platform& platform() { return platform_; }
  Scheduler& scheduler() { return scheduler_; }
  const ComponentRegistry& registry() const { return *registry_; }
  const std::filesystem::path& sceneFolder() const { return sceneFolder_; }

  // ---- scenes --------------------------------------------------------------------------
  // Replaces every open scene at the end of this frame.
  void loadScene(std::string name);
  // Adds a scene at the end of this frame; the completion (true when it loaded) resumes the
  // awaiting step in the following frame. A scene that is open or on its way is not loaded a
  // second time: the request is refused (logged, the completion false).
  Completion<bool> loadSceneAdditive(std::string name);
  // Open at the end of this frame, as the requests made so far leave it.
  bool sceneOpenOrLoading(std::string_view name) const;
  // Removes a scene with all its objects at the end of this frame; harmless when it is not
  // open.
  void unloadScene(std::string name);
  // Loads at once, replacing nothing; for start-up and tests. Returns an error message, or
  // empty on success.
  std::string loadSceneNow(const std::string& name);

  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  Scene* scene(std::string_view name) const;
  // The first object with this name in any open scene (depth first, scene order), or by
  // path ("Canvas/panelSignIn") from a scene root.
  Object* findObject(std::string_view nameOrPath) const;

  // ---- objects -------------------------------------------------------------------------
  // A copy of a scene object made from its scene description: its components, fields and
  // bindings. References inside the template point to the copy's own objects; references
  // outside it stay as they are. Null (and an error logged) for an object not from a scene
  // file.
  Object* instantiate(const Object& templateObject, Object* parent);
  void destroy(Object& object);

  // Objects that are active in the hierarchy and not marked, depth first in scene order.
  void forEachOpenObject(const std::function<void(Object&)>& fn) const;
  // Enabled components of type T on those objects, in the same order.
  template <class T>
  std::vector<T*> openComponentsOf() const {
    std::vector<T*> found;
    forEachOpenObject([&](Object& o) {
      for (auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled()) found.push_back(t);
    });
    return found;
  }

  Component* componentBySerial(std::uint64_t serial) const;
  void invoke(const Binding& binding);
  // In order, over a copy: a handler may replace the list it was called from.
  void invoke(std::vector<Binding> bindings);
  // For an event binding: the event's value in place of the scene's argument.
  void invoke(const Binding& binding, const OpArg& eventValue);

  // ---- app state -----------------------------------------------------------------------
  void applicationFocus(bool focused);

  template <class T>
  void setContext(T* value) {
    context_[std::type_index(typeid(T))] = value;
  }
  template <class T>
  T& context() const {
    auto it = context_.find(std::type_index(typeid(T)));
    if (it == context_.end() || !it->second) missingContext(typeid(T).name());
    return *static_cast<T*>(it->second);
  }
  template <class T>
  T* findContext() const {
    auto it = context_.find(std::type_index(typeid(T)));
    return it == context_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // Called at the start of every frame, after the clock moved.
  int addFrameHook(std::function<void()> hook);
  void removeFrameHook(int handle);

 private:
  friend class Object;
  friend class SceneLoader;
  std::uint64_t enroll(Component& component);
  void withdraw(Component& component);
  [[noreturn]] static void missingContext(const char* type);

  std::vector<Component*> openComponents(bool started) const;
  void startComponents();
  void forEachOpenComponent(const std::function<void(Component&)>& fn);
  static void notifyDestroy(Object& object);
  static void endConnectionsBelow(Object& object);
  void endOfFrame();
  void destroyMarked();
  void destroyScene(Scene& scene);
  void applySceneRequests();

  struct SceneRequest {
    enum class Kind { Replace, Add, Remove } kind;
    std::string name;
    Completion<bool> done;
  };

  Platform platform_;
  const ComponentRegistry* registry_;
  std::filesystem::path sceneFolder_;
  double time_ = 0;
  double deltaTime_ = 0;
  long frameCount_ = 0;
  Scheduler scheduler_{&time_};
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::vector<SceneRequest> sceneRequests_;
  std::vector<Object*> marked_;
  std::unordered_map<std::uint64_t, Component*> components_;
  std::uint64_t nextSerial_ = 1;
  std::unordered_map<std::type_index, void*> context_;
  std::vector<std::pair<int, std::function<void()>>> hooks_;
  int nextHook_ = 1;
};

}  // namespace rehearse
