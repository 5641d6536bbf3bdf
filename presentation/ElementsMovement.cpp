#include "presentation/ElementsMovement.h"

#include <string>
#include <unordered_map>
#include <utility>

#include "engine/Action.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "presentation/ElementDraw.h"

namespace velmora {

using engine::Vector3;

namespace {

uint64_t KeyOf(engine::handles::Id id) {
  return (uint64_t(id.generation) << 32) | id.index;
}

// Which flight moves each drawing object, keyed by the object's handle. The runtime's, as the handles are:
// it goes after the scene, so flights torn down with a scene can still sign off.
struct FlightOwners {
  std::unordered_map<uint64_t, ElementsMovement::Flight*> byObject;
};
std::unordered_map<uint64_t, ElementsMovement::Flight*>& Owners() {
  return engine::Runtime::Current().Slot<FlightOwners>().byObject;
}

}  // namespace

struct ElementsMovement::Flight {
  engine::Ref<engine::GameObject> object;
  engine::List<Vector3> points;
  engine::OnceCallback<> callback;
  engine::Ref<ElementsMovement> carrier;
  engine::RoutineId routine{};

  uint64_t key() const { return KeyOf(object.Id()); }
  void Release() {
    auto it = Owners().find(key());
    if (it != Owners().end() && it->second == this) Owners().erase(it);
  }
  ~Flight() { Release(); }
};

bool ElementsMovement::IsFlying(const engine::GameObject* drawElement) {
  if (!drawElement) return false;
  return Owners().count(KeyOf(drawElement->HandleId())) > 0;
}

void ElementsMovement::MoveTo(engine::GameObject* drawElement, engine::List<Vector3> points,
                              engine::Function<void()> callback) {
  if (!drawElement || drawElement->isDestroyed()) {
    engine::Debug::LogError("ElementsMovement: MoveTo was given no drawing object");
    return;
  }
  if (points.empty()) {
    // Nothing to fly; the landing is still reported so the move's door closer is not left waiting.
    engine::Debug::LogError("ElementsMovement: MoveTo was given an empty path for '" + drawElement->name() +
                            "'");
    if (callback) callback();
    return;
  }

  engine::Owned<Flight> flight(new Flight());
  flight->object = drawElement;
  flight->points = std::move(points);
  flight->callback = std::move(callback);
  flight->carrier = this;
  Flight* raw = flight.get();

  // A flight back overtakes the one still in the air: that one stops and counts as landed, and the object
  // goes where the newer flight takes it (the slot that now holds it).
  engine::OnceCallback<> overtaken;
  auto& owners = Owners();
  auto it = owners.find(raw->key());
  if (it != owners.end()) {
    Flight* earlier = it->second;
    owners.erase(it);
    overtaken = std::move(earlier->callback);
    if (ElementsMovement* carrier = earlier->carrier.Get()) carrier->StopRoutine(earlier->routine);
  }
  owners[raw->key()] = raw;

  if (!gameObject()->activeInHierarchy()) {
    engine::Debug::LogError("ElementsMovement: '" + name() + "' is inactive; '" + drawElement->name() +
                            "' is put on its last point");
    drawElement->transform().SetPosition(raw->points.back());
    engine::OnceCallback<> landed = std::move(raw->callback);
    flight.reset();
    landed();
    overtaken();
    return;
  }

  // The flight ends with its drawing object, at once (no landing is reported).
  engine::RoutineId id = StartRoutine(moveTo(std::move(flight)), {drawElement});
  // The routine owns the flight; it is alive here only while it is still registered.
  auto now = owners.find(KeyOf(drawElement->HandleId()));
  if (id && now != owners.end() && now->second == raw) raw->routine = id;
  overtaken();
}

const engine::AnimationCurve& ElementsMovement::CurveForLeg(size_t k, size_t count) const {
  if (k + 1 == count) return _lastPointMoveCurve;  // also for a one-point path
  return k == 0 ? _startMoveCurve : _middlePointMoveCurve;
}

engine::Routine ElementsMovement::moveTo(engine::Owned<Flight> flight) {
  const size_t count = flight->points.size();
  engine::GameObject* object = nullptr;
  for (size_t k = 0; k < count; ++k) {
    object = flight->object.Get();
    if (!object || object->isDestroyed()) co_return;  // cleared with its level
    const Vector3 start = object->transform().position();
    const Vector3 target = flight->points[k];
    const engine::AnimationCurve& curve = CurveForLeg(k, count);
    float t = 0;
    while (t < 1) {
      object = flight->object.Get();
      if (!object || object->isDestroyed()) co_return;
      float c = engine::Mathf::Clamp01(curve.Evaluate(t));
      object->transform().SetPosition(start + (target - start) * c);
      t = _moveTime > 0 ? t + engine::Time::deltaTime() / _moveTime : 1.0f;
      co_await engine::NextFrame{};
    }
    object = flight->object.Get();
    if (!object || object->isDestroyed()) co_return;
    object->transform().SetPosition(target);
    // The next leg's first frame is drawn in this same frame.
  }

  flight->Release();
  engine::OnceCallback<> landed = std::move(flight->callback);
  if (ElementDraw* draw = object->GetComponent<ElementDraw>()) {
    draw->PlayDropAmim(object->transform().position().x > 0);
    draw->PlaySound();
  } else {
    engine::Debug::LogError("ElementsMovement: '" + object->name() + "' has no ElementDraw to land with");
  }
  if (landed) landed();
}

}  // namespace velmora
