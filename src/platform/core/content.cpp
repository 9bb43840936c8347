/*
 * Turns JSON content files into trees of GameObjects with their components. LoadJson reads a file,
 * parses it and runs the checker over it; BuildFile then walks the object list depth first,
 * creating each object, its children and its components through the factories registered by type
 * name. References to other objects are queued as paths during the build and bound in
 * ContentContext::Finish, once the whole tree exists. Content errors are logged and also kept in a
 * bounded list until TakeErrors collects them, while warnings are only logged. Factories have to
 * be registered before a build, since a component of an unknown type is skipped with a warning.
 */
#include "platform/core/content.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/core/engine.h"
#include "platform/core/local_file.h"
#include "platform/core/paths.h"
#include "platform/log/log.h"

namespace k9 {
namespace {

// K9_CONTENT_DIR in the environment points a run at another copy of the content (the tests' broken copies);
// otherwise it is the game folder's content/ (see paths.h).
std::filesystem::path& DirRef() {
  // The initialiser runs once, on the first call, so a later change of the environment variable
  // has no effect. SetDir assigns over the result.
  static std::filesystem::path dir = [] {
    const char* env = std::getenv("K9_CONTENT_DIR");
    if (env && *env) return std::filesystem::path(env);
    // An unknown game folder gives an empty path. Joining "content" to it would instead name a
    // content folder under the working directory.
    return Paths::GameDir().empty() ? std::filesystem::path() : Paths::GameDir() / "content";
  }();
  return dir;
}

// Built on first use, so a registration made while other static objects are being constructed
// already finds the map. std::less<> lets find() take a string_view without making a string.
std::map<std::string, ComponentFactory, std::less<>>& Factories() {
  static std::map<std::string, ComponentFactory, std::less<>> f;
  return f;
}

using Json = nlohmann::json;

// Kept content errors; a file broken everywhere must not fill memory with them.
constexpr size_t kMaxKeptErrors = 100;

std::vector<std::string>& KeptErrors() {
  static std::vector<std::string> errors;
  return errors;
}

// The member `key` of an object by reference (value() would copy a whole subtree); null when absent.
const Json& Member(const Json& o, const char* key) {
  // A shared null value, static so that the returned reference stays valid. Callers may pass
  // something that is not an object and treat the answer like an absent key. A found member lives
  // inside `o`, which must outlive the reference.
  static const Json kNone;
  if (!o.is_object()) return kNone;
  auto it = o.find(key);
  return it == o.end() ? kNone : *it;
}

// "FILE: OBJECT/PATH: key: why", the form of every content error.
std::string Message(const std::string& file, const std::string& objectPath, const std::string& key,
                    const std::string& why) {
  return file + ": " + (objectPath.empty() ? "(top level)" : objectPath) + ": " + key + ": " + why;
}

// An object's name in paths: its "name", or its place in the list when it has none usable.
std::string Label(const Json& entry, size_t index) {
  // The checker and the builder both use this label, so their messages name an object the same
  // way. The place counts from 0: a nameless third entry is "#2".
  const Json& name = Member(entry, "name");
  if (name.is_string() && !name.get_ref<const std::string&>().empty()) return name.get<std::string>();
  return "#" + std::to_string(index);
}

std::string Join(const std::string& path, const std::string& name) { return path.empty() ? name : path + "/" + name; }

// Compares the tail without regard to case: "runSpeed" and "speed" match, "speedScale" does not.
bool EndsWithSpeed(const std::string& key) {
  static const std::string kSpeed = "speed";
  // Without this test the unsigned subtraction below would wrap for a key shorter than five
  // letters and index far outside it.
  if (key.size() < kSpeed.size()) return false;
  for (size_t i = 0; i < kSpeed.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(key[key.size() - kSpeed.size() + i])) != kSpeed[i]) return false;
  return true;
}

// The checks every content file passes before anything is built from it (see content.h). Every walk is bounded
// by the nesting limits, so a file nested thousands deep is refused without deep recursion.
class FileChecker {
 public:
  explicit FileChecker(std::string file) : file_(std::move(file)) {}
  std::vector<std::string> errors;

  // Only "objects" gets the object rules; other top-level members are checked just for number
  // range and nesting. JSON levels count the file's own object as 0, so a member's value is at
  // level 1.
  void File(const Json& content) {
    if (!content.is_object()) {
      Fail("", "objects", "the file must be a JSON object with an \"objects\" array");
      return;
    }
    for (const auto& [key, value] : content.items()) {
      if (key == "objects")
        Objects(value, "", "objects", 1);
      else
        Values(value, "", key, 1);
    }
    if (!content.contains("objects")) Fail("", "objects", "missing");
  }

