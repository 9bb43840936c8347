#include "platform/core/content.h"

#include <fstream>
#include <map>

#include "platform/core/engine.h"
#include "platform/log/log.h"

#ifndef K9_CONTENT_DIR
#define K9_CONTENT_DIR "content"
#endif

namespace k9 {
namespace {

std::filesystem::path& DirRef() {
  static std::filesystem::path dir = K9_CONTENT_DIR;
  return dir;
}

std::map<std::string, ComponentFactory, std::less<>>& Factories() {
  static std::map<std::string, ComponentFactory, std::less<>> f;
  return f;
}

}  // namespace

void ContentContext::Resolve(std::string path, std::function<void(GameObject*)> bind) {
  pending_.emplace_back(std::move(path), std::move(bind));
}

void ContentContext::Warn(const std::string& what) const { LogWarning(file_ + ": " + what); }

void ContentContext::Finish(const std::vector<GameObject*>& roots) {
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& [path, bind] : pending) {
    GameObject* go = Content::FindPath(roots, path);
    if (!go) go = GameObject::FindIncludingInactive(path);
    if (!go) Warn("no object at \"" + path + "\"");
    bind(go);
  }
}

namespace Content {

std::filesystem::path Dir() { return DirRef(); }
void SetDir(std::filesystem::path dir) { DirRef() = std::move(dir); }

std::optional<nlohmann::json> LoadJson(const std::filesystem::path& relative, std::string* error) {
  std::filesystem::path file = Dir() / relative;
  std::ifstream in(file);
  if (!in) {
    if (error) *error = "cannot read " + file.string();
    return std::nullopt;
  }
  auto j = nlohmann::json::parse(in, nullptr, false, true);
  if (j.is_discarded()) {
    if (error) *error = file.string() + " is not valid JSON";
    return std::nullopt;
  }
  return j;
}

void RegisterComponent(std::string type, ComponentFactory factory) { Factories()[std::move(type)] = std::move(factory); }

bool HasComponentType(std::string_view type) { return Factories().find(type) != Factories().end(); }

bool ReadBool(const nlohmann::json& fields, const char* key, bool fallback, ContentContext& ctx) {
  auto it = fields.find(key);
  if (it == fields.end()) return fallback;
  if (!it->is_boolean()) {
    ctx.Warn(std::string("field \"") + key + "\" should be true or false; using its default");
    return fallback;
  }
  return it->get<bool>();
}

Vec3 ReadVec3(const nlohmann::json& v, Vec3 fallback) {
  if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) return fallback;
  return Vec3{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

std::vector<GameObject*> BuildObjects(const nlohmann::json& objects, Transform* parent, ContentContext& ctx) {
  std::vector<GameObject*> built;
  if (!objects.is_array()) {
    if (!objects.is_null()) ctx.Warn("\"objects\" / \"children\" must be an array");
    return built;
  }
  for (const auto& desc : objects) {
    if (!desc.is_object()) {
      ctx.Warn("an object entry is not a JSON object");
      continue;
    }
    GameObject* go = GameObject::Create(desc.value("name", "Object"), parent);
    go->tag = desc.value("tag", "Untagged");
    Transform& t = go->transform();
    t.localPosition = ReadVec3(desc.value("position", nlohmann::json()), Vec3{0, 0, 0});
    t.localRotation = EulerDegrees(ReadVec3(desc.value("rotation", nlohmann::json()), Vec3{0, 0, 0}));
    if (desc.contains("scale") && desc["scale"].is_number()) t.localScale = Vec3(desc["scale"].get<float>());
    else t.localScale = ReadVec3(desc.value("scale", nlohmann::json()), Vec3{1, 1, 1});
    // Inactive objects are switched off before their components are added, so no hook runs early.
    if (!desc.value("active", true)) go->SetActive(false);
    BuildObjects(desc.value("children", nlohmann::json()), &t, ctx);
    for (const auto& comp : desc.value("components", nlohmann::json::array())) {
      std::string type = comp.value("type", "");
      auto it = Factories().find(type);
      if (it == Factories().end()) {
        ctx.Warn("unknown component type \"" + type + "\" on " + go->name);
        continue;
      }
      it->second(*go, comp, ctx);
    }
    built.push_back(go);
  }
  return built;
}

std::vector<GameObject*> BuildFile(const std::filesystem::path& relative) {
  std::string error;
  auto j = LoadJson(relative, &error);
  if (!j) {
    LogError(error);
    return {};
  }
  ContentContext ctx((Dir() / relative).string());
  auto roots = BuildObjects(j->value("objects", nlohmann::json::array()), nullptr, ctx);
  ctx.Finish(roots);
  return roots;
}

GameObject* FindPath(const std::vector<GameObject*>& roots, std::string_view path) {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (GameObject* r : roots) {
    if (!r || r->name != head) continue;
    if (slash == std::string_view::npos) return r;
    if (Transform* t = r->transform().Find(path.substr(slash + 1))) return t->gameObject();
  }
  return nullptr;
}

}  // namespace Content
}  // namespace k9
