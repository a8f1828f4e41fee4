// Tween storage and stepping.
//
// Records live in fixed chunks that never move, so a record stays put while its
// own callbacks create more tweens. A killed record gets a new generation at once
// (its handles go stale) but its slot is only recycled at the end of the next
// tween pass, after every callback that could still be running on it has
// returned. Time is kept in integer microseconds per record.
//
// A tween counts time from the moment it is made: one made during a frame (before
// or inside the tween pass) first advances in the next frame's pass; one made
// between frames advances by that next frame's whole step.
#include "engine/core/tween.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Stands for no slot at all: the parent of a top-level tween, the end of a target list, or a
// sequence entry that is a bare callback.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
// Splits a slot number into chunk and place. With 8 bits a chunk holds 256 records, so slot 700 is
// chunk 2, place 188.
constexpr std::uint32_t kChunkBits = 8;
constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
// Must stay a power of two, because Bucket masks with this value minus one.
constexpr std::uint32_t kTargetBuckets = 1024;
constexpr std::size_t kSequenceChildren = 8;
// A sequence whose loops are far shorter than a frame skips the loops it cannot show.
constexpr std::int64_t kMaxLoopsPerStep = 64;
constexpr std::int64_t kSeen = INT64_MIN;  // bornFrame once a pass has stepped it

enum class Kind : std::uint8_t {
  Empty,
  Move,
  LocalMove,
  MoveX,
  MoveY,
  LocalMoveX,
  LocalMoveY,
  Scale,
  Rotate,
  LocalRotate,
  Fade,
  Float,
  Vector,
  Colour,
  Value,
  Punch,
  Shake,
  Sequence,
};

// A record goes Free, Active, perhaps Completing, Dead, then Free again in Sweep. Completing still
// answers to its handle, so its last callbacks can use it, but a second request to complete it
// does nothing.
enum class State : std::uint8_t { Free, Active, Completing, Dead };

struct Child {
  Micros at = 0;
  Micros span = 0;              // the nested tween's delay and loops, fixed when added
  std::uint32_t index = kNone;  // kNone: a callback
  std::uint32_t generation = 0;
  TweenCallback callback;
};

// The test is written as a negated comparison so that NaN takes the zero path. The cap of 1e9
// seconds is 1e15 microseconds, well inside 64 bits.
Micros ToMicros(float seconds) {
  if (!(seconds > 0.0f)) return 0;  // negative and NaN alike
  return SecondsToMicros(std::min(double(seconds), 1e9));
}

// Scrambles the bits of x, with the same output for the same input. A shake can therefore work its
// points out again on each step instead of storing them.
std::uint32_t Mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

}  // namespace

// Holds the records and everything that walks them. Update steps the top-level records in
// `active`; StepRoot moves one through SetOuter, which captures start values once and then
// renders. A sequence renders by moving its children through PlaceChild, so nested tweens are
// driven by their parent and not by the pass. User code can run inside most of these calls, so
// they return whether the record is still alive, and callers must stop when it is not.
struct TweenManager::Impl {
  struct Rec {
    std::uint32_t generation = 1;
    State state = State::Free;
    Kind kind = Kind::Empty;
    Ease ease = Ease::Linear;
    LoopType loopType = LoopType::Restart;
    bool relative = false;
    bool from = false;
    bool started = false;       // start values captured
    bool everSet = false;       // placed on its time line at least once
    // Keeps a child's completion callback to one call per run through; moving the child back
    // before its end clears it.
    bool doneInParent = false;  // its sequence has run it to the end on this pass
    bool paused = false;
    bool hasTarget = false;
    // While set, a request to complete is noted in completeRequested instead of being carried out
    // in the middle of a render.
    bool busy = false;  // being placed right now
    bool completeRequested = false;
    // Set when the alpha target is itself a component, so that TargetAlive checks that component
    // as well as the object.
    bool checkComponent = false;
    int loops = 1;  // -1: forever
    int vibrato = 0;
    // Differs from one shake to the next, so two shakes started together do not move alike.
    std::uint32_t seed = 0;
    std::uint32_t parent = kNone;
    // Links among the records whose target falls in the same bucket.
    std::uint32_t prevOnTarget = kNone;
    std::uint32_t nextOnTarget = kNone;
    bool onTargetList = false;
    std::int64_t bornFrame = 0;
    std::uint64_t serial = 0;  // order of making, across slot reuse
    std::uint64_t componentSerial = 0;
    Micros delay = 0;
    Micros duration = 0;  // one loop; for a sequence, its length
    Micros outer = 0;     // position on its own time line, delay included
    ObjectHandle target{};
    AlphaTarget* alpha = nullptr;
    // Meaning changes at Capture: before it, b holds what the caller asked for (an end, an offset
    // or a punch); after it, a and b are the two ends the value runs between, except that a punch
    // keeps its size in b.
    float a[4]{};  // start (for Value: the given start until captured)
    float b[4]{};  // end, offset, punch
    float strength = 0.0f;
    // Sequences.
    std::vector<Child> children;
    // Where the most recently added entry begins; Join places its tween here.
    Micros lastAt = 0;
    // The playhead of a sequence: the loop it is in and the time within that loop. seqLocal is -1
    // just before the first instant, so that entries at time 0 count as newly reached.
    std::int64_t seqLoop = 0;
    Micros seqLocal = 0;
    bool seqPlayed = false;
    // Values and callbacks.
    TweenGetter<float> getF;
    TweenSetter<float> setF;
    TweenGetter<Vec2> getV;
    TweenSetter<Vec2> setV;
    TweenGetter<Color> getC;
    TweenSetter<Color> setC;
    TweenCallback onComplete;
    TweenCallback onUpdate;
    TweenCallback onKill;
    std::string id;
  };

  // A slot number with the generation it had when listed, so an entry whose tween has died is
  // recognised and dropped.
  struct Entry {
    std::uint32_t index;
    std::uint32_t generation;
  };

  // Restores the earlier value instead of clearing the flag, so an inner scope on the same record
  // does not end the outer one's protection.
  class BusyScope {
   public:
    explicit BusyScope(Rec& r) : r_(r), prev_(r.busy) { r_.busy = true; }
    ~BusyScope() { r_.busy = prev_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    Rec& r_;
    bool prev_;
  };

  TweenManager* owner = nullptr;
  std::vector<std::unique_ptr<Rec[]>> chunks;
  // Slots below this have been used at least once; it never goes down, and chunks may already
  // exist beyond it.
  std::uint32_t count = 0;  // slots handed out so far
  std::vector<std::uint32_t> freeSlots;
  // Free slots whose child list has room for a sequence: sequences take these
  // first, so making one allocates nothing once as many have lived at once.
  std::vector<std::uint32_t> freeSequenceSlots;
  // Child lists made ahead by Reserve, for sequences in slots that never held
  // one: a new high of sequences alive at once then allocates nothing either.
  std::vector<std::vector<Child>> spareChildLists;
  std::vector<Entry> active;  // top-level records, in creation order
  // Dead slots waiting for Sweep. Until then their records stay intact, which is what lets code
  // further up the call stack keep its references.
  std::vector<std::uint32_t> pendingFree;
  std::vector<std::uint32_t> killQueue;
  // Records with a target, by bucket of the target's index, so killing one
  // object's tweens visits a few records instead of every slot. A record stays
  // listed until its slot is freed; lookups check state and target.
  std::vector<std::uint32_t> targetHeads = std::vector<std::uint32_t>(kTargetBuckets, kNone);
  std::int64_t passes = 0;
  std::uint64_t events = 0;  // tweens made, completed or killed
  std::uint32_t nextSeed = 1;
  std::uint64_t nextSerial = 1;

  // --- storage -------------------------------------------------------------------

  Rec& At(std::uint32_t i) { return chunks[i >> kChunkBits][i & (kChunkSize - 1)]; }