 private:
  std::string file_;

  // Errors past the cap are dropped silently, so a full list means "at least this many".
  void Fail(const std::string& path, const std::string& key, const std::string& why) {
    if (errors.size() < kMaxKeptErrors) errors.push_back(Message(file_, path, key, why));
  }

  // An object list ("objects" at the top, "children" below) at object depth `depth` (a root is 1).
  void Objects(const Json& list, const std::string& parent, const char* key, int depth) {
    if (!list.is_array()) {
      Fail(parent, key, "must be an array of objects");
      return;
    }
    // An empty "children" list on an object at the deepest allowed level is accepted. Returning
    // here is what ends the recursion through Object.
    if (depth > Content::kMaxObjectDepth) {
      if (!list.empty())
        Fail(parent, key, "objects nest deeper than " + std::to_string(Content::kMaxObjectDepth) + " levels");
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) Object(list[i], parent, key, i, depth);
  }

  void Object(const Json& o, const std::string& parent, const char* listKey, size_t index, int depth) {
    if (!o.is_object()) {
      Fail(parent, std::string(listKey) + "[" + std::to_string(index) + "]", "must be a JSON object");
      return;
    }
    // {"include": "ui/x.json"}: the menu scene's stand-in for the objects of another file.
    if (o.contains("include")) {
      if (!o["include"].is_string()) Fail(Join(parent, Label(o, index)), "include", "must be a file name");
      // An include entry stops here: it needs no name, and its other members are not looked at.
      return;
    }
    const std::string path = Join(parent, Label(o, index));
    // An explicit null counts as missing too. '/' is refused because FindPath cuts paths at it, so
    // a root with one in its name could never be matched.
    const Json& name = Member(o, "name");
    if (name.is_null())
      Fail(path, "name", "missing");
    else if (!name.is_string() || name.get_ref<const std::string&>().empty())
      Fail(path, "name", "must be a non-empty string");
    else if (name.get_ref<const std::string&>().find('/') != std::string::npos)
      Fail(path, "name", "must not hold '/'");
    if (o.contains("tag") && !o["tag"].is_string()) Fail(path, "tag", "must be a string");
    if (o.contains("active") && !o["active"].is_boolean()) Fail(path, "active", "must be true or false");
    if (o.contains("position")) Point(o["position"], path, "position");
    if (o.contains("rotation")) Triple(o["rotation"], path, "rotation", Content::kMaxNumber);
    if (o.contains("scale") && !o["scale"].is_number())
      Triple(o["scale"], path, "scale", Content::kMaxNumber);
    else if (o.contains("scale"))
      Number(o["scale"], path, "scale", Content::kMaxNumber);
    // 2 * depth + 1 is the JSON level of an object's member values, as each object level adds a
    // list and an object. For a root (depth 1) the list is level 1, the object 2 and its values 3;
    // for its child they are 3, 4 and 5.
    if (o.contains("components")) Components(o["components"], path, 2 * depth + 1);
    if (o.contains("children")) Objects(o["children"], path, "children", depth + 1);
    // The five keys left out have been checked above by their own rules; sending them through
    // Values would report their bad numbers twice.
    for (const auto& [key, value] : o.items())
      if (key != "position" && key != "rotation" && key != "scale" && key != "components" && key != "children")
        Values(value, path, key, 2 * depth + 1);
  }

  // `jsonDepth` is the level of the list itself, so an entry is one deeper and the entry's fields
  // two deeper.
  void Components(const Json& list, const std::string& path, int jsonDepth) {
    if (!list.is_array()) {
      Fail(path, "components", "must be an array of component entries");
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& c = list[i];
      const std::string at = "components[" + std::to_string(i) + "]";
      if (!c.is_object()) {
        Fail(path, at, "must be a JSON object");
        continue;
      }
      const Json& type = Member(c, "type");
      if (type.is_null())
        Fail(path, at + ".type", "missing");
      else if (!type.is_string())
        Fail(path, at + ".type", "must be a string");
      // Fields are reported as "Type.field", the form BuildOne uses as well; an entry without a
      // usable type is named by its place, such as "components[2].range".
      const std::string owner = type.is_string() ? type.get<std::string>() : at;
      for (const auto& [key, value] : c.items()) {
        // Each point that is an array is held to the coordinate limit here, and its numbers then
        // pass through Values with the general limit like any other field.
        if (key == "points" && value.is_array()) {
          for (size_t p = 0; p < value.size(); ++p)
            if (value[p].is_array()) Point(value[p], path, owner + ".points[" + std::to_string(p) + "]");
        }
        Values(value, path, owner + "." + key, jsonDepth + 2);
      }
    }
  }

