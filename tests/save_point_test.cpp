// Save in a settings screen is a save point: what the player chose is on disk when the press returns, so a kill
// a moment later keeps it. What a kill leaves is the store's file and its -wal as they are on disk; a copy of
// those two, opened as a store of its own, reads exactly what the next start would.
#include <gtest/gtest.h>

#include "game/pref_keys.h"
#include "menu/main_view.h"
#include "platform/ui/widgets.h"
#include "support/menu_world.h"
#include "support/mission_ui_fixture.h"
#include "support/press.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

using test::Press;

namespace fs = std::filesystem;

// The store in `dataDir` as a kill -9 would leave it, opened from a copy in `into`.
std::unique_ptr<PrefStore> AsAKillLeavesIt(const fs::path& dataDir, const fs::path& into) {
  fs::create_directories(into);
  for (const char* name : {"prefs.db", "prefs.db-wal"})
    if (fs::exists(dataDir / name)) fs::copy_file(dataDir / name, into / name, fs::copy_options::overwrite_existing);
  return PrefStore::Open(into / "prefs.db");
}

TEST(SavePointTest, SaveInTheMainMenuSettingsIsOnDiskAtOnce) {
  test::TempDir dir;
  test::MenuWorld w(dir / "data");
  w.Boot();
  MainView& v = w.view();
  Press("OnSettingsButtonClicked");
  w.engine->RunFor(0.4);
  Press("OnLowGraphicsButtonClick");
  v.BgMusicVolume->SetValue(50);  // -12.04 dB
  v.SoundVolume->SetValue(25);    // -24.08 dB
  Press("OnSaveSettingsButtonClick");

  auto killed = AsAKillLeavesIt(dir / "data", dir / "after-kill");
  ASSERT_NE(killed, nullptr);
  EXPECT_EQ(killed->GetInt(PrefKeys::Quality, -1), 0);
  EXPECT_NEAR(killed->GetFloat(PrefKeys::BgMusicVolume, 99), -12.04f, 0.01f);
  EXPECT_NEAR(killed->GetFloat(PrefKeys::SoundVolume, 99), -24.08f, 0.01f);
}

using SavePointInMissionTest = test::MissionUITest;

TEST_F(SavePointInMissionTest, SaveInThePausePanelIsOnDiskAtOnce) {
  StartMission(4);
  engine.RunFor(7);
  Press("OnPauseClick");
  Press("OnLowGraphicsButtonClick");
  Press("OnSaveSettingsButtonClick");

  auto killed = AsAKillLeavesIt(dir.path(), dir / "after-kill");
  ASSERT_NE(killed, nullptr);
  EXPECT_EQ(killed->GetInt(PrefKeys::Quality, -1), 0);
  Device::ResetQuality();
}

}  // namespace
}  // namespace k9