  // Turns a slot and generation into a live record, or null. Generation 0 is never given to a
  // record, so it can mean no tween, and the bound on i keeps At within the chunks that exist.
  Rec* Resolve(std::uint32_t i, std::uint32_t g) {
    if (g == 0 || i >= count) return nullptr;
    Rec& r = At(i);
    return r.generation == g && (r.state == State::Active || r.state == State::Completing) ? &r : nullptr;
  }
  bool Alive(std::uint32_t i, std::uint32_t g) { return Resolve(i, g) != nullptr; }

  // The clock that bornFrame is compared with. When this manager does not belong to the current
  // world it falls back to its own pass count, which Update raises before reading.
  std::int64_t Frame() const {
    World* w = World::CurrentOrNull();
    if (w && &w->Tweens() == owner) return w->FrameCount();
    return passes;
  }

  void Grow(std::size_t slots) {
    while (std::size_t(chunks.size()) * kChunkSize < slots) chunks.push_back(std::make_unique<Rec[]>(kChunkSize));
  }

  // Makes room for n tweens up front. The lists that Sweep and MarkDead push to are sized too, so
  // killing and recycling up to that many need not allocate. Calling it with a smaller n shrinks
  // nothing.
  void Reserve(std::size_t n) {
    Grow(n);
    freeSlots.reserve(n);
    freeSequenceSlots.reserve(n);
    active.reserve(n);
    pendingFree.reserve(n);
    killQueue.reserve(n);
    // A sequence for every few tweens; each holds a few more.
    for (std::size_t k = spareChildLists.size(); k < n / 8; ++k) {
      spareChildLists.emplace_back().reserve(kSequenceChildren);
    }
  }

  // Hands out a slot: first from the free list that suits the kind, then from the other one, and
  // only then a new slot. The generation is left as MarkDead set it, so handles from the slot's
  // last use stay stale.
  std::uint32_t Allocate(Kind kind) {
    ++events;
    std::uint32_t i;
    std::vector<std::uint32_t>& first = kind == Kind::Sequence ? freeSequenceSlots : freeSlots;
    std::vector<std::uint32_t>& second = kind == Kind::Sequence ? freeSlots : freeSequenceSlots;
    if (!first.empty()) {
      i = first.back();
      first.pop_back();
    } else if (!second.empty()) {
      i = second.back();
      second.pop_back();
    } else {
      i = count;
      // The chunk has to exist before count covers the slot, since At does no checking.
      Grow(std::size_t(count) + 1);
      ++count;
    }
    Rec& r = At(i);
    r.state = State::Active;
    r.kind = kind;
    // One buffer for a sequence's usual few children, kept with the slot after.
    if (kind == Kind::Sequence && r.children.capacity() < kSequenceChildren) {
      if (!spareChildLists.empty()) {
        r.children.swap(spareChildLists.back());
        spareChildLists.pop_back();
      } else {
        r.children.reserve(kSequenceChildren);
      }
    }
    r.bornFrame = Frame();
    r.serial = nextSerial++;
    active.push_back({i, r.generation});
    return i;
  }

  // Different objects can share a bucket: indices 5 and 1029 both give 5. Anyone walking a bucket
  // must therefore compare the whole handle.
  static std::uint32_t Bucket(ObjectHandle target) { return target.index & (kTargetBuckets - 1); }

  // Pushes the record on the front of its bucket's doubly linked list, so it can later be taken
  // out without a search. Does nothing for a record that is listed already or has no target.
  void LinkTarget(std::uint32_t i) {
    Rec& r = At(i);
    if (r.onTargetList || !r.hasTarget) return;
    std::uint32_t& head = targetHeads[Bucket(r.target)];
    r.prevOnTarget = kNone;
    r.nextOnTarget = head;
    if (head != kNone) At(head).prevOnTarget = i;
    head = i;
    r.onTargetList = true;
  }

  // Needs the target the record was listed under, because a record at the front of its list finds
  // the head through it. Call it before the target is changed or the record reset.
  void UnlinkTarget(std::uint32_t i) {
    Rec& r = At(i);
    if (!r.onTargetList) return;
    if (r.prevOnTarget != kNone)
      At(r.prevOnTarget).nextOnTarget = r.nextOnTarget;
    else
      targetHeads[Bucket(r.target)] = r.nextOnTarget;
    if (r.nextOnTarget != kNone) At(r.nextOnTarget).prevOnTarget = r.prevOnTarget;
    r.prevOnTarget = r.nextOnTarget = kNone;
    r.onTargetList = false;
  }

  void SetTarget(std::uint32_t i, ObjectHandle target) {
    UnlinkTarget(i);
    Rec& r = At(i);
    r.target = target;
    r.hasTarget = !target.IsNull();
    LinkTarget(i);
  }

  // Returns a record to its defaults, dropping its callbacks and whatever they hold. The
  // generation must survive, or an old handle could match the slot's next tween.
  void ResetRec(Rec& r) {
    const std::uint32_t g = r.generation;
    std::vector<Child> children = std::move(r.children);
    std::string id = std::move(r.id);
    children.clear();
    id.clear();
    r = Rec{};
    r.generation = g;
    r.children = std::move(children);  // keeps its buffers for the next user
    r.id = std::move(id);
  }

  // Ends a record at once but leaves its contents for Sweep, so it may be called from the record's
  // own callbacks. A sequence takes its children with it; their kill callbacks are not queued,
  // only that of the record being killed, and only if queueKill is set.
  void MarkDead(std::uint32_t i, bool queueKill) {
    ++events;
    Rec& r = At(i);
    if (r.state != State::Active && r.state != State::Completing) return;
    r.state = State::Dead;
    // On wrap-around 0 is skipped, because Resolve treats it as no tween.
    if (++r.generation == 0) r.generation = 1;
    pendingFree.push_back(i);
    if (queueKill && r.onKill) killQueue.push_back(i);
    if (r.kind == Kind::Sequence) {
      for (std::size_t c = 0; c < r.children.size(); ++c) {
        const Child& ch = r.children[c];
        if (ch.index != kNone && Alive(ch.index, ch.generation)) MarkDead(ch.index, false);
      }
    }
  }

  // --- time lines ----------------------------------------------------------------

  static int EffectiveLoops(const Rec& r) { return r.loops < 0 && r.parent != kNone ? 1 : r.loops; }
  // The duration test makes an endless tween of zero length finish like any other, and keeps
  // EndOuter from dividing by zero.
  static bool Infinite(const Rec& r) { return r.loops < 0 && r.parent == kNone && r.duration > 0; }
  static Micros Total(const Rec& r) { return Micros(std::max(EffectiveLoops(r), 1)) * r.duration; }
  // Whole length on the record's own time line. A delay of 0.5 s and three loops of 1 s give
  // 500000 + 3 * 1000000 = 3500000.
  static Micros Span(const Rec& r) { return r.delay + Total(r); }

  // A tween without a target counts as alive, so it ends only by running out or being killed.
  bool TargetAlive(const Rec& r) {
    if (!r.hasTarget) return true;
    if (!r.target.Get()) return false;
    return !r.checkComponent || ResolveComponent(r.target, r.componentSerial) != nullptr;
  }

  // Position at the end of the run: the last loop, or for an endless one the end
  // of the loop it is in.
  static Micros EndOuter(const Rec& r) {
    if (!Infinite(r)) return Span(r);
    const Micros p = std::max<Micros>(r.outer - r.delay, 0);
    return r.delay + (p / r.duration + 1) * r.duration;
  }

