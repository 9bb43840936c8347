/*
 * Pays for a finished rewarded video: GiveVideoReward finds the registered granter, whose
 * GiveReward checks the armed flag and the stored kind in Prefs before crediting GameManager.
 */
#include "ads/on_rewarded_complete.h"

#include "game/game_manager.h"
#include "game/pref_keys.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"

namespace k9 {

void OnRewardedComplete::Awake() {
  if (!instance_.Claim(this, SingletonRule::KeepFirstDestroyLater)) return;
}

void OnRewardedComplete::GiveReward() {
  if (Prefs::GetInt(PrefKeys::FreeCashReward, 0) != 1) return;
  GameManager* gm = GameManager::Instance();
  std::string kind = Prefs::GetString(PrefKeys::RewardKind, "");
  int amount = kind == "Single" ? 100 : kind == "Single1000" ? 1000 : 0;
  if (amount > 0) {
    // Returning before the flag is cleared leaves it at 1, so a later call can still pay.
    if (!gm) {
      LogWarning("OnRewardedComplete: no GameManager; the reward \"" + kind + "\" stays pending");
      return;
    }
    // Disarmed before paying, so a repeated finish notification returns at the first check.
    Prefs::SetInt(PrefKeys::FreeCashReward, 0);
    gm->UpdateCurrencyStatus(amount);
  }
  if (gm) gm->IsVideoRewardEarned = true;
}

void GiveVideoReward() {
  if (auto* granter = OnRewardedComplete::instance())
    granter->GiveReward();
  else
    LogWarning("a rewarded video finished but there is no OnRewardedComplete; nothing paid");
}

}  // namespace k9
