/*
 * Keeps a slot's colour, number and cover flag in step with the drawing object of the prisoner in
 * it. Both spawnDraw forms end in CreateDraw, one taking the next dealt colour and the other a
 * given one. A transfer takes three steps in order: Move on the old slot, SetDrawElement on the
 * new one, clearElemet on the old one.
 */
#include "core/Element.h"

#include <utility>

#include "core/Bottle.h"
#include "core/ColorGenerator.h"
#include "core/ColorGeneratorOLD.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "presentation/ElementDraw.h"
#include "presentation/ElementsMovement.h"

namespace velmora {

void Element::Start() {
  _elementsMovement = GetComponent<ElementsMovement>();
  if (gameObject()->parent()) _parentBottle = gameObject()->parent()->GetComponent<Bottle>();
}

Bottle* Element::ParentBottle() const {
  if (Bottle* b = _parentBottle.Get()) return b;
  // Before the slot's own start (same frame as the layout) the parent is still the answer.
  return gameObject()->parent() ? gameObject()->parent()->GetComponent<Bottle>() : nullptr;
}

void Element::spawnDraw(bool isHideLVl, int number) {
  ColorGenerator* generator = ColorGenerator::colorGenerator();
  if (!generator) {
    engine::Debug::LogError("Element: no ColorGenerator in the scene, prisoner not created");
    return;
  }
  // Checked before GetColor, whose fallback for a used-up list is the same colour that marks an
  // empty slot.
  if (!generator->HasNextColor()) {
    engine::Debug::LogError("Element: the level's colour list is used up, prisoner not created");
    return;
  }
  CreateDraw(generator->GetColor(), isHideLVl, number);
}

void Element::spawnDraw(engine::Color color, bool isHide, int number) {
  // An empty slot still needs its number and cover flag, but gets no drawing object.
  if (color == ColorGeneratorOLD::NullColor()) {
    _number = number;
    _isHide = isHide;
    return;
  }
  CreateDraw(color, isHide, number);
}

void Element::CreateDraw(engine::Color color, bool isHide, int number) {
  if (!_prefabToSpawn) {
    engine::Debug::LogError("Element: _prefabToSpawn (prisoner template) is not set");
    return;
  }
  engine::GameObject* drawObject = scene()->Instantiate(_prefabToSpawn, gameObject());
  if (!drawObject) {
    engine::Debug::LogError("Element: the prisoner template built nothing");
    return;
  }
  drawObject->transform().SetPosition(transform().position());
  drawObject->transform().SetRotation(engine::Quaternion::Identity());
  ElementDraw* draw = drawObject->GetComponentExact<ElementDraw>();
  if (!draw) {
    engine::Debug::LogError("Element: the prisoner template has no ElementDraw");
    // The new object is already parented to this slot, so it is removed rather than left behind
    // without an owner.
    Destroy(drawObject);
    return;
  }
  // Slot state changes only from here on; the failures above leave it as it was.
  _drawElement = draw;
  _elementColor = color;
  draw->SetColor(color);
  _number = number;
  if (isHide) {
    _isHide = true;
    draw->IsHide(true);
  }
  draw->SetOrderLayer(_number);
}

ElementDraw* Element::DrawElement() const {
  return _drawElement.Get();
}

void Element::UnHide() {
  _isHide = false;
  if (ElementDraw* draw = _drawElement.Get()) draw->IsHide(false);
}

void Element::SetDrawElement(engine::GameObject* element, engine::Color color) {
  _drawElement = element ? element->GetComponent<ElementDraw>() : nullptr;
  _elementColor = color;
  // The prisoner takes the layer of the slot it enters, not the one it left.
  if (ElementDraw* draw = _drawElement.Get()) draw->SetOrderLayer(_number);
}

void Element::clearElemet() {
  // Only the handle is dropped. The drawing object lives on, as it may already belong to another
  // slot.
  _drawElement = nullptr;
  _elementColor = ColorGeneratorOLD::NullColor();
}

void Element::Move(engine::List<engine::Vector3> points, engine::Function<void()> callback) {
  ElementsMovement* movement = _elementsMovement.Get();
  // Covers a move requested before Start has cached the component.
  if (!movement) movement = GetComponent<ElementsMovement>();
  ElementDraw* draw = _drawElement.Get();
  if (!movement || !draw) {
    engine::Debug::LogError("Element: Move needs an ElementsMovement and a prisoner in the slot");
    return;
  }
  // The prisoner is read from this slot, so Move has to come before clearElemet.
  movement->MoveTo(draw->gameObject(), std::move(points), std::move(callback));
}

}  // namespace velmora