  // Reads the live value that a tween of this kind drives, and leaves v as it was if there is
  // nothing to read from. Kinds that drive one number use v[0] alone, and Apply reads it back the
  // same way.
  void Current(const Rec& r, float v[4]) {
    SceneObject* o = r.target.Get();
    auto put2 = [v](Vec2 p) {
      v[0] = p.x;
      v[1] = p.y;
    };
    switch (r.kind) {
      case Kind::Move:
        if (o) put2(o->Position());
        break;
      case Kind::LocalMove:
      case Kind::Shake:
        if (o) put2(o->LocalPosition());
        break;
      case Kind::MoveX:
        if (o) v[0] = o->Position().x;
        break;
      case Kind::MoveY:
        if (o) v[0] = o->Position().y;
        break;
      case Kind::LocalMoveX:
        if (o) v[0] = o->LocalPosition().x;
        break;
      case Kind::LocalMoveY:
        if (o) v[0] = o->LocalPosition().y;
        break;
      case Kind::Scale:
      case Kind::Punch:
        if (o) put2(o->LocalScale());
        break;
      case Kind::Rotate:
        if (o) v[0] = o->Rotation();
        break;
      case Kind::LocalRotate:
        if (o) v[0] = o->LocalRotation();
        break;
      case Kind::Fade:
        if (r.alpha) v[0] = r.alpha->Alpha();
        break;
      case Kind::Float:
        if (r.getF) v[0] = r.getF();
        break;
      case Kind::Vector:
        if (r.getV) put2(r.getV());
        break;
      case Kind::Colour:
        if (r.getC) {
          const Color c = r.getC();
          v[0] = c.r;
          v[1] = c.g;
          v[2] = c.b;
          v[3] = c.a;
        }
        break;
      case Kind::Value:
        for (int k = 0; k < 4; ++k) v[k] = r.a[k];
        break;
      case Kind::Empty:
      case Kind::Sequence: break;
    }
  }

  // Fixes the ends of the run. It is called when the delay is over and not when the tween is made,
  // so changes to the target during the delay are taken into account.
  void Capture(Rec& r) {
    r.started = true;
    if (r.kind == Kind::Empty || r.kind == Kind::Sequence) return;
    float c[4]{};
    Current(r, c);
    // These two swing around the captured value and come back to it, so b must stay an offset and
    // the relative and from settings play no part.
    if (r.kind == Kind::Punch || r.kind == Kind::Shake) {
      for (int k = 0; k < 4; ++k) r.a[k] = c[k];
      return;
    }
    for (int k = 0; k < 4; ++k) {
      // With the value at 10 and b = 3, a relative tween ends at 13. If from is set as well, the
      // ends are swapped and it runs from 13 to 10.
      const float end = r.relative ? c[k] + r.b[k] : r.b[k];
      r.a[k] = r.from ? end : c[k];
      r.b[k] = r.from ? c[k] : end;
    }
  }

  // Writes v to whatever the tween drives. Setters are user code and may kill this tween, so the
  // caller has to check that it still lives.
  void Apply(Rec& r, const float v[4]) {
    SceneObject* o = r.target.Get();
    switch (r.kind) {
      case Kind::Move:
        if (o) o->SetPosition({v[0], v[1]});
        break;
      case Kind::LocalMove:
      case Kind::Shake:
        if (o) o->SetLocalPosition({v[0], v[1]});
        break;
      case Kind::MoveX:
        if (o) {
          // The other axis is read afresh on each step, so a MoveX and a MoveY can run on one
          // object at the same time without undoing each other.
          Vec2 p = o->Position();
          p.x = v[0];
          o->SetPosition(p);
        }
        break;
      case Kind::MoveY:
        if (o) {
          Vec2 p = o->Position();
          p.y = v[0];
          o->SetPosition(p);
        }
        break;
      case Kind::LocalMoveX:
        if (o) {
          Vec2 p = o->LocalPosition();
          p.x = v[0];
          o->SetLocalPosition(p);
        }
        break;
      case Kind::LocalMoveY:
        if (o) {
          Vec2 p = o->LocalPosition();
          p.y = v[0];
          o->SetLocalPosition(p);
        }
        break;
      case Kind::Scale:
      case Kind::Punch:
        if (o) o->SetLocalScale(Vec2{v[0], v[1]});
        break;
      case Kind::Rotate:
        if (o) o->SetRotation(v[0]);
        break;
      case Kind::LocalRotate:
        if (o) o->SetLocalRotation(v[0]);
        break;
      case Kind::Fade:
        if (r.alpha) r.alpha->SetAlpha(v[0]);
        break;
      case Kind::Float:
      case Kind::Value:
        if (r.setF) r.setF(v[0]);
        break;
      case Kind::Vector:
        if (r.setV) r.setV({v[0], v[1]});
        break;
      case Kind::Colour:
        if (r.setC) r.setC({v[0], v[1], v[2], v[3]});
        break;
      case Kind::Empty:
      case Kind::Sequence: break;
    }
  }

  // A shake visits `vibrato` points on alternating sides, shrinking to nothing.
  static Vec2 ShakePoint(const Rec& r, int i) {
    const int n = std::max(r.vibrato, 1);
    // The first and last points have no offset, so the shake starts and ends at the captured
    // position.
    if (i <= 0 || i >= n) return {};
    const double wobble = (double(Mix(r.seed * 0x9E3779B9u + std::uint32_t(i)) & 0xFFFF) / 65535.0 - 0.5) * 2.0;
    // A direction fixed by the seed, turned half a circle per point to change sides, then bent by
    // up to 60 degrees either way.
    const double angle = double(Mix(r.seed) & 0xFFFF) / 65535.0 * 6.283185307 + i * 3.141592654 + wobble * 1.047197551;
    // With strength 2 and vibrato 10, point 5 lies 2 * (1 - 5/10) = 1 away from the captured
    // position.
    const double amp = double(r.strength) * (1.0 - double(i) / n);
    return {float(std::cos(angle) * amp), float(std::sin(angle) * amp)};
  }

  // Sets a plain tween's value at position p after its delay (p may span loops).
  void RenderTween(Rec& r, Micros p) {
    const int loops = EffectiveLoops(r);
    std::int64_t k = 0;
    double frac = 1.0;
    // Without a length there is nothing to divide by, so the tween shows the end of its last loop
    // straight away.
    if (r.duration <= 0) {
      k = loops > 0 ? loops - 1 : 0;
    } else if (loops >= 0 && p >= Micros(loops) * r.duration) {
      k = loops - 1;
    } else {
      p = std::max<Micros>(p, 0);
      k = p / r.duration;
      frac = double(p % r.duration) / double(r.duration);
    }
    // Odd loops of a yoyo run backwards, so after an even number of loops the value is back at its
    // start.
    if (r.loopType == LoopType::Yoyo && (k & 1)) frac = 1.0 - frac;
    const double e = EaseValue(r.ease, float(frac));
    float v[4];
    if (r.kind == Kind::Punch) {
      // The factor (1 - e) makes the swings die away, and vibrato is the number of full swings. At
      // e = 0 and at e = 1 the wave is zero, which is the captured value.
      const double wave = (1.0 - e) * std::sin(e * 6.283185307 * std::max(r.vibrato, 1));
      for (int c = 0; c < 4; ++c) v[c] = r.a[c] + float(r.b[c] * wave);
    } else if (r.kind == Kind::Shake) {
      // Stretches progress over the shake's points and blends between the two nearest: with
      // vibrato 10, e = 0.37 lies 0.7 of the way from point 3 to point 4.
      const double x = e * std::max(r.vibrato, 1);
      const int i = int(x);
      const Vec2 s = Vec2::Lerp(ShakePoint(r, i), ShakePoint(r, i + 1), float(x - i));
      v[0] = r.a[0] + s.x;
      v[1] = r.a[1] + s.y;
      v[2] = r.a[2];
      v[3] = r.a[3];
    } else {
      // An incremental loop starts where the one before it ended. From 0 to 10, halfway through
      // the third loop (k = 2) with a linear ease, this gives 10 * (0.5 + 2) = 25.
      const double step = r.loopType == LoopType::Incremental ? double(k) : 0.0;
      for (int c = 0; c < 4; ++c) v[c] = float(double(r.a[c]) + double(r.b[c] - r.a[c]) * (e + step));
    }
    Apply(r, v);
  }

