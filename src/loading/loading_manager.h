// The loading screens that move play from one scene to the next. Each prepares the next scene in the background
// (SceneManager::LoadSceneAsync: progress rises to 0.9 while the scene and its navigation mesh are built, one
// preparation step a frame) and shows that progress; they differ in when the prepared scene takes over:
//   LoadingManager   fill of an image; the player presses the continue button (boot → menu, mission → menu)
//   LoadingManager1  a slider, a percentage text and loading dots; the continue button
//   LoadingSimple    fill of an image and loading dots; takes over by itself in the first frame at 0.9
// The progress loops wait frame by frame, so they advance at time scale 0 (leaving a paused mission).
// Fields are scene data (references into the component's own scene); the load handle is shared with the engine
// and stays valid after the load. Each scene carries its own components; `instance()` is the latest created.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/core/singleton.h"

namespace k9 {

class Button;
class Image;
class Slider;
class Text;

// The share of a load's progress that is shown: progress / 0.9, clamped to 0..1.
float LoadFraction(float progress);

class LoadingManager : public Component {
 public:
  Ref<Image> loadingBar;          // progress bar (fill amount)
  Ref<Button> LoadButton;         // continue button, hidden until the scene is prepared; bound to SwitchScene
  Ref<GameObject> LoadingWindow;  // the loading screen, shown by LoadLevel

  // The manager of the current scene (the latest created and still alive); nullptr when none.
  static LoadingManager* instance() { return instance_.get(); }

  // Shows the loading screen and starts preparing `LoadSceneName` in the background.
  void LoadLevel(const std::string& LoadSceneName);
  // The background load: the bar follows the progress every frame; the button appears at 0.9.
  Routine LoadAsynchronously(std::string name);
  // Lets the prepared scene take over (at the end of this frame, or as soon as it is prepared).
  void SwitchScene();
  // The current load; empty before LoadLevel.
  const std::shared_ptr<AsyncOperation>& currentOperation() const { return operation; }

  void Awake() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<AsyncOperation> operation;
  static inline SingletonSlot<LoadingManager> instance_;
};

class LoadingManager1 : public Component {
 public:
  std::vector<Ref<GameObject>> loadingImages;  // the loading dots, shown one by one every 2 s
  Ref<Slider> loadingBar;                      // progress bar, 0..1
  Ref<Text> loadingText;                       // progress in percent: "50 %"
  Ref<Button> LoadButton;                      // continue button, bound to SwitchScene
  Ref<GameObject> loadObject;                  // busy indicator, hidden once the scene is prepared

  static LoadingManager1* instance() { return instance_.get(); }

  // Starts preparing `name` in the background.
  void LoadLevel(const std::string& name);
  Routine LoadAsynchronously(std::string name);
  void SwitchScene();
  // Hides every dot and starts the "Loading" routine that shows them again, one each 0.5 s of game time.
  void StartLoading();
  Routine Loading();
  const std::shared_ptr<AsyncOperation>& currentOperation() const { return operation; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<AsyncOperation> operation;
  static inline SingletonSlot<LoadingManager1> instance_;
};

class LoadingSimple : public Component {
 public:
  std::vector<Ref<GameObject>> loadingImages;  // the loading dots
  Ref<Image> loadingBar;                       // progress bar (fill amount)

  static LoadingSimple* instance() { return instance_.get(); }

  // Prepares `name` and lets it take over in the first frame its progress reaches 0.9. Run it as a routine on
  // this component: StartRoutine("LoadAsynchronously", LoadAsynchronously(name)).
  Routine LoadAsynchronously(std::string name);
  // Starts LoadAsynchronously(name) on this component.
  void LoadLevel(const std::string& name);
  void SwitchScene();
  void StartLoading();
  Routine Loading();
  const std::shared_ptr<AsyncOperation>& currentOperation() const { return operation; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<AsyncOperation> operation;
  static inline SingletonSlot<LoadingSimple> instance_;
};

}  // namespace k9
