#include "engine/DrawList.h"

#include <algorithm>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SpriteMask.h"
#include "engine/TextMesh.h"

namespace engine {

std::string ObjectPath(const GameObject* object) {
  if (!object) return {};
  std::vector<const GameObject*> chain;
  for (const GameObject* o = object; o; o = o->parent()) chain.push_back(o);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->name();
  }
  return path;
}

namespace {

DrawItem WorldItem(DrawKind kind, const Component& c, int order) {
  DrawItem item;
  item.kind = kind;
  item.object = ObjectPath(c.gameObject());
  item.order = order;
  item.position = c.transform().position();
  item.rotationZ = c.transform().eulerZ();
  return item;
}

void AddWorldItem(const Component* c, std::vector<DrawItem>& out) {
  if (const auto* sr = dynamic_cast<const SpriteRenderer*>(c)) {
    DrawItem item = WorldItem(DrawKind::Sprite, *sr, sr->sortingOrder);
    item.sprite = sr->sprite;
    item.color = sr->color;
    item.size = sr->WorldSize();
    item.flipX = sr->flipX;
    item.maskInteraction = sr->maskInteraction;
    out.push_back(std::move(item));
  } else if (const auto* mask = dynamic_cast<const SpriteMask*>(c)) {
    DrawItem item = WorldItem(DrawKind::Mask, *mask, mask->isCustomRangeActive ? mask->backSortingOrder : 0);
    item.sprite = mask->sprite;
    const Vector3 s = mask->transform().lossyScale();
    item.size = {mask->size.x * (s.x < 0 ? -s.x : s.x), mask->size.y * (s.y < 0 ? -s.y : s.y)};
    item.maskCustomRange = mask->isCustomRangeActive;
    item.maskFrontOrder = mask->frontSortingOrder;
    item.maskBackOrder = mask->backSortingOrder;
    out.push_back(std::move(item));
  } else if (const auto* tm = dynamic_cast<const TextMesh*>(c)) {
    DrawItem item = WorldItem(DrawKind::WorldText, *tm, tm->sortingOrder);
    item.text = tm->text;
    item.color = tm->color;
    item.fontSize = tm->fontSize;
    const float line = tm->LineHeight();
    item.size = {line, line};
    out.push_back(std::move(item));
  }
}

void AddScreenItems(const Canvas::Element& e, std::vector<DrawItem>& out) {
  const Rect rect = RectTransform::CanvasRectOf(e.object);
  const Vector2 centre = rect.Center();
  const Button* button = e.object->GetComponent<Button>();
  const bool locked = button && !button->interactable;
  // Components in the order they were added to the object.
  for (const Component* c : e.object->GetComponents<Component>()) {
    if (!c->enabled()) continue;
    DrawItem item;
    if (const auto* img = dynamic_cast<const Image*>(c)) {
      item.kind = DrawKind::Image;
      item.sprite = img->sprite;
      item.color = locked ? img->color * button->disabledTint : img->color;
      item.fillAmount = img->fillAmount;
      item.fillMethod = img->fillMethod;
    } else if (const auto* txt = dynamic_cast<const Text*>(c)) {
      item.kind = DrawKind::Text;
      item.text = txt->text;
      item.color = txt->color;
      item.fontSize = txt->fontSize;
      item.alignment = txt->alignment;
    } else {
      continue;
    }
    item.object = ObjectPath(e.object);
    item.order = e.canvas->sortingOrder;
    item.position = {centre.x, centre.y, 0};
    item.rotationZ = e.object->transform().localRotation().EulerZ();
    item.size = rect.Size();
    item.screenSpace = true;
    out.push_back(std::move(item));
  }
}

}  // namespace

std::vector<DrawItem> BuildDrawList(const Scene& scene) {
  std::vector<DrawItem> out;
  for (const Component* c : scene.FindObjectsOfType<Component>()) {
    if (c->enabled()) AddWorldItem(c, out);
  }
  std::stable_sort(out.begin(), out.end(), [](const DrawItem& a, const DrawItem& b) { return a.order < b.order; });
  for (const Canvas::Element& e : Canvas::ElementsInDrawOrder(scene)) AddScreenItems(e, out);
  return out;
}

}  // namespace engine