  void RenderAt(std::uint32_t i, Micros p) {
    Rec& r = At(i);
    if (r.kind == Kind::Sequence)
      SeqGoto(i, p);
    else
      RenderTween(r, p);
  }

  // Places a record at position q of its own time line (delay included). Returns
  // false when it died on the way.
  bool SetOuter(std::uint32_t i, Micros q) {
    Rec& r = At(i);
    // Taken before any user code can run: MarkDead changes the generation, so comparing with this
    // copy shows whether the record died. The reference r stays usable either way until Sweep.
    const std::uint32_t g = r.generation;
    BusyScope busy(r);
    // Both old values are needed below to tell a move back across the start from a delay that is
    // still running.
    const Micros prev = r.outer;
    const bool was = r.everSet;
    r.outer = q;
    r.everSet = true;
    if (q < r.delay) {
      // Played back past its start (a yoyo sequence): show the start values again.
      if (r.started && was && prev >= r.delay) RenderAt(i, 0);
      return Alive(i, g);
    }
    if (!r.started) {
      Capture(r);
      // Capture can call a user's getter, which may have killed this tween.
      if (!Alive(i, g)) return false;
    }
    RenderAt(i, q - r.delay);
    return Alive(i, g);
  }

  // Runs `member` with the record's callback moved out, so the callback may replace
  // itself or kill its tween; it is put back unless replaced.
  bool InvokeKept(std::uint32_t i, TweenCallback Rec::*member) {
    Rec& r = At(i);
    const std::uint32_t g = r.generation;
    if (!(r.*member)) return true;
    // Moving the callback out keeps it alive while it runs, even if it installs another one in the
    // same place.
    TweenCallback f = std::move(r.*member);
    f();
    if (!Alive(i, g)) return false;
    if (!(r.*member)) r.*member = std::move(f);
    return true;
  }

  // Kills the record before calling onComplete, so inside that callback the handle is already
  // stale and new tweens on the target do not meet this one. The kill callback is queued and comes
  // later, in Sweep.
  void FinishComplete(std::uint32_t i) {
    ++events;
    Rec& r = At(i);
    TweenCallback f = std::move(r.onComplete);
    MarkDead(i, true);
    if (f) f();
  }

  // Jumps to the end and finishes, with a last onUpdate before onComplete. If the target is gone,
  // the tween just dies without either.
  void CompleteNow(std::uint32_t i) {
    Rec& r = At(i);
    const std::uint32_t g = r.generation;
    if (r.state != State::Active) return;
    if (!TargetAlive(r)) {
      MarkDead(i, false);
      return;
    }
    // From here on, a callback that asks to complete this tween again is ignored, so the finish
    // cannot run inside itself.
    r.state = State::Completing;
    r.paused = false;
    if (!SetOuter(i, EndOuter(r))) return;
    if (r.started && !InvokeKept(i, &Rec::onUpdate)) return;
    if (Alive(i, g)) FinishComplete(i);
  }

  // Killing takes effect at once, even from the tween's own callbacks. Completing must wait while
  // the record is being placed, and is left alone when it is already under way.
  void Kill(std::uint32_t i, bool complete) {
    Rec& r = At(i);
    if (r.state != State::Active && r.state != State::Completing) return;
    if (!complete) {
      MarkDead(i, true);
    } else if (r.state == State::Active) {
      if (r.busy)
        r.completeRequested = true;  // finished by whoever is placing it
      else
        CompleteNow(i);
    }
  }

  // --- sequences -----------------------------------------------------------------

  // Moves child `ci` of sequence `si` to position q on its own time line.
  bool PlaceChild(std::uint32_t si, std::uint32_t sg, std::size_t ci, Micros q, bool forward, bool fire) {
    Rec& s = At(si);
    // Copied out because a callback may add to the sequence, and a growing list would move its
    // entries.
    struct {
      Micros span;
      std::uint32_t index, generation;
    } const ch{s.children[ci].span, s.children[ci].index, s.children[ci].generation};
    Rec* c = Resolve(ch.index, ch.generation);
    if (!c) return true;
    if (!TargetAlive(*c)) {
      MarkDead(ch.index, false);
      return true;
    }
    if (forward) {
      if (q < 0) return true;  // not reached yet
    } else {
      if (!c->everSet) return true;  // never reached: nothing to undo
      q = std::max<Micros>(q, 0);
    }
    q = std::min(q, ch.span);
    // A child that has reached its end is not rendered again. With two tweens in a row on one
    // property, the first therefore does not overwrite the second once it is done.
    if (c->everSet && c->outer == q) return true;
    SetOuter(ch.index, q);
    if (!Alive(si, sg)) return false;
    if (!(c = Resolve(ch.index, ch.generation))) return true;
    // The child's own callbacks asked for completion while it was being placed. It now finishes
    // and dies, so later loops of the sequence play without it.
    if (c->completeRequested) {
      c->completeRequested = false;
      CompleteNow(ch.index);
      return Alive(si, sg);
    }
    if (c->started) {
      InvokeKept(ch.index, &Rec::onUpdate);
      if (!Alive(si, sg)) return false;
      if (!(c = Resolve(ch.index, ch.generation))) return true;
    }
    if (q < ch.span) {
      c->doneInParent = false;
    } else if (forward && !c->doneInParent) {
      c->doneInParent = true;
      // Kept and not used up, unlike in FinishComplete, because a looping sequence brings the
      // child to its end again.
      if (fire) InvokeKept(ch.index, &Rec::onComplete);
      return Alive(si, sg);
    }
    return true;
  }

  // Moves the sequence's children from local time s0 to s1 (callbacks fire going
  // forwards only).
  bool RenderChildren(std::uint32_t si, Micros s0, Micros s1, bool fire) {
    Rec& s = At(si);
    const std::uint32_t sg = s.generation;
    if (s1 >= s0) {
      for (std::size_t ci = 0; ci < s.children.size(); ++ci) {
        Child& ch = s.children[ci];
        if (ch.index != kNone) {
          if (!PlaceChild(si, sg, ci, s1 - ch.at, true, fire)) return false;
          continue;
        }
        // A callback fires when the step passes its time, with the start left out and the end
        // included. One at 2 s fires on the step 1.9 to 2.0 and not again on 2.0 to 2.1.
        if (!fire || !(s0 < ch.at && ch.at <= s1) || !ch.callback) continue;
        TweenCallback f = std::move(ch.callback);  // ch may move while it runs
        f();
        if (!Alive(si, sg)) return false;
        if (ci < s.children.size() && !s.children[ci].callback) s.children[ci].callback = std::move(f);
      }
    } else {
      for (std::size_t ci = s.children.size(); ci-- > 0;) {
        if (ci >= s.children.size() || s.children[ci].index == kNone) continue;
        if (!PlaceChild(si, sg, ci, s1 - s.children[ci].at, false, fire)) return false;
      }
    }
    return true;
  }

  // Puts every started child back at its start, latest first, for the next loop.
  bool Rewind(std::uint32_t si) {
    Rec& s = At(si);
    const std::uint32_t sg = s.generation;
    for (std::size_t ci = s.children.size(); ci-- > 0;) {
      if (ci >= s.children.size() || s.children[ci].index == kNone) continue;
      const std::uint32_t idx = s.children[ci].index;
      const std::uint32_t gen = s.children[ci].generation;
      Rec* c = Resolve(idx, gen);
      if (!c || !c->everSet) continue;
      if (c->started) {
        if (c->kind == Kind::Sequence) {
          if (!Rewind(idx)) continue;
        } else {
          // RenderTween is called directly here, without SetOuter, so the guard has to be set by
          // hand.
          BusyScope busy(*c);
          RenderTween(*c, 0);
        }
        if (!Alive(si, sg)) return false;
      }
      if ((c = Resolve(idx, gen))) {
        c->everSet = false;
        c->outer = 0;
        c->doneInParent = false;
      }
    }
    s.seqPlayed = false;
    return Alive(si, sg);
  }

