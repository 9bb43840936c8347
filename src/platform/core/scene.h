// Scenes: named sets of objects built by registered builders ("Boot", "MainMenu", "GamePlay").
// LoadScene replaces the active scene at the end of the frame (step 8); LoadSceneAsync prepares the new scene over
// several frames behind a handle whose progress rises to 0.9 and holds there until allowActivation is set.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace k9 {

class GameObject;
class Transform;

class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  bool isLoaded() const { return loaded_; }
  // The root objects, in creation order.
  std::vector<GameObject*> GetRootGameObjects() const;

 private:
  friend class Engine;
  std::string name_;
  bool loaded_ = false;
};

// Handed to a scene builder: creates the scene's objects and queues the slow parts of its preparation.
class SceneBuilder {
 public:
  virtual ~SceneBuilder() = default;
  virtual Scene& scene() = 0;
  // Queues a preparation step (building a navigation mesh, say); steps run one a frame during an asynchronous
  // load, and all at once during a plain load. `label` names the step in logs.
  virtual void AddStep(std::string label, std::function<void()> step) = 0;
};

using SceneBuildFn = std::function<void(SceneBuilder&)>;

// The handle of an asynchronous load. Stays valid after the load ends.
struct AsyncOperation {
  float progress = 0;           // 0..0.9 while preparing; 1 when done
  bool allowActivation = true;  // false holds the prepared scene back at 0.9
  bool isDone = false;
  std::string sceneName;
};

namespace SceneManager {
// Registers the builder of scene `name` (replacing any earlier one).
void Register(std::string name, SceneBuildFn build);
bool Exists(std::string_view name);
// Replaces the active scene with a fresh build of `name` at the end of this frame.
void LoadScene(std::string_view name);
// Starts preparing `name` in the background; see AsyncOperation.
std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
Scene* GetActiveScene();
}  // namespace SceneManager

}  // namespace k9
