// The dog carousel and purchase on the real "MainMenu" scene: the dogs walking between Left, Middle and Right on
// the menu's navigation mesh, wrap-around both ways, the arrows dead for 2.5 s, at most two dogs active, the
// stat bars and the owned label or price; a purchase with exactly the price surviving a restart; the
// not-enough-cash notice closed by its button and by back; the carousel opening on the first dog again.
#include <gtest/gtest.h>

#include <string>

#include "game/data_provider.h"
#include "game/pref_keys.h"
#include "menu/main_view.h"
#include "platform/character/character.h"
#include "platform/ui/widgets.h"
#include "support/menu_world.h"
#include "support/press.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

using test::MenuWorld;
using test::Press;

// What the second dog costs in the catalogue, so that a changed price moves these tests with it.
int SecondDogPrice() { return DataProvider::GetVehiclesDataList().at(1).Price; }

int ActiveDogs(const MainView& v) {
  int n = 0;
  for (GameObject* d : v.Dogs) n += d->activeSelf() ? 1 : 0;
  return n;
}

class MenuDogsTest : public ::testing::Test {
 protected:
  test::TempDir dir;
};

// Right from the first dog: 2, 3, 4, 1; left from the first: 4. Each press leaves the arrows dead for 2.5 s
// (a press inside that time does nothing), the dog walking off stays active meanwhile, never more than two.
TEST_F(MenuDogsTest, CarouselWrapsAndIgnoresPressesWhileMoving) {
  MenuWorld w(dir.path());
  w.Boot();
  MainView& v = w.view();
  ASSERT_EQ(v.Dogs.size(), 4u);
  EXPECT_EQ(v.selectedIndex(), 0);
  EXPECT_EQ(ActiveDogs(v), 1);
  int worst = 0;
  auto run = [&](double seconds) {
    for (int f = 0; f < static_cast<int>(seconds * 60 + 0.5); ++f) {
      w.engine->Frame();
      worst = std::max(worst, ActiveDogs(v));
    }
  };
  const int rightward[] = {1, 2, 3, 0};
  for (int want : rightward) {
    Press("OnRightArrowButtonClicked");
    EXPECT_EQ(v.selectedIndex(), want);
    EXPECT_EQ(w.gm().SelectedDog->Id, want + 1);
    run(1.0);
    // A second press inside 2.5 s: the arrows' click handling is off, nothing is clicked.
    EXPECT_TRUE(UI::Press("OnRightArrowButtonClicked", std::nullopt));
    EXPECT_TRUE(UI::Press("OnLeftArrowButtonClicked", std::nullopt));
    EXPECT_EQ(v.selectedIndex(), want);
    run(1.6);
  }
  Press("OnLeftArrowButtonClicked");
  EXPECT_EQ(v.selectedIndex(), 3);
  run(2.6);
  EXPECT_EQ(worst, 2);
  EXPECT_EQ(ActiveDogs(v), 1);
  EXPECT_TRUE(v.Dogs[3]->activeSelf());
}

// The incoming dog walks to Middle over the navigation mesh; the outgoing one walks towards its side.
TEST_F(MenuDogsTest, DogsWalkBetweenThePoints) {
  MenuWorld w(dir.path());
  w.Boot();
  MainView& v = w.view();
  Vec3 middle = v.Middle->position();
  Press("OnRightArrowButtonClicked");
  w.engine->RunFor(1.0);
  float outgoing = v.Dogs[0]->transform().position().x;
  EXPECT_LT(outgoing, middle.x - 1.0f);  // on its way to Left
  w.engine->RunFor(1.4);
  Vec3 in = v.Dogs[1]->transform().position();
  EXPECT_LT(Distance(Vec3{in.x, 0, in.z}, Vec3{middle.x, 0, middle.z}), 0.3f);
  EXPECT_FALSE(v.Dogs[1]->GetComponent<WalkToTarget>()->walking());
  w.engine->RunFor(0.2);
  EXPECT_FALSE(v.Dogs[0]->activeSelf());
}

// The details follow the dog on show: stat bars, owned label and play button, or price and no play button.
TEST_F(MenuDogsTest, DetailsOfOwnedAndLockedDogs) {
  MenuWorld w(dir.path());
  w.Boot();
  MainView& v = w.view();
  const DogItem& first = w.gm().DogsDataList[0];
  EXPECT_FLOAT_EQ(v.SpeedFillBar->fillAmount, first.SpeedPower);
  EXPECT_FLOAT_EQ(v.AttackFillBar->fillAmount, first.AttackPower);
  EXPECT_FLOAT_EQ(v.StaminaFillBar->fillAmount, first.StaminaPower);
  EXPECT_TRUE(v.OwnedText->activeSelf());
  EXPECT_FALSE(v.PriceObject->activeSelf());
  EXPECT_TRUE(v.DogPlayButton->activeSelf());
  Press("OnLeftArrowButtonClicked");
  const DogItem& last = w.gm().DogsDataList[3];
  EXPECT_FLOAT_EQ(v.StaminaFillBar->fillAmount, last.StaminaPower);
  EXPECT_FALSE(v.OwnedText->activeSelf());
  EXPECT_TRUE(v.PriceObject->activeSelf());
  EXPECT_EQ(v.VehiclePriceText->text.str(), std::to_string(last.Price));
  EXPECT_FALSE(v.DogPlayButton->activeSelf());
}

