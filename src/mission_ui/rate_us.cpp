/*
 * Shows a star prompt and turns its button events into calls. Awake claims the shared slot and
 * registers the handlers; OpenRateUs shows the panel, Rate repaints the stars and picks the button
 * that follows, and Submit or Thanks closes it. Only Submit writes the preference that OpenRateUs
 * tests, so a prompt that was thanked or closed can open again.
 */
#include "mission_ui/rate_us.h"

#include "game/open_link.h"
#include "game/pref_keys.h"
#include "mission_ui/store_links.h"
#include "platform/device/device.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/events.h"
#include "platform/ui/focus.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace k9 {

void RateUs::Awake() {
  instance_.Claim(this, SingletonRule::TakeLast);
  UI::RegisterHandler(this, "Rate", [this](int value) { Rate(value); });
  UI::RegisterHandler(this, "Submit", [this](int) { Submit(); });
  UI::RegisterHandler(this, "Thanks", [this](int) { Thanks(); });
  UI::RegisterHandler(this, "Close", [this](int) { Close(); });
  for (GameObject* go : {MainPanel, ThanksButton, SubmitButton})
    if (go) UI::TraceActive(go);
}

void RateUs::OnDestroy() { UI::UnregisterHandlers(this); }

void RateUs::SetStarSprites(int filled) {
  for (size_t i = 0; i < Stars.size(); ++i) {
    if (!Stars[i]) continue;
    // With a rating of 3, indexes 0 to 2 get FilledStar and the rest get star.
    if (Image* image = Stars[i]->GetComponent<Image>())
      image->sprite = static_cast<int>(i) < filled ? FilledStar : star;
  }
}

void RateUs::OpenRateUs() {
  if (Prefs::GetInt(PrefKeys::RateUs, 0) != 0) return;
  if (MainPanel) MainPanel->SetActive(true);
  SetStarSprites(static_cast<int>(Stars.size()));
  if (SubmitButton) SubmitButton->SetActive(true);
  if (ThanksButton) ThanksButton->SetActive(false);
}

void RateUs::Rate(int value) {
  SetStarSprites(value);
  // The rating is not stored; it only picks the button: 4 brings submit, 3 brings thanks.
  bool good = value >= 4;
  if (SubmitButton) SubmitButton->SetActive(good);
  if (ThanksButton) ThanksButton->SetActive(!good);
  // A player on keys or a pad goes on to the button the rating brought up (the prompt opened on the first star).
  if (GameObject* next = good ? SubmitButton : ThanksButton)
    if (auto* button = next->GetComponent<Button>()) UI::SetFocus(button);
}

void RateUs::Submit() {
  Close();
  OpenLink(StoreLinks::OwnStorePage());
  Prefs::SetInt(PrefKeys::RateUs, 1);
}

void RateUs::Thanks() { Close(); }

void RateUs::Close() {
  if (MainPanel) MainPanel->SetActive(false);
}

}  // namespace k9