  // Turns playhead time into the children's time. In an odd yoyo loop of length 1 s, going from
  // 0.2 to 0.5 moves the children from 0.8 back to 0.5. The clamp keeps a start of -1 from landing
  // beyond the end.
  bool MoveWithin(std::uint32_t si, std::int64_t loop, Micros f0, Micros f1, bool fire) {
    Rec& s = At(si);
    const bool backward = s.loopType == LoopType::Yoyo && (loop & 1);
    const Micros d = s.duration;
    return backward ? RenderChildren(si, d - std::max<Micros>(f0, 0), d - f1, fire) : RenderChildren(si, f0, f1, fire);
  }

  // Walks forward from the playhead to (k, f), loop by loop.
  bool SeqForward(std::uint32_t si, std::int64_t k, Micros f, bool fire) {
    Rec& s = At(si);
    const Micros d = s.duration;
    if (k == s.seqLoop) {
      const Micros from = s.seqLocal;
      // The playhead is stored before the children move, so code run by their callbacks already
      // sees the new position.
      s.seqLocal = f;
      return MoveWithin(si, k, from, f, fire);
    }
    {
      // First plays the current loop out to its end, so its remaining callbacks and completions
      // are not lost when the step reaches into later loops.
      const Micros from = s.seqLocal;
      s.seqLocal = d;
      if (!MoveWithin(si, s.seqLoop, from, d, fire)) return false;
    }
    // Going from loop 0 to loop 200, j starts at 136. Loops 1 to 135 are not played and their
    // callbacks do not fire.
    std::int64_t j = std::max(s.seqLoop + 1, k - kMaxLoopsPerStep);
    for (; j <= k; ++j) {
      Micros from = 0;
      // A yoyo turns round where it is; other sequences, incremental ones included, go back to the
      // start. Starting from -1 lets callbacks at time 0 fire in every such loop.
      if (s.loopType != LoopType::Yoyo) {
        if (!Rewind(si)) return false;
        s.seqPlayed = true;
        from = -1;
      }
      const Micros to = j == k ? f : d;
      s.seqLoop = j;
      s.seqLocal = to;
      if (!MoveWithin(si, j, from, to, fire)) return false;
    }
    return true;
  }

  // Moves the playhead to p, counted after the sequence's delay. There are three ways: on from
  // where it is, back within the same loop, or back to an earlier loop, which rewinds and plays up
  // to p again.
  void SeqGoto(std::uint32_t si, Micros p) {
    Rec& s = At(si);
    const Micros d = s.duration;
    if (d <= 0) {  // instants only: callbacks and zero-length tweens
      if (!s.seqPlayed) {
        s.seqPlayed = true;
        RenderChildren(si, -1, 0, true);
      }
      return;
    }
    const int loops = EffectiveLoops(s);
    std::int64_t k;
    Micros f;
    if (loops >= 0 && p >= Micros(loops) * d) {
      // As for a plain tween, the end is the end of the last loop: two loops of 1 s at p = 2 s
      // give k = 1 and f = 1 s, not the start of a third.
      k = loops - 1;
      f = d;
    } else {
      p = std::max<Micros>(p, 0);
      k = p / d;
      f = p % d;
    }
    if (!s.seqPlayed) {
      s.seqPlayed = true;
      s.seqLoop = 0;
      s.seqLocal = -1;  // so callbacks at 0 fire
    }
    if (k > s.seqLoop || (k == s.seqLoop && f >= s.seqLocal)) {
      SeqForward(si, k, f, true);
    } else if (k == s.seqLoop) {
      const Micros from = s.seqLocal;
      s.seqLocal = f;
      MoveWithin(si, k, from, f, true);
    } else {
      // Played back across its own loops (inside a yoyo sequence): replay quietly.
      if (!Rewind(si)) return;
      s.seqPlayed = true;
      s.seqLoop = 0;
      s.seqLocal = -1;
      // Passing false for fire holds back the sequence's callbacks and the children's onComplete;
      // their onUpdate still runs.
      SeqForward(si, k, f, false);
    }
  }

  bool IsAncestor(std::uint32_t maybeAncestor, std::uint32_t i) {
    for (std::uint32_t p = At(i).parent; p != kNone; p = At(p).parent) {
      if (p == maybeAncestor) return true;
    }
    return false;
  }

  // Hands `child` to sequence `si`; false (with a log line) when it cannot go there.
  bool Nest(std::uint32_t si, TweenHandle child, Micros& span) {
    Rec* c = Resolve(child.Index(), child.Generation());
    if (!c) return false;
    const char* problem = nullptr;
    // Climbing from the sequence through its parents catches indirect loops too. A cycle would
    // make the recursive walks over children and parents endless.
    if (child.Index() == si || IsAncestor(child.Index(), si))
      problem = "a sequence cannot hold itself";
    else if (c->parent != kNone)
      problem = "the tween is already in a sequence";
    else if (c->everSet || c->started)
      problem = "the tween has already started";
    if (problem) {
      LogWarning(std::string("Tween sequence: ") + problem);
      return false;
    }
    c->parent = si;
    // The pass checks for a pause on top-level tweens only, so a pause set earlier would have no
    // effect on a child.
    c->paused = false;
    span = Span(*c);
    return true;
  }

  // The length is the furthest end of all entries. After a 1 s tween is appended and a 2 s one
  // joined to it, both start at 0 and the sequence lasts 2 s, so the next Append starts there.
  void AddChild(std::uint32_t si, Micros at, Micros span, TweenHandle child) {
    Rec& s = At(si);
    s.children.push_back({at, span, child.Index(), child.Generation(), {}});
    s.duration = std::max(s.duration, at + span);
    s.lastAt = at;
  }

  // --- the pass --------------------------------------------------------------------

  void StepRoot(std::uint32_t i, Micros dt) {
    Rec& r = At(i);
    const std::uint32_t g = r.generation;
    if (!TargetAlive(r)) {
      MarkDead(i, false);
      return;
    }
    Micros q = r.outer + dt;
    bool done = false;
    if (!Infinite(r) && q >= Span(r)) {
      // Time beyond the end is dropped, so the last value shown is that of the end itself.
      q = Span(r);
      done = true;
      r.state = State::Completing;
    }
    if (!SetOuter(i, q)) return;
    if (r.completeRequested) {
      r.completeRequested = false;
      if (!done) {
        CompleteNow(i);
        return;
      }
    }
    if (done && r.kind == Kind::Sequence && Span(r) > q) {  // a callback added more
      done = false;
      r.state = State::Active;
    }
    if (r.started && !InvokeKept(i, &Rec::onUpdate)) return;
    if (done && Alive(i, g)) FinishComplete(i);
  }

  // --- the next event ----------------------------------------------------------------

  // Adds the moments after `t` (on the time line that starts at `origin`) where
  // record `r` starts, ends a loop, ends, or reaches a child's start or end. A
  // yoyo loop plays its children backwards, so their mirrored times count too.
  void AddBoundaries(const Rec& r, Micros origin, Micros t, Micros& best, int depth) {
    const auto consider = [&](Micros at) {
      // Moments at or before t are past and do not count; best keeps the shortest wait found so
      // far.
      if (at > t) best = std::min(best, at - t);
    };
    const Micros start = origin + r.delay;
    consider(start);
    if (r.duration <= 0) return;
    // With a delay of 0.5 s, loops of 1 s and t = 1.2 s, 0.7 s has been played. The loop began at
    // 0.5 s and ends at 1.5 s, so the wait is 0.3 s.
    const Micros into = std::max<Micros>(t - start, 0);
    const Micros loopStart = start + (into / r.duration) * r.duration;
    consider(loopStart + r.duration);
    if (!Infinite(r)) consider(origin + Span(r));
    if (r.kind != Kind::Sequence || depth > 4) return;
    for (const Child& c : r.children) {
      consider(loopStart + c.at);
      consider(loopStart + c.at + c.span);
      consider(loopStart + r.duration - c.at);
      consider(loopStart + r.duration - c.at - c.span);
      if (c.index == kNone) continue;
      if (const Rec* child = Resolve(c.index, c.generation)) {
        // This child's onUpdate reacts to every step, so there is no time that could be skipped.
        if (child->onUpdate) best = 0;
        AddBoundaries(*child, loopStart + c.at, t, best, depth + 1);
      }
    }
  }