// Cash equal to the price buys the dog and leaves 0; the purchase is stored, survives a restart, and the
// carousel still opens on the first dog.
TEST_F(MenuDogsTest, PurchaseWithExactlyThePriceSurvivesARestart) {
  {
    MenuWorld w(dir.path());
    Prefs::SetInt(PrefKeys::FreeCash, SecondDogPrice());
    w.Boot();
    MainView& v = w.view();
    EXPECT_EQ(v.CashTextBoatPanel->text.str(), std::to_string(SecondDogPrice()));
    Press("OnRightArrowButtonClicked");
    w.engine->RunFor(0.2);
    w.trace.clear();
    Press("OnBuyButtonYesClicked");
    EXPECT_EQ(w.gm().Currency, 0);
    EXPECT_FALSE(w.gm().DogsDataList[1].IsLocked);
    EXPECT_EQ(Prefs::GetInt("Dog2_isLocked", 1), 0);
    EXPECT_EQ(Prefs::GetInt(PrefKeys::UpdatedVehicle, -1), 1);
    EXPECT_EQ(Prefs::GetInt(PrefKeys::FreeCash, -1), 0);
    EXPECT_GE(w.Count("flush"), 1u);
    for (Text* t : {v.CashTextMainMenu, v.CashTextBoatPanel, v.CashTextLevelsPanel}) EXPECT_EQ(t->text.str(), "0");
    EXPECT_FALSE(v.PriceObject->activeSelf());
    EXPECT_TRUE(v.DogPlayButton->activeSelf());
    EXPECT_FALSE(v.OwnedText->activeSelf());  // shown the next time the details are filled in
    // The new-dog notice grows to half size, then shrinks away 2 s later.
    w.engine->RunFor(0.6);
    EXPECT_NEAR(v.NewVehicleUnlockedMsg->transform().localScale().x, 0.5f, 1e-3);
    w.engine->RunFor(1.8);
    EXPECT_NEAR(v.NewVehicleUnlockedMsg->transform().localScale().x, 0.0f, 1e-3);
    auto notice = w.Events("popup", "name", "NewVehicleUnlockedMsg");
    ASSERT_EQ(notice.size(), 2u);
    EXPECT_NEAR(notice[1]["t"].get<double>() - notice[0]["t"].get<double>(), 2.0, 0.02);
    // Buying it again (its buy button is hidden with the price now) does nothing but click.
    w.trace.clear();
    v.OnBuyButtonYesClicked();
    EXPECT_EQ(w.gm().Currency, 0);
    EXPECT_EQ(w.Count("pref"), 0u);
    EXPECT_EQ(w.Clicks(), 1u);
  }
  MenuWorld w(dir.path());
  w.Boot();
  MainView& v = w.view();
  EXPECT_EQ(w.gm().Currency, 0);
  EXPECT_FALSE(w.gm().DogsDataList[1].IsLocked);
  EXPECT_EQ(v.selectedIndex(), 0);
  EXPECT_EQ(w.gm().SelectedDog->Id, 1);
  EXPECT_TRUE(v.Dogs[0]->activeSelf());
  Press("OnRightArrowButtonClicked");
  EXPECT_TRUE(v.OwnedText->activeSelf());
  EXPECT_TRUE(v.DogPlayButton->activeSelf());
}

// Not enough cash: the notice opens, nothing is stored; its close button closes it, and so does the back key
// (which then does nothing else).
TEST_F(MenuDogsTest, NotEnoughCashNoticeClosedByButtonAndByBack) {
  MenuWorld w(dir.path());
  Prefs::SetInt(PrefKeys::FreeCash, SecondDogPrice() - 1);
  w.Boot();
  MainView& v = w.view();
  Press("OnRightArrowButtonClicked");
  w.trace.clear();
  Press("OnBuyButtonYesClicked");
  EXPECT_TRUE(v.IsUnlockAllOn);
  EXPECT_EQ(w.gm().Currency, SecondDogPrice() - 1);
  EXPECT_TRUE(w.gm().DogsDataList[1].IsLocked);
  EXPECT_EQ(w.Count("pref"), 0u);
  w.engine->RunFor(0.4);
  Press("OnDogSelectionUnlockAllCloseClicked");
  EXPECT_FALSE(v.IsUnlockAllOn);
  w.engine->RunFor(0.4);
  EXPECT_NEAR(v.NoCashAvailableMsg->transform().localScale().x, 0, 1e-4);

  Press("OnBuyButtonYesClicked");
  w.engine->RunFor(0.4);
  ASSERT_TRUE(v.IsUnlockAllOn);
  w.trace.clear();
  Input::InjectKeyPress(Key::Back);
  w.engine->RunFor(0.4);
  EXPECT_FALSE(v.IsUnlockAllOn);
  EXPECT_TRUE(v.IsDogSelectionOn);  // only the notice closed
  EXPECT_EQ(w.Count("popup", "name", "QuitPopUp"), 0u);
  EXPECT_NEAR(v.NoCashAvailableMsg->transform().localScale().x, 0, 1e-4);
}

// Cash paid while the menu is open (a video reward) reaches the three labels within a frame.
TEST_F(MenuDogsTest, CashLabelsFollowTheCurrency) {
  MenuWorld w(dir.path());
  w.Boot();
  w.gm().UpdateCurrencyStatus(500);
  w.engine->RunFrames(1);
  MainView& v = w.view();
  for (Text* t : {v.CashTextMainMenu, v.CashTextBoatPanel, v.CashTextLevelsPanel}) EXPECT_EQ(t->text.str(), "500");
  EXPECT_FALSE(w.gm().IsVideoRewardEarned);
}

}  // namespace
}  // namespace k9