  // A position: three finite numbers within the airport.
  void Point(const Json& v, const std::string& path, const std::string& key) {
    Triple(v, path, key, Content::kMaxCoordinate);
  }

  // A wrong shape gives one error and ends the check; with the right shape each number is judged
  // by itself, so one triple can give up to three errors.
  void Triple(const Json& v, const std::string& path, const std::string& key, double limit) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
      Fail(path, key, "must be an array of 3 numbers");
      return;
    }
    for (const auto& n : v) Number(n, path, key, limit);
  }

  // The speed rule looks at the part of `key` after its last dot: "Runner.runSpeed" is tested as
  // "runSpeed". With no dot, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole key.
  void Number(const Json& n, const std::string& path, const std::string& key, double limit) {
    if (!n.is_number()) return;
    double d = n.get<double>();
    // isfinite is needed beside the limit because a comparison with NaN is false and would let it
    // through.
    if (!std::isfinite(d) || std::abs(d) > limit) {
      Fail(path, key, n.dump() + " is out of range (at most " + Json(limit).dump() + " either way)");
      return;
    }
    // A speed of 0 or less leaves someone standing for good: a chase that cannot end, a dog that cannot run.
    if (EndsWithSpeed(key.substr(key.rfind('.') + 1)) && !(d > 0)) Fail(path, key, "must be above 0, is " + n.dump());
  }

  // Any other value: its numbers are bounded, its nesting too.
  void Values(const Json& v, const std::string& path, const std::string& key, int jsonDepth) {
    // Tested before the value is looked at, so the recursion below can't go deeper than the limit.
    // Strings, booleans and nulls within the limit pass unexamined.
    if (jsonDepth > Content::kMaxJsonDepth) {
      Fail(path, key, "nested deeper than " + std::to_string(Content::kMaxJsonDepth) + " levels");
      return;
    }
    if (v.is_number()) {
      Number(v, path, key, Content::kMaxNumber);
    } else if (v.is_array()) {
      // Stops once the error list is full, so a huge broken array doesn't build a key string for
      // each remaining element.
      for (size_t i = 0; i < v.size() && errors.size() < kMaxKeptErrors; ++i)
        Values(v[i], path, key + "[" + std::to_string(i) + "]", jsonDepth + 1);
    } else if (v.is_object()) {
      for (const auto& [k, x] : v.items()) {
        if (errors.size() >= kMaxKeptErrors) break;
        Values(x, path, key + "." + k, jsonDepth + 1);
      }
    }
  }
};

// The field a factory's type error is about: the entry's fields of the type the error names ("..., but is
// string"); the message names it when only one field has that type.
std::string FieldOfTypeError(const Json& entry, const std::string& what) {
  // Relies on the JSON library's wording: for "type must be number, but is string", the text after
  // the last "but is " is compared with each field's type_name(). If `speed` is the one string
  // field besides "type", the answer is "speed"; with two candidates it is "a|b".
  static const std::string kBut = "but is ";
  auto at = what.rfind(kBut);
  // Some other exception text: the caller then reports the component type alone.
  if (at == std::string::npos) return "";
  std::string type = what.substr(at + kBut.size());
  std::vector<std::string> keys;
  for (const auto& [key, value] : entry.items())
    if (key != "type" && value.type_name() == type) keys.push_back(key);
  if (keys.size() == 1) return keys[0];
  std::string list;
  for (const auto& k : keys) list += (list.empty() ? "" : "|") + k;
  return list;
}

// Declared ahead because BuildOne and BuildList call each other, once per level of children.
void BuildList(const Json& objects, Transform* parent, ContentContext& ctx, const std::string& path, int depth,
               std::vector<GameObject*>& built);