  // How long until something happens, or INT64_MAX when no running tween has a moment ahead. A
  // value that is merely moving is not an event here; only starts, ends, loop ends and update
  // callbacks are. Paused tweens are left out.
  Micros TimeToNextEvent() {
    Micros best = INT64_MAX;
    for (const Entry& e : active) {
      const Rec* r = Resolve(e.index, e.generation);
      if (!r || r->parent != kNone || r->paused || r->state != State::Active) continue;
      if (r->onUpdate) return 0;  // something reacts to every step
      AddBoundaries(*r, 0, r->outer, best, 0);
      if (best == 0) return 0;
    }
    return best;
  }

  void Update(Micros delta) {
    ++passes;
    const std::int64_t frame = Frame();
    // Tweens made by callbacks land beyond n and are not stepped in this pass. Entries are copied
    // and reached by index, because adding to the list may move it.
    const std::size_t n = active.size();
    std::size_t w = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const Entry e = active[k];
      Rec* r = Resolve(e.index, e.generation);
      if (!r || r->parent != kNone) continue;
      if (!r->paused && r->state == State::Active) {
        // A tween made earlier in this frame still takes a step of zero length, which captures and
        // shows its start values, or finishes it if it has no length.
        const Micros dt = r->bornFrame == frame ? 0 : delta;
        r->bornFrame = kSeen;  // skips one pass at most
        StepRoot(e.index, dt);
      }
      r = Resolve(e.index, e.generation);
      // Looked up again, since the step may have ended this tween or put it in a sequence. The
      // entries kept are packed to the front, where w never gets ahead of k.
      if (r && r->parent == kNone) active[w++] = e;
    }
    for (std::size_t k = n; k < active.size(); ++k) active[w++] = active[k];  // made during the pass
    active.resize(w);
    Sweep();
  }

  // Runs the queued kill callbacks, then recycles the dead slots, in that order because the
  // callbacks live in those records. Both loops read the size afresh, so tweens killed by a kill
  // callback are dealt with here as well.
  void Sweep() {
    for (std::size_t k = 0; k < killQueue.size(); ++k) {
      Rec& r = At(killQueue[k]);
      TweenCallback f = std::move(r.onKill);
      if (f) f();
    }
    killQueue.clear();
    for (std::size_t k = 0; k < pendingFree.size(); ++k) {
      const std::uint32_t i = pendingFree[k];
      // Has to come before the reset, which would wipe the target and the links needed to leave
      // the list.
      UnlinkTarget(i);
      ResetRec(At(i));
      (At(i).children.capacity() >= kSequenceChildren ? freeSequenceSlots : freeSlots).push_back(i);
    }
    pendingFree.clear();
  }

  // Tweens made by the callbacks of those it kills are left alone.
  template <typename Pred>
  int KillWhere(Pred pred, bool complete) {
    int killed = 0;
    const std::uint32_t n = count;
    const std::uint64_t madeBefore = nextSerial;
    for (std::uint32_t i = 0; i < n; ++i) {
      Rec& r = At(i);
      if ((r.state == State::Active || r.state == State::Completing) && r.serial < madeBefore && pred(r)) {
        ++killed;
        Kill(i, complete);
      }
    }
    return killed;
  }

  // KillWhere for one target, through its bucket: the same tweens in the same
  // (slot) order.
  int KillTarget(ObjectHandle target, bool complete) {
    const std::uint64_t madeBefore = nextSerial;
    auto matches = [&](const Rec& r) {
      return (r.state == State::Active || r.state == State::Completing) && r.serial < madeBefore && r.hasTarget &&
             r.target == target;
    };
    // On the stack: a completion callback may kill targets too.
    constexpr std::size_t kMost = 64;
    std::array<std::uint32_t, kMost> found;
    std::size_t n = 0;
    for (std::uint32_t i = targetHeads[Bucket(target)]; i != kNone; i = At(i).nextOnTarget) {
      if (!matches(At(i))) continue;
      if (n == kMost) return KillWhere(matches, complete);  // rare: scan every slot
      found[n++] = i;
    }
    std::sort(found.begin(), found.begin() + std::ptrdiff_t(n));
    int killed = 0;
    for (std::size_t k = 0; k < n; ++k) {
      // Checked again: an earlier completion may have ended it.
      if (!matches(At(found[k]))) continue;
      ++killed;
      Kill(found[k], complete);
    }
    return killed;
  }

  // Paused tweens and those still in their delay count as well.
  bool AnyOnTarget(ObjectHandle target) {
    for (std::uint32_t i = targetHeads[Bucket(target)]; i != kNone; i = At(i).nextOnTarget) {
      const Rec& r = At(i);
      if ((r.state == State::Active || r.state == State::Completing) && r.hasTarget && r.target == target) return true;
    }
    return false;
  }

  template <typename Pred>
  bool AnyWhere(Pred pred) {
    for (std::uint32_t i = 0; i < count; ++i) {
      Rec& r = At(i);
      if ((r.state == State::Active || r.state == State::Completing) && pred(r)) return true;
    }
    return false;
  }
};

// --- manager -------------------------------------------------------------------------

TweenManager::TweenManager() : impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
  impl_->Reserve(64);
}
// Defined here, where Impl is a complete type, as unique_ptr needs in order to delete it.
// Callbacks still held are destroyed without being called.
TweenManager::~TweenManager() = default;

// A negative step counts as zero, so the pass does not run time backwards.
void TweenManager::Update(Micros delta) { impl_->Update(std::max<Micros>(delta, 0)); }

Micros TweenManager::TimeToNextEvent() { return impl_->TimeToNextEvent(); }
// Good for noticing that something has changed, not for counting tweens: one that completes adds
// once in FinishComplete and again in MarkDead.
std::uint64_t TweenManager::EventCount() const { return impl_->events; }

// Only top-level tweens are picked; children go with the sequence that holds them.
void TweenManager::KillAll(bool complete) {
  impl_->KillWhere([](const Impl::Rec& r) { return r.parent == kNone; }, complete);
}

// Ends these tweens without any of their callbacks. MarkDead runs no user code, so the records can
// be walked directly.
void TweenManager::RemoveDeadTargets() {
  Impl& m = *impl_;
  for (std::uint32_t i = 0; i < m.count; ++i) {
    Impl::Rec& r = m.At(i);
    if ((r.state == State::Active || r.state == State::Completing) && !m.TargetAlive(r)) m.MarkDead(i, false);
  }
}

void TweenManager::Reserve(std::size_t tweens) { impl_->Reserve(tweens); }

// --- handles -------------------------------------------------------------------------

namespace {

using Rec = TweenManager::Impl::Rec;

// Handles are looked up in the current world's manager, so a handle means something only while its
// own world is current. Without a world each lookup gives null and the handle calls do nothing.
TweenManager::Impl* Manager() {
  World* w = World::CurrentOrNull();
  return w ? &w->Tweens().Data() : nullptr;
}

Rec* Find(const TweenHandle& h) {
  TweenManager::Impl* m = Manager();
  return m ? m->Resolve(h.Index(), h.Generation()) : nullptr;
}

// Timing settings belong to a tween before it runs and before a sequence takes it.
Rec* FindUnstarted(const TweenHandle& h, const char* what) {
  Rec* r = Find(h);
  if (r && (r->started || r->everSet || r->parent != kNone)) {
    LogWarning(std::string("Tween: ") + what + " ignored on a tween that has started or is in a sequence");
    return nullptr;
  }
  return r;
}

Rec* FindSequence(const TweenHandle& h) {
  Rec* r = Find(h);
  if (r && r->kind != Kind::Sequence) {
    LogWarning("Tween: sequence operation on a tween that is not a sequence");
    return nullptr;
  }
  return r;
}

}  // namespace

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (Rec* r = Find(*this)) r->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::SetEase(std::string_view easeName) {
  Ease e = Ease::Linear;
  if (!ParseEase(easeName, e)) LogWarning("Unknown ease \"" + std::string(easeName) + "\"; using Linear");
  return SetEase(e);
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (Rec* r = FindUnstarted(*this, "SetDelay")) r->delay = ToMicros(seconds);
  return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
  if (Rec* r = FindUnstarted(*this, "SetLoops")) {
    // Any negative count means endless, and 0 is taken as 1.
    r->loops = loops < 0 ? -1 : std::max(loops, 1);
    r->loopType = type;
  }
  return *this;
}

