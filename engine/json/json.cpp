// The JSON layer under the reflective serializer: nlohmann-json, kept out of
// every header. Objects are ordered_json so keys are written in declaration
// order.
#include "engine/json/json.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

namespace engine::json {

using Node = nlohmann::ordered_json;

namespace {

// ReadClass, BeginClassObject and Fields::Finish all go by this one key, so what one writes the
// others recognise.
constexpr std::string_view kTypeKey = "$type";

// JSON pointer escaping: "~" → "~0", "/" → "~1".
void AppendPointerToken(std::string& path, std::string_view token) {
  path += '/';
  for (char c : token) {
    if (c == '~') {
      path += "~0";
    } else if (c == '/') {
      path += "~1";
    } else {
      path += c;
    }
  }
}

// Recurses to the parent first, so tokens come out outermost first: index 2 under key "items"
// under the root gives "/items/2". Places are linked by pointer to their parents, so each In or
// Out on the way down must still be alive when an error is reported.
void AppendPlace(std::string& path, const detail::Place* place) {
  if (place == nullptr || place->parent == nullptr) return;  // the root has no token
  AppendPlace(path, place->parent);
  if (place->isIndex) {
    AppendPointerToken(path, std::to_string(place->index));
  } else {
    AppendPointerToken(path, place->key);
  }
}

std::string PathOf(const detail::Place& place) {
  std::string path;
  AppendPlace(path, &place);
  return path;
}

[[noreturn]] void Fail(const detail::Place& place, std::string_view resource, std::string problem) {
  throw JsonError(std::string(resource), PathOf(place), std::move(problem));
}

[[noreturn]] void Fail(const detail::In& in, std::string problem) { Fail(in.place, in.resource, std::move(problem)); }
[[noreturn]] void Fail(const detail::Out& out, std::string problem) {
  Fail(out.place, out.resource, std::move(problem));
}

// The node pointers carry no type of their own. What they point to must be a Node, the ordered
// variant, or these casts are undefined.
const Node& NodeOf(const detail::In& in) { return *static_cast<const Node*>(in.node); }
Node& NodeOf(detail::Out& out) { return *static_cast<Node*>(out.node); }

std::string Quoted(std::string_view text) {
  std::string q;
  q.reserve(text.size() + 2);
  q += '"';
  q += text;
  q += '"';
  return q;
}

// Numbers are shown by value, as in "expected a boolean, got 3". Strings, arrays and objects are
// only named by kind, since their contents could be of any length.
std::string KindOf(const Node& node) {
  switch (node.type()) {
    case Node::value_t::null: return "null";
    case Node::value_t::boolean: return "a boolean";
    case Node::value_t::number_integer:
    case Node::value_t::number_unsigned:
    case Node::value_t::number_float: return node.dump();
    case Node::value_t::string: return "a string";
    case Node::value_t::array: return "an array";
    case Node::value_t::object: return "an object";
    default: return "an unsupported value";
  }
}

[[noreturn]] void FailKind(const detail::In& in, std::string_view expected) {
  std::string problem = "expected ";
  problem += expected;
  problem += ", got ";
  problem += KindOf(NodeOf(in));
  Fail(in, std::move(problem));
}

const Node::object_t& ObjectOf(const detail::In& in) {
  const Node& node = NodeOf(in);
  if (!node.is_object()) FailKind(in, "an object");
  return node.get_ref<const Node::object_t&>();
}

const Node::array_t& ArrayOf(const detail::In& in) {
  const Node& node = NodeOf(in);
  if (!node.is_array()) FailKind(in, "an array");
  return node.get_ref<const Node::array_t&>();
}

// __cxa_demangle returns a malloc'ed buffer, so the text is copied out before free. On failure the
// pointer is null, which free accepts, and the mangled name serves instead.
std::string Demangled(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string result = (status == 0 && name != nullptr) ? std::string(name) : std::string(type.name());
  std::free(name);
  return result;
}

// Every class name of every family built so far, to tell a name that exists
// but is not a subclass from one that exists nowhere.
std::mutex& KnownNamesMutex() {
  static std::mutex mutex;
  return mutex;
}
std::set<std::string, std::less<>>& KnownNames() {
  static std::set<std::string, std::less<>> names;
  return names;
}

bool IsKnownClassName(std::string_view name) {
  std::lock_guard lock(KnownNamesMutex());
  return KnownNames().find(name) != KnownNames().end();
}

// Strings we write must be UTF-8, or the text would not read back.
bool IsValidUtf8(std::string_view s) {
  // The lead byte gives the number of continuation bytes and the top bits of the code point, and
  // each continuation byte adds six more. For C3 A9, extra is 1 and cp starts as 3, then becomes
  // (3 << 6) | 0x29 = 0xE9.
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1Fu;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0Fu;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07u;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra and must lie inside the text. A lone C3 as the
    // final byte fails here, before the loop could read past the end.
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    // Indexed by extra: the smallest code point that needs that many continuation bytes. It
    // rejects overlong forms, such as C0 AF, which decodes to 0x2F and is below 0x80. The other
    // two tests reject values beyond Unicode's range and the surrogates, which UTF-8 may not
    // encode.
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// JsonError

namespace {
// Empty parts are left out together with their colon, so a problem at the document root, whose
// path is empty, reads "resource: problem".
std::string ErrorMessage(const std::string& resource, const std::string& path, const std::string& problem) {
  std::string message;
  if (!resource.empty()) message += resource + ": ";
  if (!path.empty()) message += path + ": ";
  message += problem;
  return message;
}
}  // namespace

// The base class is initialised before the members, so the message is built from the three strings
// while they are still whole; only then are they moved from.
JsonError::JsonError(std::string resource, std::string path, std::string problem)
    : std::runtime_error(ErrorMessage(resource, path, problem)),
      resource_(std::move(resource)),
      path_(std::move(path)),
      problem_(std::move(problem)) {}

// ---------------------------------------------------------------------------
// Fields

Fields::Fields(const detail::In& in, std::string_view className, bool typeTagAllowed)
    : in_(&in), className_(className), typeTagAllowed_(typeTagAllowed) {
  (void)ObjectOf(in);
}

Fields::Fields(detail::Out& out) : out_(&out) {}

// Gives false for a name already entered. Finish takes the names recorded here as the known keys,
// so a field that skips this step would have its key reported as unknown. Only views are stored,
// so the names must outlive this object.
bool Fields::Enter(std::string_view name) {
  for (std::string_view seen : visited_) {
    if (seen == name) return false;
  }
  visited_.push_back(name);
  return true;
}

// Leaves child untouched when the key is absent. When found, child points into the parsed tree and
// its place links back to in_, so neither may go away while child is in use.
bool Fields::FindMember(std::string_view name, detail::In& child) {
  const Node::object_t& object = NodeOf(*in_).get_ref<const Node::object_t&>();
  for (const auto& [key, value] : object) {
    if (key == name) {
      child.node = &value;
      child.place = detail::Place{&in_->place, name, 0, false};
      child.resource = in_->resource;
      ++found_;
      return true;
    }
  }
  return false;
}

detail::Out Fields::AddMember(std::string_view name) { return detail::AddMember(*out_, name); }

void Fields::Finish() const {
  if (in_ == nullptr) return;
  const Node::object_t& object = NodeOf(*in_).get_ref<const Node::object_t&>();
  // Shortcut for the usual case: if every member was found by a field, none can be unknown. It
  // counts on each name being looked up once, because found_ counts successful lookups, not
  // distinct keys. A "$type" that no field reads keeps the counts apart, so such objects take the
  // full comparison below.
  if (found_ == object.size()) return;
  for (const auto& [key, value] : object) {
    if (typeTagAllowed_ && key == kTypeKey) continue;
    bool known = false;
    for (std::string_view seen : visited_) {
      if (seen == key) {
        known = true;
        break;
      }
    }
    if (known) continue;
    std::string problem = "unknown key " + Quoted(key);
    if (!className_.empty()) {
      problem += " in ";
      problem += className_;
    }
    // The place is built from the offending key itself, so the error path leads to that key and
    // not just to the object around it.
    Fail(detail::Place{&in_->place, key, 0, false}, in_->resource, std::move(problem));
  }
}

// ---------------------------------------------------------------------------
// EnumInfo

EnumInfo::EnumInfo(std::string_view typeName, std::string_view memberList, const std::int64_t* values,
                   std::size_t count)
    : typeName_(typeName) {
  // Names and values are paired by position: "Red, Green" with values 0 and 5 gives Red 0 and
  // Green 5. The last piece has no comma, so end becomes the list's size and start then moves one
  // past it, which ends the loop.
  std::size_t start = 0;
  while (start <= memberList.size()) {
    std::size_t end = memberList.find(',', start);
    if (end == std::string_view::npos) end = memberList.size();
    std::string_view name = memberList.substr(start, end - start);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
    // Empty pieces are skipped without using up a value, so a trailing comma in the list does no
    // harm.
    if (!name.empty()) {
      // Stops before values would be indexed beyond its count entries.
      if (members_.size() == count) break;
      members_.emplace_back(std::string(name), values[members_.size()]);
    }
    start = end + 1;
  }
  if (members_.size() != count) {
    throw std::logic_error("ENGINE_JSON_ENUM(" + typeName_ + ", ...): names and values do not match");
  }
}

// When two members share a value, the first declared name is the one returned, so an alias is read
// under either name but written under the first. The pointer is into members_ and lives no longer
// than this object.
const std::string* EnumInfo::NameOf(std::int64_t value) const noexcept {
  for (const auto& [name, v] : members_) {
    if (v == value) return &name;
  }
  return nullptr;
}

bool EnumInfo::ValueOf(std::string_view name, std::int64_t& value) const noexcept {
  for (const auto& [n, v] : members_) {
    if (n == name) {
      value = v;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// FamilyBase

namespace detail {

// Compares the type_info objects themselves, not their addresses, because one type may have
// several such objects across shared libraries. The index returned is the class's identity in the
// other family methods; -1 means not registered.
int FamilyBase::FindType(const std::type_info& type) const noexcept {
  for (std::size_t i = 0; i < classes_.size(); ++i) {
    if (*classes_[i].type == type) return static_cast<int>(i);
  }
  return -1;
}

int FamilyBase::FindName(std::string_view name) const noexcept {
  for (std::size_t i = 0; i < classes_.size(); ++i) {
    if (classes_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Climbs the base links until they run out at the root, whose base is -1. A class counts as
// deriving from itself, and a cls of -1 derives from nothing. The climb ends because AddClass only
// accepts a base registered earlier, so each step goes to a smaller index.
bool FamilyBase::Derives(int cls, int ancestor) const noexcept {
  for (int c = cls; c >= 0; c = classes_[static_cast<std::size_t>(c)].base) {
    if (c == ancestor) return true;
  }
  return false;
}

// Classes must arrive root first and each base before its subclasses; only the first may have no
// base. The checks all come before the push_back, so a refused class leaves the family as it was.
void FamilyBase::AddClass(std::string_view name, const std::type_info& type, const std::type_info* base,
                          bool abstract) {
  const std::string what = "class family: " + std::string(name);
  if (name.empty()) throw std::logic_error("class family: empty class name for " + Demangled(type));
  if (FindName(name) >= 0) throw std::logic_error(what + " is registered twice");
  if (FindType(type) >= 0) throw std::logic_error(what + ": its C++ class is already registered");
  int baseIndex = -1;
  if (base == nullptr) {
    if (!classes_.empty()) throw std::logic_error(what + ": the root must come first");
  } else {
    baseIndex = FindType(*base);
    if (baseIndex < 0) throw std::logic_error(what + ": register its base " + Demangled(*base) + " first");
  }
  classes_.push_back(ClassInfo{std::string(name), &type, baseIndex, abstract});
  // The name set is shared by all families, so it is locked even though classes_ belongs to this
  // one alone.
  std::lock_guard lock(KnownNamesMutex());
  KnownNames().emplace(name);
}

// ---------------------------------------------------------------------------
// Reading

bool IsNull(const In& in) { return NodeOf(in).is_null(); }

bool ReadBool(const In& in) {
  const Node& node = NodeOf(in);
  if (!node.is_boolean()) FailKind(in, "a boolean");
  return node.get<bool>();
}

std::int64_t ReadInteger(const In& in, std::int64_t min, std::int64_t max) {
  const Node& node = NodeOf(in);
  std::int64_t value = 0;
  bool inInt64 = true;
  // Must be tested before is_number_integer, which is true for unsigned numbers as well. Taken as
  // signed, 18446744073709551615 would turn into -1 and could pass the range check.
  if (node.is_number_unsigned()) {
    const auto u = node.get<std::uint64_t>();
    inInt64 = u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (inInt64) value = static_cast<std::int64_t>(u);
  } else if (node.is_number_integer()) {
    value = node.get<std::int64_t>();
  } else if (node.is_number_float()) {
    // 3.0 or 1e2 name an integer exactly; 1.5 does not. Past 2^53 a double
    // no longer holds every integer, so the text may have meant another one.
    const double d = node.get<double>();
    // A fraction is an error of kind, while a whole number that is too large is reported below as
    // out of range: 1e2 gives 100, 1.5 fails here, and 1e300 gets past this line but not past
    // kExact. The limit also keeps the cast defined.
    if (std::trunc(d) != d) FailKind(in, "an integer");
    constexpr double kExact = 9007199254740992.0;
    inInt64 = d >= -kExact && d <= kExact;
    if (inInt64) value = static_cast<std::int64_t>(d);
  } else {
    FailKind(in, "an integer");
  }
  // inInt64 has to be part of the test: when it is false, value is still 0, which may well lie
  // between min and max.
  if (!inInt64 || value < min || value > max) {
    Fail(in, node.dump() + " is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")");
  }
  return value;
}

double ReadDouble(const In& in) {
  const Node& node = NodeOf(in);
  if (!node.is_number()) FailKind(in, "a number");
  return node.get<double>();
}

float ReadFloat(const In& in) {
  const double d = ReadDouble(in);
  // Checked before the cast, since converting a double beyond float's range is undefined. Values
  // within range are rounded to a nearby float without complaint.
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
    Fail(in, NodeOf(in).dump() + " is out of range for float");
  }
  return static_cast<float>(d);
}

std::string ReadString(const In& in) {
  const Node& node = NodeOf(in);
  if (!node.is_string()) FailKind(in, "a string");
  return node.get<std::string>();
}

std::int64_t ReadEnum(const In& in, const EnumInfo& info) {
  const Node& node = NodeOf(in);
  if (!node.is_string()) FailKind(in, "a string naming a " + info.TypeName() + " member");
  const auto& name = node.get_ref<const std::string&>();
  std::int64_t value = 0;
  if (!info.ValueOf(name, value)) Fail(in, "unknown " + info.TypeName() + " member " + Quoted(name));
  return value;
}

std::size_t ArraySize(const In& in) { return ArrayOf(in).size(); }

// The index is not checked, so it must be below ArraySize. The result holds the address of
// in.place, so the parent In has to outlive it.
In Element(const In& in, std::size_t index) {
  const Node::array_t& array = ArrayOf(in);
  return In{&array[index], Place{&in.place, {}, index, true}, in.resource};
}

std::size_t ObjectSize(const In& in) { return ObjectOf(in).size(); }

// Members are numbered in document order, as the ordered object keeps them in a sequence. The
// index must be below ObjectSize, and the key is a view into the tree.
In Member(const In& in, std::size_t index) {
  const Node::object_t& object = ObjectOf(in);
  const auto& entry = *(object.begin() + static_cast<std::ptrdiff_t>(index));
  return In{&entry.second, Place{&in.place, entry.first, 0, false}, in.resource};
}

// Takes the name from the member's place, not its value, so it is meant for an In that came from
// Member; for an array element the key is empty.
std::int64_t EnumKey(const In& member, const EnumInfo& info) {
  std::int64_t value = 0;
  if (!info.ValueOf(member.place.key, value)) {
    Fail(member, "unknown " + info.TypeName() + " member " + Quoted(member.place.key));
  }
  return value;
}

namespace {
[[noreturn]] void FailUnregistered(const Place& place, std::string_view resource, const std::type_info& type) {
  Fail(place, resource, "class " + Demangled(type) + " is not registered in its family");
}
}  // namespace

// Returns the index of the class to construct: the one "$type" names, or the declared class when
// there is no tag. The result is never an abstract class.
int ReadClass(const In& in, const FamilyBase& family, const std::type_info& declared) {
  const Node::object_t& object = ObjectOf(in);
  const int declaredClass = family.FindType(declared);
  if (declaredClass < 0) FailUnregistered(in.place, in.resource, declared);
  const std::string& declaredName = family.Info(declaredClass).name;

  // The tag is searched for among all members, so it need not come first, as it does in text
  // written here.
  for (const auto& [key, value] : object) {
    if (key != kTypeKey) continue;
    const In tag{&value, Place{&in.place, key, 0, false}, in.resource};
    if (!value.is_string()) FailKind(tag, "a string");
    const auto& name = value.get_ref<const std::string&>();
    const int cls = family.FindName(name);
    if (cls < 0 || !family.Derives(cls, declaredClass)) {
      // Separates two mistakes. A name that is registered, but in another family or on another
      // branch of this one, is reported as not a subclass; a name no family has is reported as
      // unknown.
      if (cls < 0 && !IsKnownClassName(name)) Fail(tag, "unknown \"$type\" " + Quoted(name));
      Fail(tag, Quoted(name) + " is not a subclass of " + declaredName);
    }
    if (family.Info(cls).abstract) Fail(tag, Quoted(name) + " is abstract");
    return cls;
  }
  if (family.Info(declaredClass).abstract) Fail(in, "missing \"$type\": " + declaredName + " is abstract");
  return declaredClass;
}

// There is no fallback to a base: an object whose own class is unregistered fails, even if its
// base is known, so it cannot be cut down to the base's fields.
int ExactClass(const Place& place, std::string_view resource, const FamilyBase& family, const std::type_info& type) {
  const int cls = family.FindType(type);
  if (cls < 0) FailUnregistered(place, resource, type);
  return cls;
}

// ---------------------------------------------------------------------------
// Writing

void WriteNull(Out& out) { NodeOf(out) = nullptr; }
void WriteBool(Out& out, bool value) { NodeOf(out) = value; }
void WriteInteger(Out& out, std::int64_t value) { NodeOf(out) = value; }

void WriteFloat(Out& out, float value) {
  if (!std::isfinite(value)) Fail(out, "cannot write a float that is not finite");
  // The shortest text that reads back as this float, so 0.1f is written 0.1,
  // not 0.10000000149011612.
  char text[32];
  // The float overload is what gives the shortest digits; a double argument would bring the long
  // form back. to_chars writes no terminator, and strtod needs one, so it is added after the
  // digits. The shortest form of a float is well under 32 characters.
  const auto result = std::to_chars(text, text + sizeof text, value);
  *result.ptr = '\0';
  NodeOf(out) = std::strtod(text, nullptr);
}

void WriteDouble(Out& out, double value) {
  // JSON has no notation for infinity or NaN, and the library would write null in their place,
  // which ReadDouble refuses.
  if (!std::isfinite(value)) Fail(out, "cannot write a number that is not finite");
  NodeOf(out) = value;
}

void WriteString(Out& out, std::string_view value) {
  // Without this, the library would throw its own exception when the finished tree is dumped, by
  // which time the place of the bad string is no longer known.
  if (!IsValidUtf8(value)) Fail(out, "cannot write a string that is not valid UTF-8");
  NodeOf(out) = std::string(value);
}

void WriteEnum(Out& out, const EnumInfo& info, std::int64_t value) {
  NodeOf(out) = std::string(EnumName(out, info, value));
}

// The view points into info's stored names, so it stays valid as long as info does. Values without
// a name fail, as ReadEnum could not read them back from a number.
std::string_view EnumName(const Out& out, const EnumInfo& info, std::int64_t value) {
  const std::string* name = info.NameOf(value);
  if (name == nullptr) {
    Fail(out.place, out.resource, std::to_string(value) + " is not a " + info.TypeName() + " member");
  }
  return *name;
}

void BeginArray(Out& out) { NodeOf(out) = Node::array(); }

// The index only labels the element in error paths; emplace_back decides where it goes. Callers
// should pass the number of elements appended so far, or errors will point at the wrong one.
Out AppendElement(Out& out, std::size_t index) {
  // The element is filled before the next one is appended, so the reference
  // stays valid for as long as it is used.
  Node& element = NodeOf(out).emplace_back(nullptr);
  return Out{&element, Place{&out.place, {}, index, true}, out.resource};
}

void BeginObject(Out& out) { NodeOf(out) = Node::object(); }

// A key already present gives back the existing member, so writing it again replaces the value.
// Adding a member may move its siblings in memory, so each must be filled before the next is
// added. The place keeps a view of key, which must outlive the returned Out.
Out AddMember(Out& out, std::string_view key) {
  Node& member = NodeOf(out)[std::string(key)];
  return Out{&member, Place{&out.place, key, 0, false}, out.resource};
}

int BeginClassObject(Out& out, const FamilyBase& family, const std::type_info& dynamic,
                     const std::type_info& declared) {
  const int cls = family.FindType(dynamic);
  if (cls < 0) FailUnregistered(out.place, out.resource, dynamic);
  if (family.Info(cls).abstract) {
    Fail(out, family.Info(cls).name + " is abstract and cannot be written on its own");
  }
  BeginObject(out);
  // Written before any field, so the tag comes first in the text. It is left out when the object
  // is exactly of its declared class, which is what ReadClass assumes without a tag.
  if (dynamic != declared) NodeOf(out)[std::string(kTypeKey)] = family.Info(cls).name;
  return cls;
}

// ---------------------------------------------------------------------------
// Documents

void ReadDocument(std::string_view text, std::string_view resource, void (*read)(const In&, void*), void* target) {
  // The tree lives only for this call. Every In handed to read points into it, so the callback
  // must copy what it wants to keep.
  Node root;
  try {
    root = Node::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    // A syntax error, or a number too large for a double. Drop the library's
    // "[json.exception.parse_error.101] " prefix.
    std::string_view message = e.what();
    // Only the first "] " ends the prefix; a message without one is kept whole. The error has an
    // empty path, because no place exists until the text has parsed.
    if (const auto end = message.find("] "); end != std::string_view::npos) message.remove_prefix(end + 2);
    throw JsonError(std::string(resource), "", "invalid JSON: " + std::string(message));
  }
  const In in{&root, Place{}, resource};
  read(in, target);
}

// The whole tree is built before any text is made, so a write that fails throws and no partial
// document is returned.
std::string WriteDocument(std::string_view resource, void (*write)(Out&, const void*), const void* source) {
  Node root;
  Out out{&root, Place{}, resource};
  write(out, source);
  std::string text = root.dump(2);
  text += '\n';
  return text;
}

}  // namespace detail
}  // namespace engine::json
