// Reflective JSON serializer. A record lists its fields once, in one function
// that serves both reading and writing; enumerations travel as member names and
// subclasses as a "$type" tag with the full class name.
//
// Index
//   1. Errors             JsonError: resource, JSON pointer path, problem
//   2. Records            Fields, Describe(Fields&, T&) found by ADL
//   3. Enumerations       ENGINE_JSON_ENUM(Type, Member, ...)
//   4. Class families     Family<Root>, JsonFamily(Root*) found by ADL
//   5. Reading, writing   Read<T>, ReadInto, Write
//   6. Internals          the templates that map C++ types onto the JSON layer
//
// Field types: bool, integers (range checked), float, double, std::string,
// registered enumerations, records, std::vector, std::optional (null when empty),
// std::map keyed by std::string or by a registered enumeration (a JSON object
// keyed by member names), std::shared_ptr of a record (null allowed) or of a class
// family (polymorphic, "$type" when the object's class is not the declared one).
//
// Reading starts from the target's current value (Read: a default-constructed
// one), so a missing key keeps what the constructor gave. A value that is read
// replaces the old one whole: lists and dictionaries are not merged.
//
// nlohmann-json lives in json.cpp only; this header sees opaque nodes, so game
// headers that describe records stay light.
//
// Example (game code):
//
//   enum class BoosterType { Lollipop, Bomb, Switch, ColorBomb };
//   ENGINE_JSON_ENUM(BoosterType, Lollipop, Bomb, Switch, ColorBomb);
//
//   struct LevelTile { virtual ~LevelTile() = default; ElementType elementType{}; };
//   struct CandyTile : LevelTile { CandyType type{}; };
//   struct HoleTile : LevelTile {};
//   void Describe(engine::json::Fields& f, LevelTile& t) { f.Field("elementType", t.elementType); }
//   void Describe(engine::json::Fields& f, CandyTile& t) { f.Field("type", t.type); }
//   engine::json::Family<LevelTile> JsonFamily(LevelTile*) {
//     engine::json::Family<LevelTile> family;
//     family.Class<LevelTile>("Tessel.Game.Common.LevelTile")
//         .Class<CandyTile>("Tessel.Game.Common.CandyTile")
//         .Class<HoleTile>("Tessel.Game.Common.HoleTile");
//     return family;
//   }
//
//   Level level = engine::json::Read<Level>(text, "Levels/12");   // throws JsonError
//   std::string saved = engine::json::Write(level);
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine::json {

// ---------------------------------------------------------------------------
// 1. Errors
// ---------------------------------------------------------------------------

// Everything that goes wrong while reading or writing. what() reads
// "<resource>: <path>: <problem>", leaving out the parts that are empty.
class JsonError : public std::runtime_error {
 public:
  JsonError(std::string resource, std::string path, std::string problem);

  // The name the caller gave the text, e.g. "Levels/12".
  [[nodiscard]] const std::string& Resource() const noexcept { return resource_; }
  // JSON pointer of the offending value, e.g. "/tiles/17/type"; "" is the root.
  [[nodiscard]] const std::string& Path() const noexcept { return path_; }
  [[nodiscard]] const std::string& Problem() const noexcept { return problem_; }

 private:
  std::string resource_;
  std::string path_;
  std::string problem_;
};

namespace detail {
struct In;
struct Out;
template <class T>
void ReadValue(const In& in, T& value);
template <class T>
void WriteValue(Out& out, const T& value);
}  // namespace detail

// ---------------------------------------------------------------------------
// 2. Records
// ---------------------------------------------------------------------------
//
// A record is any default-constructible type with a function
//   void Describe(engine::json::Fields& f, Record& r);
// in its own namespace (found by ADL), calling f.Field("key", r.member) for each
// stored member, in the order they should be written. Declare it next to the
// type so every file that reads or writes the type sees it.

// One JSON object being read or written. Lives only inside a Describe call.
class Fields {
 public:
  template <class T>
  void Field(std::string_view name, T& member);

  // For the rare record that must convert a value around reading or writing.
  [[nodiscard]] bool Reading() const noexcept { return in_ != nullptr; }

  // The serializer makes these; game code only receives them.
  Fields(const detail::In& in, std::string_view className, bool typeTagAllowed);
  explicit Fields(detail::Out& out);
  Fields(const Fields&) = delete;
  Fields& operator=(const Fields&) = delete;
  // Reading: fails on a key that no Field call named.
  void Finish() const;

 private:
  // False when the name was already visited: a subclass's Describe may call its
  // base's, or resolve to it, and the family adds the base's fields as well.
  bool Enter(std::string_view name);
  bool FindMember(std::string_view name, detail::In& child);
  detail::Out AddMember(std::string_view name);

  const detail::In* in_ = nullptr;
  detail::Out* out_ = nullptr;
  std::string_view className_;
  bool typeTagAllowed_ = false;
  std::size_t found_ = 0;
  std::vector<std::string_view> visited_;
};

// ---------------------------------------------------------------------------
// 3. Enumerations
// ---------------------------------------------------------------------------
//
// ENGINE_JSON_ENUM(CandyColor, Blue, Green, Orange, Purple, Red, Yellow);
// placed right after the enumeration, in its namespace. Every member that may be
// stored must be listed; a name not listed is an error when read, a value not
// listed is an error when written.

class EnumInfo {
 public:
  // memberList is the comma-separated list of member names, in values' order.
  EnumInfo(std::string_view typeName, std::string_view memberList, const std::int64_t* values, std::size_t count);

  [[nodiscard]] const std::string* NameOf(std::int64_t value) const noexcept;
  [[nodiscard]] bool ValueOf(std::string_view name, std::int64_t& value) const noexcept;
  [[nodiscard]] const std::string& TypeName() const noexcept { return typeName_; }

 private:
  std::string typeName_;
  std::vector<std::pair<std::string, std::int64_t>> members_;
};

namespace detail {
template <class E, std::size_t N>
EnumInfo MakeEnumInfo(std::string_view typeName, std::string_view memberList, const E (&values)[N]) {
  std::int64_t raw[N];
  for (std::size_t i = 0; i < N; ++i) raw[i] = static_cast<std::int64_t>(values[i]);
  return EnumInfo(typeName, memberList, raw, N);
}
}  // namespace detail

// The members are named once: `using enum` turns the names into values, and the
// same tokens, stringised, become the name table.
#define ENGINE_JSON_ENUM(Type, ...)                                                  \
  inline const ::engine::json::EnumInfo& JsonEnumInfo(Type*) {                       \
    using enum Type;                                                                 \
    static const Type engineJsonValues[] = {__VA_ARGS__};                            \
    static const ::engine::json::EnumInfo engineJsonInfo =                           \
        ::engine::json::detail::MakeEnumInfo(#Type, #__VA_ARGS__, engineJsonValues); \
    return engineJsonInfo;                                                           \
  }                                                                                  \
  static_assert(std::is_enum_v<Type>, "ENGINE_JSON_ENUM names an enumeration")

// ---------------------------------------------------------------------------
// 4. Class families
// ---------------------------------------------------------------------------
//
// A polymorphic hierarchy is listed once, in a function found by ADL:
//   engine::json::Family<Goal> JsonFamily(Goal*);
// It may be declared in the header and defined in a .cpp. The serializer calls it
// the first time it meets a pointer to the root or to any subclass, so nothing
// depends on static initialisers (which a static library may drop).
//
// Each class is registered with its full name and its base (default: the root);
// a base comes before its subclasses. A subclass has its base's fields first, then
// those of its own Describe; a subclass without fields needs no Describe.
// Abstract classes (and classes that must never stand alone in a file) are
// registered with Abstract: an entry declared as one needs a "$type".

namespace detail {
// The names, types and bases of a family; lookups live in json.cpp.
class FamilyBase {
 public:
  struct ClassInfo {
    std::string name;
    const std::type_info* type;
    int base;  // index of the base class, -1 for the root
    bool abstract;
  };
  [[nodiscard]] int FindType(const std::type_info& type) const noexcept;
  [[nodiscard]] int FindName(std::string_view name) const noexcept;
  [[nodiscard]] bool Derives(int cls, int ancestor) const noexcept;
  [[nodiscard]] const ClassInfo& Info(int cls) const { return classes_[static_cast<std::size_t>(cls)]; }

 protected:
  // Throws std::logic_error on a family listed wrongly (a programming error).
  void AddClass(std::string_view name, const std::type_info& type, const std::type_info* base, bool abstract);

  std::vector<ClassInfo> classes_;
};

template <class T>
concept Described = requires(Fields& f, T& value) {
  Describe(f, value);
};
}  // namespace detail

template <class Root>
class Family : public detail::FamilyBase {
  static_assert(std::is_polymorphic_v<Root>, "a class family's root needs a virtual destructor");

 public:
  using RootType = Root;

  template <class C, class Base = Root>
  Family& Class(std::string_view fullName) {
    static_assert(!std::is_abstract_v<C>, "register abstract classes with Abstract<C>()");
    static_assert(std::is_default_constructible_v<C>, "a registered class is read into a default-constructed object");
    Add<C, Base>(fullName, false, [] { return std::shared_ptr<Root>(std::make_shared<C>()); });
    return *this;
  }

  template <class C, class Base = Root>
  Family& Abstract(std::string_view fullName) {
    Add<C, Base>(fullName, true, nullptr);
    return *this;
  }

  // Serializer side.
  [[nodiscard]] std::shared_ptr<Root> Create(int cls) const { return typed_[static_cast<std::size_t>(cls)].create(); }
  void DescribeObject(Fields& f, int cls, Root& object) const {
    const int base = Info(cls).base;
    if (base >= 0) DescribeObject(f, base, object);
    typed_[static_cast<std::size_t>(cls)].describe(f, object);
  }

 private:
  struct Typed {
    std::shared_ptr<Root> (*create)();
    void (*describe)(Fields&, Root&);
  };

  template <class C, class Base>
  void Add(std::string_view fullName, bool abstract, std::shared_ptr<Root> (*create)()) {
    static_assert(std::is_base_of_v<Root, C>, "a registered class must derive from the family's root");
    static_assert(std::is_base_of_v<Base, C> && std::is_base_of_v<Root, Base>,
                  "the base must lie between root and class");
    AddClass(fullName, typeid(C), std::is_same_v<C, Root> ? nullptr : &typeid(Base), abstract);
    typed_.push_back({create, &DescribeAs<C>});
  }

  template <class C>
  static void DescribeAs(Fields& f, Root& object) {
    if constexpr (detail::Described<C>) Describe(f, static_cast<C&>(object));
  }

  std::vector<Typed> typed_;
};

// ---------------------------------------------------------------------------
// 5. Reading, writing
// ---------------------------------------------------------------------------

namespace detail {
void ReadDocument(std::string_view text, std::string_view resource, void (*read)(const In&, void*), void* target);
std::string WriteDocument(std::string_view resource, void (*write)(Out&, const void*), const void* source);
}  // namespace detail

// Reads text into value. On an error value is left as it was.
template <class T>
void ReadInto(T& value, std::string_view text, std::string_view resourceName) {
  T copy = value;
  detail::ReadDocument(
      text, resourceName, [](const detail::In& in, void* target) { detail::ReadValue(in, *static_cast<T*>(target)); },
      &copy);
  value = std::move(copy);
}

template <class T>
[[nodiscard]] T Read(std::string_view text, std::string_view resourceName) {
  T value{};
  detail::ReadDocument(
      text, resourceName, [](const detail::In& in, void* target) { detail::ReadValue(in, *static_cast<T*>(target)); },
      &value);
  return value;
}

// Pretty-printed text (two-space indent, keys in declaration order, "$type"
// first, a final newline) that reads back to an equal value. resourceName only
// labels errors, e.g. a value that is not a member of its enumeration.
template <class T>
[[nodiscard]] std::string Write(const T& value, std::string_view resourceName = {}) {
  return detail::WriteDocument(
      resourceName,
      [](detail::Out& out, const void* source) { detail::WriteValue(out, *static_cast<const T*>(source)); }, &value);
}

// ---------------------------------------------------------------------------
// 6. Internals
// ---------------------------------------------------------------------------

namespace detail {

// Where a value sits in its document, for error paths. Children point at their
// parent's Place, which lives in a caller's stack frame for as long as they do.
struct Place {
  const Place* parent = nullptr;
  std::string_view key;
  std::size_t index = 0;
  bool isIndex = false;
};

struct In {
  const void* node = nullptr;  // the parsed value
  Place place;
  std::string_view resource;
};

struct Out {
  void* node = nullptr;  // the value being built
  Place place;
  std::string_view resource;
};

// Reading (each fails with JsonError when the value has the wrong kind).
[[nodiscard]] bool IsNull(const In& in);
[[nodiscard]] bool ReadBool(const In& in);
[[nodiscard]] std::int64_t ReadInteger(const In& in, std::int64_t min, std::int64_t max);
[[nodiscard]] float ReadFloat(const In& in);
[[nodiscard]] double ReadDouble(const In& in);
[[nodiscard]] std::string ReadString(const In& in);
[[nodiscard]] std::int64_t ReadEnum(const In& in, const EnumInfo& info);
[[nodiscard]] std::size_t ArraySize(const In& in);
[[nodiscard]] In Element(const In& in, std::size_t index);
[[nodiscard]] std::size_t ObjectSize(const In& in);
[[nodiscard]] In Member(const In& in, std::size_t index);  // Place.key is the member's key
// The enumeration value of a dictionary key; fails at the member's place.
[[nodiscard]] std::int64_t EnumKey(const In& member, const EnumInfo& info);
// Checks the object and its "$type" against the family; returns the class to make.
[[nodiscard]] int ReadClass(const In& in, const FamilyBase& family, const std::type_info& declared);
// The class of a value of exactly this type (a family member held by value).
[[nodiscard]] int ExactClass(const Place& place, std::string_view resource, const FamilyBase& family,
                             const std::type_info& type);

// Writing.
void WriteNull(Out& out);
void WriteBool(Out& out, bool value);
void WriteInteger(Out& out, std::int64_t value);
void WriteFloat(Out& out, float value);
void WriteDouble(Out& out, double value);
void WriteString(Out& out, std::string_view value);
void WriteEnum(Out& out, const EnumInfo& info, std::int64_t value);
void BeginArray(Out& out);
[[nodiscard]] Out AppendElement(Out& out, std::size_t index);
void BeginObject(Out& out);
[[nodiscard]] Out AddMember(Out& out, std::string_view key);
[[nodiscard]] std::string_view EnumName(const Out& out, const EnumInfo& info, std::int64_t value);
// Starts the object of a family member and adds "$type" when its class is not
// the declared one; returns the object's class.
[[nodiscard]] int BeginClassObject(Out& out, const FamilyBase& family, const std::type_info& dynamic,
                                   const std::type_info& declared);

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class E>
struct IsOptional<std::optional<E>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class E>
struct IsSharedPtr<std::shared_ptr<E>> : std::true_type {};

template <class T>
concept RegisteredEnum = std::is_enum_v<T> && requires {
  JsonEnumInfo(static_cast<T*>(nullptr));
};
template <class T>
concept InFamily = std::is_class_v<T> && requires {
  JsonFamily(static_cast<T*>(nullptr));
};
template <class T>
using RootOf = typename decltype(JsonFamily(static_cast<T*>(nullptr)))::RootType;

template <class T>
inline constexpr bool kUnsupported = false;

template <class E>
const EnumInfo& EnumInfoOf() {
  return JsonEnumInfo(static_cast<E*>(nullptr));
}

template <class E>
E ToEnum(std::int64_t raw) {
  return static_cast<E>(static_cast<std::underlying_type_t<E>>(raw));
}

template <class E>
std::int64_t FromEnum(E value) {
  return static_cast<std::int64_t>(value);
}

// Built on first use; magic statics make that thread-safe.
template <class Root>
const Family<Root>& FamilyFor() {
  static const Family<Root> family = JsonFamily(static_cast<Root*>(nullptr));
  return family;
}

template <class T>
void ReadValue(const In& in, T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    value = ReadBool(in);
  } else if constexpr (std::is_integral_v<T>) {
    static_assert(sizeof(T) < sizeof(std::int64_t) || std::is_signed_v<T>, "64-bit unsigned fields are not supported");
    value = static_cast<T>(ReadInteger(in, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  } else if constexpr (std::is_same_v<T, float>) {
    value = ReadFloat(in);
  } else if constexpr (std::is_same_v<T, double>) {
    value = ReadDouble(in);
  } else if constexpr (std::is_same_v<T, std::string>) {
    value = ReadString(in);
  } else if constexpr (std::is_enum_v<T>) {
    static_assert(RegisteredEnum<T>, "register the enumeration with ENGINE_JSON_ENUM next to it");
    value = ToEnum<T>(ReadEnum(in, EnumInfoOf<T>()));
  } else if constexpr (IsVector<T>::value) {
    using E = typename T::value_type;
    const std::size_t n = ArraySize(in);
    T result;
    result.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const In element = Element(in, i);
      E item{};
      ReadValue(element, item);
      result.push_back(std::move(item));
    }
    value = std::move(result);
  } else if constexpr (IsOptional<T>::value) {
    if (IsNull(in)) {
      value.reset();
    } else {
      typename T::value_type item{};
      ReadValue(in, item);
      value = std::move(item);
    }
  } else if constexpr (IsMap<T>::value) {
    using K = typename T::key_type;
    static_assert(std::is_same_v<K, std::string> || RegisteredEnum<K>,
                  "dictionary keys are strings or registered enumerations");
    const std::size_t n = ObjectSize(in);
    T result;
    for (std::size_t i = 0; i < n; ++i) {
      const In member = Member(in, i);
      typename T::mapped_type item{};
      ReadValue(member, item);
      if constexpr (std::is_same_v<K, std::string>) {
        result.insert_or_assign(std::string(member.place.key), std::move(item));
      } else {
        result.insert_or_assign(ToEnum<K>(EnumKey(member, EnumInfoOf<K>())), std::move(item));
      }
    }
    value = std::move(result);
  } else if constexpr (IsSharedPtr<T>::value) {
    using D = typename T::element_type;
    if (IsNull(in)) {
      value.reset();
    } else if constexpr (InFamily<D>) {
      using Root = RootOf<D>;
      const Family<Root>& family = FamilyFor<Root>();
      const int cls = ReadClass(in, family, typeid(D));
      std::shared_ptr<Root> object = family.Create(cls);
      Fields f(in, family.Info(cls).name, true);
      family.DescribeObject(f, cls, *object);
      f.Finish();
      value = std::static_pointer_cast<D>(std::move(object));  // ReadClass checked that cls derives from D
    } else {
      auto object = std::make_shared<D>();
      ReadValue(in, *object);
      value = std::move(object);
    }
  } else if constexpr (InFamily<T>) {
    const Family<RootOf<T>>& family = FamilyFor<RootOf<T>>();
    const int cls = ExactClass(in.place, in.resource, family, typeid(T));
    Fields f(in, family.Info(cls).name, false);
    family.DescribeObject(f, cls, value);
    f.Finish();
  } else if constexpr (Described<T>) {
    Fields f(in, {}, false);
    Describe(f, value);
    f.Finish();
  } else {
    static_assert(kUnsupported<T>, "not a JSON field type: give the record a Describe(engine::json::Fields&, T&)");
  }
}

template <class T>
void WriteValue(Out& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    WriteBool(out, value);
  } else if constexpr (std::is_integral_v<T>) {
    static_assert(sizeof(T) < sizeof(std::int64_t) || std::is_signed_v<T>, "64-bit unsigned fields are not supported");
    WriteInteger(out, static_cast<std::int64_t>(value));
  } else if constexpr (std::is_same_v<T, float>) {
    WriteFloat(out, value);
  } else if constexpr (std::is_same_v<T, double>) {
    WriteDouble(out, value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    WriteString(out, value);
  } else if constexpr (std::is_enum_v<T>) {
    static_assert(RegisteredEnum<T>, "register the enumeration with ENGINE_JSON_ENUM next to it");
    WriteEnum(out, EnumInfoOf<T>(), FromEnum(value));
  } else if constexpr (IsVector<T>::value) {
    BeginArray(out);
    std::size_t i = 0;
    for (const auto& item : value) {
      Out element = AppendElement(out, i++);
      WriteValue(element, static_cast<const typename T::value_type&>(item));
    }
  } else if constexpr (IsOptional<T>::value) {
    if (value) {
      WriteValue(out, *value);
    } else {
      WriteNull(out);
    }
  } else if constexpr (IsMap<T>::value) {
    using K = typename T::key_type;
    static_assert(std::is_same_v<K, std::string> || RegisteredEnum<K>,
                  "dictionary keys are strings or registered enumerations");
    BeginObject(out);
    for (const auto& [key, item] : value) {
      Out member;
      if constexpr (std::is_same_v<K, std::string>) {
        member = AddMember(out, key);
      } else {
        member = AddMember(out, EnumName(out, EnumInfoOf<K>(), FromEnum(key)));
      }
      WriteValue(member, item);
    }
  } else if constexpr (IsSharedPtr<T>::value) {
    using D = typename T::element_type;
    if (!value) {
      WriteNull(out);
    } else if constexpr (InFamily<D>) {
      using Root = RootOf<D>;
      const Family<Root>& family = FamilyFor<Root>();
      Root& object = *value;
      const int cls = BeginClassObject(out, family, typeid(object), typeid(D));
      Fields f(out);
      family.DescribeObject(f, cls, object);
    } else {
      WriteValue(out, static_cast<const D&>(*value));
    }
  } else if constexpr (InFamily<T>) {
    const Family<RootOf<T>>& family = FamilyFor<RootOf<T>>();
    const int cls = ExactClass(out.place, out.resource, family, typeid(T));
    BeginObject(out);
    Fields f(out);
    // Describe takes the record by non-const reference; writing only reads it.
    family.DescribeObject(f, cls, const_cast<T&>(value));
  } else if constexpr (Described<T>) {
    BeginObject(out);
    Fields f(out);
    Describe(f, const_cast<T&>(value));
  } else {
    static_assert(kUnsupported<T>, "not a JSON field type: give the record a Describe(engine::json::Fields&, T&)");
  }
}

}  // namespace detail

template <class T>
void Fields::Field(std::string_view name, T& member) {
  if (!Enter(name)) return;
  if (in_ != nullptr) {
    detail::In child;
    if (FindMember(name, child)) detail::ReadValue(child, member);
  } else {
    detail::Out child = AddMember(name);
    detail::WriteValue(child, static_cast<const T&>(member));
  }
}

}  // namespace engine::json
