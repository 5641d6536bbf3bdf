#pragma once
// One slot of a bottle. It owns the drawing object of the prisoner it holds; an empty slot has NullColor.
#include "engine/Component.h"
#include "engine/Function.h"
#include "engine/Handle.h"
#include "engine/List.h"
#include "engine/Math.h"
#include "engine/Scene.h"

namespace velmora {

class Bottle;
class ElementDraw;
class ElementsMovement;

class Element : public engine::Component {
 public:
  // Editor data: the prisoner's drawing object.
  engine::PooledTemplate _prefabToSpawn;

  // Creates this slot's prisoner with the next colour of the level's colour source.
  void spawnDraw(bool isHideLVl, int number);
  // Creates a prisoner of a known colour (restoring a laid-out board); the colour source is not asked.
  void spawnDraw(engine::Color color, bool isHide, int number);
  void UnHide();
  void SetDrawElement(engine::GameObject* element, engine::Color color);
  void clearElemet();
  void SetOrderLayer(int number) { _number = number; }
  void Move(engine::List<engine::Vector3> points, engine::Function<void()> callback);

  bool IsHide() const { return _isHide; }
  Bottle* ParentBottle() const;
  engine::Color ElementColor() const { return _elementColor; }
  ElementDraw* DrawElement() const;
  int Number() const { return _number; }

 protected:
  void Start() override;

 private:
  void CreateDraw(engine::Color color, bool isHide, int number);

  engine::Ref<ElementDraw> _drawElement;
  engine::Color _elementColor{0, 0, 0, 0};
  engine::Ref<ElementsMovement> _elementsMovement;
  engine::Ref<Bottle> _parentBottle;
  bool _isHide = false;
  int _number = 0;
};

}  // namespace velmora