// Children are built before this object's components, so a factory can already find them below
// `go`. Later siblings don't exist yet, which is why references go through
// ContentContext::Resolve.
void BuildOne(const Json& desc, size_t index, Transform* parent, ContentContext& ctx, const std::string& parentPath,
              int depth, std::vector<GameObject*>& built) {
  const Json& name = Member(desc, "name");
  GameObject* go = GameObject::Create(name.is_string() ? name.get<std::string>() : "Object", parent);
  const std::string path = Join(parentPath, Label(desc, index));
  const Json& tag = Member(desc, "tag");
  go->tag = tag.is_string() ? tag.get<std::string>() : "Untagged";
  Transform& t = go->transform();
  t.SetLocalPosition(Content::ReadVec3(Member(desc, "position"), Vec3{0, 0, 0}));
  t.SetLocalRotation(EulerDegrees(Content::ReadVec3(Member(desc, "rotation"), Vec3{0, 0, 0})));
  const Json& scale = Member(desc, "scale");
  if (scale.is_number())
    t.SetLocalScale(Vec3(scale.get<float>()));
  else
    t.SetLocalScale(Content::ReadVec3(scale, Vec3{1, 1, 1}));
  // Inactive objects are switched off before their components are added, so no hook runs early.
  const Json& active = Member(desc, "active");
  if (active.is_boolean() && !active.get<bool>()) go->SetActive(false);
  const Json& children = Member(desc, "children");
  // Checked here too because BuildObjects accepts JSON that has not been through Check. The object
  // itself is still built, without its children.
  if (depth >= Content::kMaxObjectDepth && children.is_array() && !children.empty()) {
    ctx.Fail(path, "children", "objects nest deeper than " + std::to_string(Content::kMaxObjectDepth) + " levels");
  } else {
    // Filled and then dropped: the caller gets just the objects of its own list, and children are
    // reached through their parent.
    std::vector<GameObject*> kids;
    BuildList(children, &t, ctx, path, depth + 1, kids);
  }
  const Json& components = Member(desc, "components");
  if (components.is_array()) {
    for (const auto& comp : components) {
      const Json& typeField = Member(comp, "type");
      std::string type = typeField.is_string() ? typeField.get<std::string>() : "";
      auto it = Factories().find(type);
      if (it == Factories().end()) {
        ctx.Warn("unknown component type \"" + type + "\" on " + go->name);
        continue;
      }
      // A field of the wrong type throws in the factory's reader; it is a content error, never an exception
      // that crosses the frame loop.
      try {
        // After a throw the loop goes on with the next component; nothing the factory had already
        // added is taken back.
        it->second(*go, comp, ctx);
      } catch (const std::exception& e) {
        std::string key = FieldOfTypeError(comp, e.what());
        ctx.Fail(path, type + (key.empty() ? "" : "." + key), e.what());
      }
    }
  } else if (!components.is_null()) {
    ctx.Warn("\"components\" of " + go->name + " must be an array");
  }
  built.push_back(go);
}

void BuildList(const Json& objects, Transform* parent, ContentContext& ctx, const std::string& path, int depth,
               std::vector<GameObject*>& built) {
  if (!objects.is_array()) {
    // Null is how Member reports an absent list, so an object without children draws no warning.
    if (!objects.is_null()) ctx.Warn("\"objects\" / \"children\" must be an array");
    return;
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    const Json& desc = objects[i];
    if (!desc.is_object()) {
      ctx.Warn("an object entry is not a JSON object");
      continue;
    }
    // `i` counts skipped entries too, so the "#" labels agree with those of the checker.
    BuildOne(desc, i, parent, ctx, path, depth, built);
  }
}

}  // namespace

// Only queues the request; `bind` runs in Finish, so whatever it captures must still be alive
// then.
void ContentContext::Resolve(std::string path, std::function<void(GameObject*)> bind) {
  pending_.emplace_back(std::move(path), std::move(bind));
}

void ContentContext::Warn(const std::string& what) const { LogWarning(file_ + ": " + what); }

// Unlike Warn, this marks the context as failed and keeps the message for TakeErrors.
void ContentContext::Fail(const std::string& objectPath, const std::string& key, const std::string& why) {
  failed_ = true;
  Content::ReportError(Message(file_, objectPath, key, why));
}

void ContentContext::Finish(const std::vector<GameObject*>& roots) {
  // The list is moved out first because a bind may call Resolve, and growing the vector during the
  // loop would invalidate its iterators. Requests added that way wait for another Finish.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& [path, bind] : pending) {
    // The objects just built are searched first, so a path prefers its own file over an equally
    // named object elsewhere.
    GameObject* go = Content::FindPath(roots, path);
    if (!go) go = GameObject::FindIncludingInactive(path);
    if (!go) Warn("no object at \"" + path + "\"");
    // Called with null when nothing was found, so each `bind` has to accept null.
    bind(go);
  }
}

