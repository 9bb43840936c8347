// Every key of the preference store, defined once. Defaults are not here on purpose: each read states its own
// default at the read site, and the same key may be read with different defaults in different places.
//
//   key                         type    written by                         read by
//   "FreeCash"                  int     GameManager::UpdateCurrencyStatus  GameManager at start
//   "_UpdatedVehicle"           int     GameManager::UpdateVehicleIndex    GameManager at start
//   <dog Name>"_isLocked"       int     dog purchase (0)                   GameManager at start (0 = owned)
//   <mission Name>"_isLocked"   int     mission complete, first run (0)    GameManager at start (0 = open)
//   <mission Name>"_earnedStars" int    first run (0)                      nobody
//   "_Quality"                  int     settings save                      settings controls
//   "_autoQuality", "_autoQualityWhy"  int, string  the quality governor (app)  app at start, DISPLAY page
//   "_bgMusicVolume"            float   SoundManager                       SoundManager, settings
//   "_soundVolume"              float   SoundManager                       SoundManager, settings
//   "_masterVolume"             float   SoundManager (dB, like the two above)  SoundManager, settings
//   "_muted"                    int     settings mute switch (1: muted)    SoundManager, settings
//   "_captions"                 int     settings captions switch (1: on)   SoundManager (0 = no captions)
//   "_windowMode", "_windowWidth", "_windowHeight", "_windowX", "_windowY", "_vsync", "_frameCap", "_showFps"
//                               int     display settings, window at exit   display settings at start
//   "_steeringControl", "_arrowControl", "_TiltControl"  int  settings    settings, mission controls
//   "R"                         string  result panels, main menu           video-reward granter
//   "FreeCashReward"            int     ad sequencer (1), reward granter (0)  reward granter
//   "RateUs"                    int     rating prompt (1)                  rating prompt
//   "GameOver"                  string  mission outcome                    nobody
//   "Privacy"                   int     main menu (1)                      nobody
//   "IsFreeCash"                string  ad sequencer                       nobody
//   "DoubleDailyReward"         int     ad sequencer                       nobody
//   "_alwaysScentTrail"         int     the assist setting (1: on)         ScentTrail at start (0 = a sniff fades)
#pragma once
#include <string>
#include <string_view>

namespace k9::PrefKeys {

inline constexpr std::string_view FreeCash = "FreeCash";
inline constexpr std::string_view UpdatedVehicle = "_UpdatedVehicle";
inline constexpr std::string_view IsLockedSuffix = "_isLocked";
inline constexpr std::string_view EarnedStarsSuffix = "_earnedStars";
inline constexpr std::string_view Quality = "_Quality";
inline constexpr std::string_view AutoQuality = "_autoQuality";        // a step of kQualitySteps
inline constexpr std::string_view AutoQualityWhy = "_autoQualityWhy";  // why the governor picked it
inline constexpr std::string_view BgMusicVolume = "_bgMusicVolume";
inline constexpr std::string_view SoundVolume = "_soundVolume";
inline constexpr std::string_view MasterVolume = "_masterVolume";
inline constexpr std::string_view Muted = "_muted";
inline constexpr std::string_view Captions = "_captions";
inline constexpr std::string_view WindowMode = "_windowMode";  // 0 windowed, 1 fullscreen, 2 borderless
inline constexpr std::string_view WindowWidth = "_windowWidth";
inline constexpr std::string_view WindowHeight = "_windowHeight";
inline constexpr std::string_view WindowX = "_windowX";
inline constexpr std::string_view WindowY = "_windowY";
inline constexpr std::string_view Vsync = "_vsync";        // 1 on
inline constexpr std::string_view FrameCap = "_frameCap";  // frames a second, 0 uncapped
inline constexpr std::string_view ShowFps = "_showFps";    // 1: the frame counter shows
inline constexpr std::string_view SteeringControl = "_steeringControl";
inline constexpr std::string_view ArrowControl = "_arrowControl";
inline constexpr std::string_view TiltControl = "_TiltControl";
inline constexpr std::string_view RewardKind = "R";
inline constexpr std::string_view FreeCashReward = "FreeCashReward";
inline constexpr std::string_view RateUs = "RateUs";
inline constexpr std::string_view GameOver = "GameOver";
inline constexpr std::string_view Privacy = "Privacy";
inline constexpr std::string_view IsFreeCash = "IsFreeCash";
inline constexpr std::string_view DoubleDailyReward = "DoubleDailyReward";
inline constexpr std::string_view AlwaysScentTrail = "_alwaysScentTrail";
inline constexpr std::string_view LookSensitivity = "_lookSensitivity";  // float, 1 = the default look speed
inline constexpr std::string_view InvertLook = "_invertLook";            // int, 1: looking up and down is inverted
// string: the player's rebinding, Input::BindingsJson(); over the settings' "keys". Missing: the defaults.
inline constexpr std::string_view KeyBindings = "_keyBindings";

// <Name>"_isLocked" of a dog or a mission.
inline std::string IsLocked(std::string_view itemName) { return std::string(itemName) + std::string(IsLockedSuffix); }
// <Name>"_earnedStars" of a mission.
inline std::string EarnedStars(std::string_view itemName) {
  return std::string(itemName) + std::string(EarnedStarsSuffix);
}

}  // namespace k9::PrefKeys
