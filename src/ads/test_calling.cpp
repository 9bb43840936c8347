#include "ads/test_calling.h"

#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/trace/trace.h"

namespace k9 {
namespace {
constexpr size_t kMaxDebugText = 4096;  // characters kept; the oldest lines go first
}

void TestCalling::AppendLine(std::string_view line) {
  DebugText += '\n';
  DebugText += line;
  if (DebugText.size() > kMaxDebugText) {
    size_t cut = DebugText.find('\n', DebugText.size() - kMaxDebugText);
    DebugText.erase(0, cut == std::string::npos ? DebugText.size() - kMaxDebugText : cut);
  }
  Trace::Emit("text", TraceFields{{"name", "DebugText"}, {"value", DebugText}});
}

void TestCalling::ClearLog() {
  DebugText.clear();
  Trace::Emit("text", TraceFields{{"name", "DebugText"}, {"value", DebugText}});
}

void TestCalling::LoadByName(std::string_view name) {
  if (!SceneManager::Exists(name)) {
    LogWarning("TestCalling: this game has no scene named \"" + std::string(name) + "\"");
    return;
  }
  SceneManager::LoadScene(name);
}

void TestCalling::LoadTestScene() { LoadByName("Test"); }
void TestCalling::LoadGameOver() { LoadByName("GameOver"); }
void TestCalling::LoadMainMenu() { LoadByName("MainMenu"); }
void TestCalling::LoadPause() { LoadByName("Pause"); }

}  // namespace k9
