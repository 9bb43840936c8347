// Content: scene data in JSON under content/. A scene file lists objects (name, tag, active, position, rotation
// in degrees, scale, children, components); each component entry names a type registered by the game with
// Content::RegisterComponent, and its factory reads the entry's fields. References between objects are written
// as object paths ("Mission1/Dog") and resolved after the whole file is built.
// Bad data (a missing file, an unknown type, a reference that resolves to nothing) is logged with the file and
// the name, and skipped.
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

 private:
  std::string file_;
  std::vector<std::pair<std::string, std::function<void(GameObject*)>>> pending_;
};

using ComponentFactory = std::function<void(GameObject& object, const nlohmann::json& fields, ContentContext& ctx)>;

namespace Content {
// The content folder (the source tree's content/ unless SetDir was called).
std::filesystem::path Dir();
void SetDir(std::filesystem::path dir);
// Reads content/<relative> as JSON; nullopt (and an error naming the file) when missing or malformed.
std::optional<nlohmann::json> LoadJson(const std::filesystem::path& relative, std::string* error = nullptr);
void RegisterComponent(std::string type, ComponentFactory factory);
bool HasComponentType(std::string_view type);
// Builds the objects of `objects` (a JSON array) under `parent` (nullptr: roots of the scene being built).
std::vector<GameObject*> BuildObjects(const nlohmann::json& objects, Transform* parent, ContentContext& ctx);
// Builds content/<relative> (an object with an "objects" array) and resolves its references.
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