TweenHandle& TweenHandle::SetId(std::string id) {
  if (Rec* r = Find(*this)) r->id = std::move(id);
  return *this;
}

TweenHandle& TweenHandle::SetRelative(bool relative) {
  if (Rec* r = FindUnstarted(*this, "SetRelative")) r->relative = relative;
  return *this;
}

TweenHandle& TweenHandle::From() {
  if (Rec* r = FindUnstarted(*this, "From")) r->from = true;
  return *this;
}

TweenHandle& TweenHandle::OnComplete(TweenCallback callback) {
  if (Rec* r = Find(*this)) r->onComplete = std::move(callback);
  return *this;
}

TweenHandle& TweenHandle::OnUpdate(TweenCallback callback) {
  if (Rec* r = Find(*this)) r->onUpdate = std::move(callback);
  return *this;
}

TweenHandle& TweenHandle::OnKill(TweenCallback callback) {
  if (Rec* r = Find(*this)) r->onKill = std::move(callback);
  return *this;
}

// Starts the tween at the present end of the sequence. Finish building a sequence before adding it
// to another, because the outer one fixes its length at that moment.
TweenHandle& TweenHandle::Append(TweenHandle tween) {
  if (!FindSequence(*this)) return *this;
  auto& m = *Manager();
  Micros span = 0;
  if (m.Nest(index_, tween, span)) m.AddChild(index_, m.At(index_).duration, span, tween);
  return *this;
}

TweenHandle& TweenHandle::Join(TweenHandle tween) {
  if (!FindSequence(*this)) return *this;
  auto& m = *Manager();
  Micros span = 0;
  if (m.Nest(index_, tween, span)) m.AddChild(index_, m.At(index_).lastAt, span, tween);
  return *this;
}

// The time may lie before or after existing entries. The list stays in the order of adding, and
// that is the order in which children are placed.
TweenHandle& TweenHandle::Insert(float atSeconds, TweenHandle tween) {
  if (!FindSequence(*this)) return *this;
  auto& m = *Manager();
  Micros span = 0;
  if (m.Nest(index_, tween, span)) m.AddChild(index_, ToMicros(atSeconds), span, tween);
  return *this;
}

TweenHandle& TweenHandle::AppendInterval(float seconds) {
  if (Rec* s = FindSequence(*this)) {
    // A Join after an interval starts together with the interval; an Append starts after it. With
    // 1 s of content and an interval of 0.5 s, Join gives 1 s and Append 1.5 s.
    s->lastAt = s->duration;
    s->duration += ToMicros(seconds);
  }
  return *this;
}

TweenHandle& TweenHandle::PrependInterval(float seconds) {
  if (Rec* s = FindSequence(*this)) {
    const Micros d = ToMicros(seconds);
    // Everything moves later by the same amount, lastAt included, so a following Join still lines
    // up with the entry added last.
    for (Child& c : s->children) c.at += d;
    s->duration += d;
    s->lastAt += d;
  }
  return *this;
}

// A callback takes no time: the length is unchanged, so a tween appended next starts at the same
// moment.
TweenHandle& TweenHandle::AppendCallback(TweenCallback callback) {
  if (Rec* s = FindSequence(*this)) {
    s->children.push_back({s->duration, 0, kNone, 0, std::move(callback)});
    s->lastAt = s->duration;
  }
  return *this;
}

TweenHandle& TweenHandle::InsertCallback(float atSeconds, TweenCallback callback) {
  if (Rec* s = FindSequence(*this)) {
    const Micros at = ToMicros(atSeconds);
    s->children.push_back({at, 0, kNone, 0, std::move(callback)});
    s->duration = std::max(s->duration, at);
    s->lastAt = at;
  }
  return *this;
}

void TweenHandle::Kill(bool complete) {
  if (Find(*this)) Manager()->Kill(index_, complete);
}

void TweenHandle::Complete() { Kill(true); }

void TweenHandle::Pause() {
  if (Rec* r = Find(*this)) r->paused = true;
}

void TweenHandle::Play() {
  if (Rec* r = Find(*this)) r->paused = false;
}

bool TweenHandle::IsActive() const { return Find(*this) != nullptr; }

bool TweenHandle::IsPlaying() const {
  const Rec* r = Find(*this);
  return r && !r->paused;
}

// The length of one loop in seconds, without the delay; for a sequence, what has been added to it
// so far. A stale handle gives 0.
float TweenHandle::Duration() const {
  const Rec* r = Find(*this);
  return r ? float(double(r->duration) / 1e6) : 0.0f;
}

// Time within the current loop. With two loops of 1 s, 1.3 s after the delay gives 0.3, and at the
// very end the result is 1 and not 0. Yoyo loops count up like the others.
float TweenHandle::Elapsed() const {
  const Rec* r = Find(*this);
  if (!r || !r->everSet || r->duration <= 0) return 0.0f;
  const Micros p = r->outer - r->delay;
  if (p <= 0) return 0.0f;
  if (!TweenManager::Impl::Infinite(*r) && p >= TweenManager::Impl::Total(*r)) return float(double(r->duration) / 1e6);
  return float(double(p % r->duration) / 1e6);
}

// --- factories -----------------------------------------------------------------------

namespace {

// What a factory needs to finish a new tween. If the tween was refused, rec is null and the handle
// is a default one.
struct Made {
  TweenHandle handle;
  Rec* rec = nullptr;
};

Made Make(Kind kind, float duration) {
  TweenManager::Impl* m = Manager();
  if (!m) {
    LogError("Tween refused: no current world");
    return {};
  }
  const std::uint32_t i = m->Allocate(kind);
  Rec& r = m->At(i);
  r.duration = ToMicros(duration);
  if (kind == Kind::Shake) r.seed = m->nextSeed++;
  return {TweenHandle(i, r.generation), &r};
}

// The target is checked before a slot is taken, so a refused tween leaves nothing behind.
Made MakeOn(Kind kind, SceneObject* target, float duration, const char* what) {
  if (!target) {
    LogWarning(std::string("Tween refused: ") + what + " without a target");
    return {};
  }
  Made t = Make(kind, duration);
  if (t.rec) Manager()->SetTarget(t.handle.Index(), target->Handle());
  return t;
}

// Stores the requested end or offset, which Capture later turns into the final one. It accepts
// null so that factories can pass a refused tween straight through.
void Set(Rec* r, float x, float y = 0.0f, float z = 0.0f, float w = 0.0f) {
  if (!r) return;
  r->b[0] = x;
  r->b[1] = y;
  r->b[2] = z;
  r->b[3] = w;
}

// A null target handle leaves the tween tied to no object, so nothing but its own end or a kill
// stops it.
void SetHandleTarget(const Made& t, ObjectHandle target) {
  if (t.rec) Manager()->SetTarget(t.handle.Index(), target);
}

}  // namespace

TweenHandle Tweens::Move(SceneObject* target, Vec2 to, float duration) {
  Made t = MakeOn(Kind::Move, target, duration, "Move");
  Set(t.rec, to.x, to.y);
  return t.handle;
}

