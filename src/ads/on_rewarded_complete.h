// OnRewardedComplete: the video-reward granter. The adapters call GiveReward when a network reports a rewarded
// video watched to the end; it pays the reward kind stored under "R" only while "FreeCashReward" is 1 (armed by
// AdsLoader::FreeCash), through GameManager::UpdateCurrencyStatus.
// Lifetime: the first one registers as instance() when created; a later one destroys its own object.
#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/singleton.h"

namespace k9 {

class OnRewardedComplete : public Component {
 public:
  static OnRewardedComplete* instance() { return instance_.get(); }

  // "Single" pays 100, "Single1000" pays 1000 (and disarms the flag); any other kind pays nothing. Whenever the
  // flag was armed, GameManager::IsVideoRewardEarned is raised so that screens refresh their cash labels.
  void GiveReward();

  void Awake() override;

 private:
  static inline SingletonSlot<OnRewardedComplete> instance_;
};

// Calls GiveReward on the registered granter; logs when there is none.
void GiveVideoReward();

}  // namespace k9
