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

namespace k9 {

class Button;
class Image;
class Slider;
class Text;

// The share of a load's progress that is shown: progress / 0.9, clamped to 0..1.
float LoadFraction(float progress);

// What the three screens share: the held background load, its progress shown on the screen's parts every frame,
// the take-over and the loading dots. The screens below are thin: their fields, how they start a load, and
// which of their fields are which part.
class LoadingScreen : public Component {
 public:
  // The background load: the parts follow the progress every frame; at 0.9 the continue button appears, the
  // busy indicator goes and, on a screen that takes over by itself, the prepared scene takes over.
  Routine LoadAsynchronously(std::string name);
  // Lets the prepared scene take over (at the end of this frame, or as soon as it is prepared).
  void SwitchScene();
  // The current load; empty before the first one.
  const std::shared_ptr<AsyncOperation>& currentOperation() const { return operation; }

  // On a screen with loading dots, StartLoading runs 0.02 s after start and then every 2 s.
  void Start() override;
  void OnDestroy() override;

 protected:
  // A screen's parts, read every frame of a load; the ones a screen lacks stay nullptr.
  struct Parts {
    Image* fill = nullptr;             // fill amount = LoadFraction
    Slider* slider = nullptr;          // value = LoadFraction
    Text* percent = nullptr;           // "50 %"
    Button* continueButton = nullptr;  // shown and made clickable once the scene is prepared
    GameObject* busy = nullptr;        // hidden once the scene is prepared
    bool takesOver = false;            // the prepared scene takes over without the button
  };
  virtual Parts LoadParts() const = 0;
  // The loading dots, or nullptr on a screen without them.
  virtual const std::vector<GameObject*>* Dots() const { return nullptr; }
  // Hides every dot and starts the "Loading" routine that shows them again, one each 0.5 s of game time.
  void RestartDots();
  Routine ShowDots();

  std::shared_ptr<AsyncOperation> operation;
};

class LoadingManager : public LoadingScreen {
 public:
  Image* loadingBar = nullptr;          // progress bar (fill amount)
  Button* LoadButton = nullptr;         // continue button, hidden until the scene is prepared; bound to SwitchScene
  GameObject* LoadingWindow = nullptr;  // the loading screen, shown by LoadLevel

  // The manager of the current scene (the latest created and still alive); nullptr when none.
  static LoadingManager* instance() { return instance_.get(); }

  // Shows the loading screen and starts preparing `LoadSceneName` in the background.
  void LoadLevel(const std::string& LoadSceneName);

  void Awake() override;

 private:
  Parts LoadParts() const override { return {.fill = loadingBar, .continueButton = LoadButton}; }
  static inline Ref<LoadingManager> instance_;
};

class LoadingManager1 : public LoadingScreen {
 public:
  std::vector<GameObject*> loadingImages;  // the loading dots, shown one by one every 2 s
  Slider* loadingBar = nullptr;            // progress bar, 0..1
  Text* loadingText = nullptr;             // progress in percent: "50 %"
  Button* LoadButton = nullptr;            // continue button, bound to SwitchScene
  GameObject* loadObject = nullptr;        // busy indicator, hidden once the scene is prepared

  static LoadingManager1* instance() { return instance_.get(); }

  // Starts preparing `name` in the background.
  void LoadLevel(const std::string& name);
  // Hides every dot and starts the "Loading" routine that shows them again, one each 0.5 s of game time.
  void StartLoading() { RestartDots(); }
  Routine Loading() { return ShowDots(); }

  void Awake() override;

 private:
  Parts LoadParts() const override {
    return {.slider = loadingBar, .percent = loadingText, .continueButton = LoadButton, .busy = loadObject};
  }
  const std::vector<GameObject*>* Dots() const override { return &loadingImages; }
  static inline Ref<LoadingManager1> instance_;
};

class LoadingSimple : public LoadingScreen {
 public:
  std::vector<GameObject*> loadingImages;  // the loading dots
  Image* loadingBar = nullptr;             // progress bar (fill amount)

  static LoadingSimple* instance() { return instance_.get(); }

  // Prepares `name` and lets it take over in the first frame its progress reaches 0.9. Run it as a routine on
  // this component: StartRoutine("LoadAsynchronously", LoadAsynchronously(name)).
  using LoadingScreen::LoadAsynchronously;
  // Starts LoadAsynchronously(name) on this component.
  void LoadLevel(const std::string& name);
  void StartLoading() { RestartDots(); }
  Routine Loading() { return ShowDots(); }

  void Awake() override;

 private:
  Parts LoadParts() const override { return {.fill = loadingBar, .takesOver = true}; }
  const std::vector<GameObject*>* Dots() const override { return &loadingImages; }
  static inline Ref<LoadingSimple> instance_;
};

}  // namespace k9
