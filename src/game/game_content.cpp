/*
 * Maps the content type "GameManager" to its component; when the "ShowDebugLogs" field is missing,
 * debug logging stays off.
 */
#include "game/game_content.h"

#include "game/game_manager.h"
#include "platform/core/content.h"
#include "platform/core/game_object.h"

namespace k9 {

void RegisterGameStateContent() {
  Content::RegisterComponent("GameManager", [](GameObject& go, const nlohmann::json& f, ContentContext&) {
    auto* gm = go.AddComponent<GameManager>();
    gm->ShowDebugLogs = f.value("ShowDebugLogs", false);
  });
}

}  // namespace k9