namespace Content {

std::filesystem::path Dir() { return DirRef(); }
void SetDir(std::filesystem::path dir) { DirRef() = std::move(dir); }

// Gives either JSON that passed every check or nullopt. All the errors found are reported, but
// `error` receives one message only.
std::optional<nlohmann::json> LoadJson(const std::filesystem::path& relative, std::string* error) {
  // By the rules of path joining, an absolute `relative` replaces Dir() altogether.
  const std::string file = (Dir() / relative).string();
  auto fail = [&](const std::string& message) -> std::optional<nlohmann::json> {
    ReportError(message);
    if (error) *error = message;
    return std::nullopt;
  };
  // Read only as a regular file: a FIFO would block the start, a directory would read as an empty scene.
  std::string why;
  auto text = ReadLocalFile(file, &why);
  if (!text) return fail(file + ": cannot be read: " + why);
  Json j;
  try {
    // The flags let parse throw on bad input and make it skip comments in the file.
    j = Json::parse(*text, nullptr, true, true);
  } catch (const Json::exception& e) {
    return fail(file + ": is not valid JSON (" + e.what() + ")");
  }
  auto errors = Check(j, file);
  if (!errors.empty()) {
    // Starts at 1 because fail() reports errors[0]; the first error is therefore logged last.
    for (size_t i = 1; i < errors.size(); ++i) ReportError(errors[i]);
    return fail(errors[0]);
  }
  return j;
}

std::vector<std::string> Check(const nlohmann::json& content, const std::string& file) {
  FileChecker checker(file);
  checker.File(content);
  // A member of a local is not moved implicitly on return, so without std::move the list would be
  // copied.
  return std::move(checker.errors);
}

void ReportError(const std::string& message) {
  LogError(message);
  // The log gets every message; the kept list stops at the cap until TakeErrors empties it.
  if (KeptErrors().size() < kMaxKeptErrors) KeptErrors().push_back(message);
}

std::vector<std::string> TakeErrors() {
  std::vector<std::string> taken;
  taken.swap(KeptErrors());
  return taken;
}

void RegisterComponent(std::string type, ComponentFactory factory) {
  // Registering a type again replaces its earlier factory.
  Factories()[std::move(type)] = std::move(factory);
}

bool HasComponentType(std::string_view type) { return Factories().find(type) != Factories().end(); }

bool ReadBool(const nlohmann::json& fields, const char* key, bool fallback, ContentContext& ctx) {
  auto it = fields.find(key);
  if (it == fields.end()) return fallback;
  // A wrong type only warns, so the component is still built, with the fallback in place of the
  // field.
  if (!it->is_boolean()) {
    ctx.Warn(std::string("field \"") + key + "\" should be true or false; using its default");
    return fallback;
  }
  return it->get<bool>();
}

Vec3 ReadVec3(const nlohmann::json& v, Vec3 fallback) {
  // All or nothing: [1, 2] gives the whole fallback, not a mix of the two. It stays silent, having
  // no context to report to.
  if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) return fallback;
  return Vec3{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// Leaves queued references unbound; the caller has to call ctx.Finish with the roots afterwards,
// as BuildFile does.
std::vector<GameObject*> BuildObjects(const nlohmann::json& objects, Transform* parent, ContentContext& ctx) {
  std::vector<GameObject*> built;
  BuildList(objects, parent, ctx, "", 1, built);
  return built;
}

std::vector<GameObject*> BuildFile(const std::filesystem::path& relative) {
  auto j = LoadJson(relative);
  // One content error anywhere in the file means none of its objects are built.
  if (!j) return {};  // reported by LoadJson
  ContentContext ctx((Dir() / relative).string());
  auto roots = BuildObjects(Member(*j, "objects"), nullptr, ctx);
  ctx.Finish(roots);
  return roots;
}

GameObject* FindPath(const std::vector<GameObject*>& roots, std::string_view path) {
  // "Yard/Dog/Tail" splits into the root name "Yard" and the rest "Dog/Tail", which
  // Transform::Find looks up. With no slash, npos makes `head` the whole path.
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (GameObject* r : roots) {
    if (!r || r->name != head) continue;
    if (slash == std::string_view::npos) return r;
    // A root of the right name that lacks the rest of the path doesn't end the search; a later
    // root of the same name may have it.
    if (Transform* t = r->transform().Find(path.substr(slash + 1))) return t->gameObject();
  }
  return nullptr;
}

}  // namespace Content
}  // namespace k9
