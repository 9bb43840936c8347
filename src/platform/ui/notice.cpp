#include "platform/ui/notice.h"

#include "platform/core/game_object.h"
#include "platform/core/singleton.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/trace/trace.h"
#include "platform/ui/widgets.h"

namespace k9 {
namespace {
SingletonSlot<Notice> gInstance;
}  // namespace

Notice* Notice::Instance() { return gInstance.get(); }

void Notice::Show(const std::string& text) {
  Trace::Emit("notice", TraceFields{{"text", text}});
  LogInfo("Notice: " + text);
  if (Notice* n = Instance()) n->Display(text);
}

void Notice::Awake() {
  gInstance.Claim(this, SingletonRule::TakeLast);
  if (!label)
    for (Transform* child : transform()->children())
      if (Text* t = child->gameObject()->GetComponent<Text>()) {
        label = t;
        break;
      }
  // It waits hidden; Awake runs for an object that starts inactive too, once it is first activated, so the
  // scene keeps it active and it hides itself here.
  if (hideAt_ < 0) gameObject()->SetActive(false);
}

void Notice::Display(const std::string& text) {
  if (Text* t = label.get()) t->text = text;
  hideAt_ = Time::unscaledTime + seconds;
  gameObject()->SetActive(true);
}

void Notice::Update() {
  if (hideAt_ >= 0 && Time::unscaledTime >= hideAt_) {
    hideAt_ = -1;
    gameObject()->SetActive(false);
  }
}

}  // namespace k9
