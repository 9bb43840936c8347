// Content: scene data in JSON under content/. A scene file lists objects (name, tag, active, position, rotation
// in degrees, scale, children, components); each component entry names a type registered by the game with
// Content::RegisterComponent, and its factory reads the entry's fields. References between objects are written
// as object paths ("Mission1/Dog") and resolved after the whole file is built.
// Every content file is read through Content::LoadJson, which refuses what no scene could be built from: a file
// that is not a regular file (a directory, a FIFO), text that is not JSON, nesting deeper than kMaxObjectDepth
// objects, a number that is absurd (beyond kMaxNumber, a position beyond kMaxCoordinate, a speed not above 0),
// an object entry whose fields have the wrong type or whose component has no type. Such a content error names
// the file, the object path and the key; it is logged and kept (Content::TakeErrors), and the application ends
// the run with exit 2, since a scene built from half a file could leave a mission that cannot be won.
// Softer faults (an unknown component type, a reference that resolves to nothing, a factory's own warnings) are
// logged with the file and the name, and skipped.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math.h"

namespace k9 {

class GameObject;
class Transform;
class Component;

// Built while one content file is turned into objects.
class ContentContext {
 public:
  explicit ContentContext(std::string file) : file_(std::move(file)) {}
  const std::string& file() const { return file_; }
  // Calls `bind` with the object at `path` once every object of the file exists (nullptr, logged, when none).
  void Resolve(std::string path, std::function<void(GameObject*)> bind);
  // Runs the pending resolutions. Called by Content::BuildScene after building.
  void Finish(const std::vector<GameObject*>& roots);
  void Warn(const std::string& what) const;
  // A content error at object `objectPath`, field `key`: logged and kept with Content::ReportError.
  void Fail(const std::string& objectPath, const std::string& key, const std::string& why);
  bool failed() const { return failed_; }

 private:
  std::string file_;
  bool failed_ = false;
  std::vector<std::pair<std::string, std::function<void(GameObject*)>>> pending_;
};

using ComponentFactory = std::function<void(GameObject& object, const nlohmann::json& fields, ContentContext& ctx)>;

namespace Content {
// Objects nest at most this deep (a root is depth 1); JSON values at most kMaxJsonDepth.
inline constexpr int kMaxObjectDepth = 64;
inline constexpr int kMaxJsonDepth = 2 * kMaxObjectDepth + 32;
// No number in a content file is larger than this; no position lies farther out on any axis (metres in the
// airport, pixels on a canvas: the whole airport, and an off-screen panel, fit well inside it).
inline constexpr double kMaxNumber = 1e6;
inline constexpr double kMaxCoordinate = 10000;

// The content folder: the folder K9_CONTENT_DIR names in the environment, else the game folder's content/
// (Paths::GameDir: beside the executable), unless SetDir was called (--content-dir); empty when none is found.
std::filesystem::path Dir();
void SetDir(std::filesystem::path dir);
// Reads content/<relative> as JSON and checks it as above; nullopt when it cannot be read or fails a check, with
// the error ("FILE: OBJECT/PATH: key: why") in `error`, logged, and kept as a content error of the run.
std::optional<nlohmann::json> LoadJson(const std::filesystem::path& relative, std::string* error = nullptr);
// The checks of LoadJson on JSON already read; `file` names it in the errors. Empty when it passes.
std::vector<std::string> Check(const nlohmann::json& content, const std::string& file);
// Keeps a content error of this run (and logs it); the application ends the run with exit 2 when one is kept.
void ReportError(const std::string& message);
// The content errors kept since the last call, oldest first; clears them.
std::vector<std::string> TakeErrors();
void RegisterComponent(std::string type, ComponentFactory factory);
bool HasComponentType(std::string_view type);
// Builds the objects of `objects` (a JSON array) under `parent` (nullptr: roots of the scene being built). Reads
// each entry in place (a subtree is never copied); an object deeper than kMaxObjectDepth, or a component whose
// factory throws on a field of the wrong type, is a content error (ctx.Fail) and is not built.
std::vector<GameObject*> BuildObjects(const nlohmann::json& objects, Transform* parent, ContentContext& ctx);
// Builds content/<relative> (an object with an "objects" array) and resolves its references; builds nothing
// when the file fails its checks.
std::vector<GameObject*> BuildFile(const std::filesystem::path& relative);
// Reads a [x, y, z] array; `fallback` when absent or malformed.
Vec3 ReadVec3(const nlohmann::json& value, Vec3 fallback);
// Reads the true/false field `key` of `fields`; `fallback` when absent, and when it is not a boolean (logged with
// the key and the file).
bool ReadBool(const nlohmann::json& fields, const char* key, bool fallback, ContentContext& ctx);
// Finds an object by path from the loaded and building roots: "A/B/C".
GameObject* FindPath(const std::vector<GameObject*>& roots, std::string_view path);
}  // namespace Content

}  // namespace k9