TweenHandle Tweens::LocalMove(SceneObject* target, Vec2 to, float duration) {
  Made t = MakeOn(Kind::LocalMove, target, duration, "LocalMove");
  Set(t.rec, to.x, to.y);
  return t.handle;
}

TweenHandle Tweens::MoveX(SceneObject* target, float to, float duration) {
  Made t = MakeOn(Kind::MoveX, target, duration, "MoveX");
  Set(t.rec, to);
  return t.handle;
}

TweenHandle Tweens::MoveY(SceneObject* target, float to, float duration) {
  Made t = MakeOn(Kind::MoveY, target, duration, "MoveY");
  Set(t.rec, to);
  return t.handle;
}

TweenHandle Tweens::LocalMoveX(SceneObject* target, float to, float duration) {
  Made t = MakeOn(Kind::LocalMoveX, target, duration, "LocalMoveX");
  Set(t.rec, to);
  return t.handle;
}

TweenHandle Tweens::LocalMoveY(SceneObject* target, float to, float duration) {
  Made t = MakeOn(Kind::LocalMoveY, target, duration, "LocalMoveY");
  Set(t.rec, to);
  return t.handle;
}

TweenHandle Tweens::Scale(SceneObject* target, Vec2 to, float duration) {
  Made t = MakeOn(Kind::Scale, target, duration, "Scale");
  Set(t.rec, to.x, to.y);
  return t.handle;
}

TweenHandle Tweens::Scale(SceneObject* target, float to, float duration) {
  return Scale(target, Vec2{to, to}, duration);
}

TweenHandle Tweens::Rotate(SceneObject* target, float toDegrees, float duration) {
  Made t = MakeOn(Kind::Rotate, target, duration, "Rotate");
  Set(t.rec, toDegrees);
  return t.handle;
}

TweenHandle Tweens::LocalRotate(SceneObject* target, float toDegrees, float duration) {
  Made t = MakeOn(Kind::LocalRotate, target, duration, "LocalRotate");
  Set(t.rec, toDegrees);
  return t.handle;
}

// The owner decides how long the tween may live, while the alpha is written through a plain
// pointer. A target that is not a component must therefore last as long as its owner.
TweenHandle Tweens::Fade(AlphaTarget* target, SceneObject* owner, float toAlpha, float duration) {
  if (!target) {
    LogWarning("Tween refused: Fade without an alpha target");
    return {};
  }
  Made t = MakeOn(Kind::Fade, owner, duration, "Fade");
  if (t.rec) {
    t.rec->alpha = target;
    Set(t.rec, toAlpha);
    // A component target can also be destroyed on its own; follow it too.
    if (auto* c = dynamic_cast<Component*>(target)) {
      t.rec->checkComponent = true;
      t.rec->componentSerial = c->Serial();
    }
  }
  return t.handle;
}

TweenHandle Tweens::Float(ObjectHandle target, TweenGetter<float> getter, TweenSetter<float> setter, float to,
                          float duration) {
  if (!getter || !setter) {
    LogWarning("Tween refused: Float without a getter and a setter");
    return {};
  }
  Made t = Make(Kind::Float, duration);
  if (t.rec) {
    SetHandleTarget(t, target);
    t.rec->getF = std::move(getter);
    t.rec->setF = std::move(setter);
    Set(t.rec, to);
  }
  return t.handle;
}

TweenHandle Tweens::Vector(ObjectHandle target, TweenGetter<Vec2> getter, TweenSetter<Vec2> setter, Vec2 to,
                           float duration) {
  if (!getter || !setter) {
    LogWarning("Tween refused: Vector without a getter and a setter");
    return {};
  }
  Made t = Make(Kind::Vector, duration);
  if (t.rec) {
    SetHandleTarget(t, target);
    t.rec->getV = std::move(getter);
    t.rec->setV = std::move(setter);
    Set(t.rec, to.x, to.y);
  }
  return t.handle;
}

TweenHandle Tweens::Colour(ObjectHandle target, TweenGetter<Color> getter, TweenSetter<Color> setter, Color to,
                           float duration) {
  if (!getter || !setter) {
    LogWarning("Tween refused: Colour without a getter and a setter");
    return {};
  }
  Made t = Make(Kind::Colour, duration);
  if (t.rec) {
    SetHandleTarget(t, target);
    t.rec->getC = std::move(getter);
    t.rec->setC = std::move(setter);
    Set(t.rec, to.r, to.g, to.b, to.a);
  }
  return t.handle;
}

TweenHandle Tweens::Value(float from, float to, float duration, TweenSetter<float> setter) {
  if (!setter) {
    LogWarning("Tween refused: Value without a setter");
    return {};
  }
  Made t = Make(Kind::Value, duration);
  if (t.rec) {
    t.rec->setF = std::move(setter);
    // The start is given and not read from anywhere; Capture takes it from here through Current.
    t.rec->a[0] = from;
    Set(t.rec, to);
  }
  return t.handle;
}

TweenHandle Tweens::PunchScale(SceneObject* target, Vec2 punch, float duration, int vibrato) {
  Made t = MakeOn(Kind::Punch, target, duration, "PunchScale");
  if (t.rec) {
    Set(t.rec, punch.x, punch.y);
    t.rec->vibrato = std::max(vibrato, 1);
  }
  return t.handle;
}

TweenHandle Tweens::ShakePosition(SceneObject* target, float strength, float duration, int vibrato) {
  Made t = MakeOn(Kind::Shake, target, duration, "ShakePosition");
  if (t.rec) {
    t.rec->strength = strength;
    t.rec->vibrato = std::max(vibrato, 1);
  }
  return t.handle;
}

TweenHandle Tweens::Sequence() { return Make(Kind::Sequence, 0.0f).handle; }

// A tween that drives nothing and calls back at its end. The time is its duration and not its
// delay, so it can also sit in a sequence as a timed step.
TweenHandle Tweens::Delay(float seconds, TweenCallback callback) {
  Made t = Make(Kind::Empty, seconds);
  if (t.rec) t.rec->onComplete = std::move(callback);
  return t.handle;
}

int Tweens::Kill(std::string_view id, bool complete) {
  TweenManager::Impl* m = Manager();
  // The id is held as a view, so the text behind it must outlast the call, including the
  // completion callbacks that may run during it.
  return m ? m->KillWhere([id](const Rec& r) { return r.id == id; }, complete) : 0;
}

int Tweens::KillTarget(const SceneObject* target, bool complete) {
  return target ? KillTarget(target->Handle(), complete) : 0;
}

int Tweens::KillTarget(ObjectHandle target, bool complete) {
  TweenManager::Impl* m = Manager();
  if (!m || target.IsNull()) return 0;
  return m->KillTarget(target, complete);
}

void Tweens::KillAll(bool complete) {
  if (World* w = World::CurrentOrNull()) w->Tweens().KillAll(complete);
}

bool Tweens::IsTweening(std::string_view id) {
  TweenManager::Impl* m = Manager();
  return m && m->AnyWhere([id](const Rec& r) { return r.id == id; });
}

bool Tweens::IsTweening(const SceneObject* target) {
  TweenManager::Impl* m = Manager();
  if (!m || !target) return false;
  return m->AnyOnTarget(target->Handle());
}

int Tweens::ActiveCount() {
  TweenManager::Impl* m = Manager();
  if (!m) return 0;
  int n = 0;
  for (const auto& e : m->active) {
    // The list can still hold tweens that died or joined a sequence since the last pass, so each
    // entry is checked. Paused tweens are counted.
    const Rec* r = m->Resolve(e.index, e.generation);
    if (r && r->parent == kNone) ++n;
  }
  return n;
}

void Tweens::SetCapacity(int tweens) {
  // A negative number is taken as 0, which reserves nothing.
  if (World* w = World::CurrentOrNull()) w->Tweens().Reserve(std::size_t(std::max(tweens, 0)));
}

}  // namespace engine
