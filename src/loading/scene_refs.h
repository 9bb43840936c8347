// Binding a component's scene references from its content entry (used by the loading screens, the mission
// interface and the placeholder menu): a field names an object path of the same file ("Canvas/Panel/Bar"), and
// the reference is filled once every object of the file exists. A path that resolves to nothing, or to an
// object without the component kind needed, is logged with the file and the key and leaves the field empty.
#pragma once
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/content.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"

namespace k9::SceneRefs {

// Logs a reference whose object lacks the component kind the field needs.
void WarnWrongKind(const std::string& file, const std::string& key, const std::string& path);

// Binds `*field` (a Ref<T> or a T*) to the object at the path under `key` (T = GameObject) or to its component T.
template <class F>
void Bind(const nlohmann::json& f, const char* key, ContentContext& ctx, const Ref<Component>& owner, F* field) {
  using T = HeldBy_t<F>;
  if (!f.contains(key)) return;
  if (!f[key].is_string()) {
    ctx.Warn(std::string("\"") + key + "\" must be an object path");
    return;
  }
  std::string path = f[key].get<std::string>();
  std::string file = ctx.file();
  ctx.Resolve(path, [owner, field, path, file, k = std::string(key)](GameObject* go) {
    if (!owner || !go) return;
    if constexpr (std::is_same_v<T, GameObject>) {
      *field = go;
    } else {
      *field = go->GetComponent<T>();
      if (!*field) WarnWrongKind(file, k, path);
    }
  });
}

// Binds a list from an array of object paths, in order (T = GameObject) or their components T.
template <class F>
void BindList(const nlohmann::json& f, const char* key, ContentContext& ctx, const Ref<Component>& owner,
              std::vector<F>* field) {
  using T = HeldBy_t<F>;
  if (!f.contains(key)) return;
  if (!f[key].is_array()) {
    ctx.Warn(std::string("\"") + key + "\" must be an array of object paths");
    return;
  }
  field->assign(f[key].size(), nullptr);
  std::string file = ctx.file();
  for (size_t i = 0; i < f[key].size(); ++i) {
    if (!f[key][i].is_string()) {
      ctx.Warn(std::string("\"") + key + "\" holds an entry that is not an object path");
      continue;
    }
    std::string path = f[key][i].get<std::string>();
    ctx.Resolve(path, [owner, field, i, path, file, k = std::string(key)](GameObject* go) {
      if (!owner || !go) return;
      if constexpr (std::is_same_v<T, GameObject>) {
        (*field)[i] = go;
      } else {
        (*field)[i] = go->GetComponent<T>();
        if (!(*field)[i]) WarnWrongKind(file, k, path);
      }
    });
  }
}

}  // namespace k9::SceneRefs
