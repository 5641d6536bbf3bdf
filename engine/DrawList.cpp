/*
 * Builds the frame's list in two passes over different structures. The first goes through the
 * scene's flat component list, turns world components into items and sets canvases aside; the
 * items are then ordered through small integer keys, so sorting never moves the items themselves.
 * The second walks the object tree below each canvas and appends its images and texts straight to
 * the output in their final order. Both passes rely on a component's drawRole to pick its type.
 */
#include "engine/DrawList.h"

#include <algorithm>
#include <cstdint>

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
  // The chain runs from the object up to the root, so it is read backwards to put the root first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->name();
  }
  return path;
}

namespace {

float Abs(float v) {
  return v < 0 ? -v : v;
}

// Components are tagged with their role when made, so the walk needs no casts.
template <typename T>
const T* As(const Component* c) {
  // An unchecked cast: callers must have compared drawRole() with the role of T first.
  return static_cast<const T*>(c);
}

void WorldItem(DrawItem& item, DrawKind kind, const Component& c, int order) {
  item.kind = kind;
  item.object = c.gameObject();
  item.order = order;
  const Transform& t = c.transform();
  item.position = t.position();
  item.rotationZ = t.eulerZ();
}

bool AddWorldItem(const Component* c, DrawItem& item) {
  switch (c->drawRole()) {
    case DrawRole::Sprite: {
      const auto* sr = As<SpriteRenderer>(c);
      WorldItem(item, DrawKind::Sprite, *sr, sr->sortingOrder);
      item.sprite = SpriteName::Cached(sr->sprite, sr->drawName_);
      item.color = sr->color;
      const Vector3 s = sr->transform().lossyScale();
      // A mirrored object still gets a positive size: a width of 2 under a scale of -1.5 gives 3.
      item.size = {sr->size.x * Abs(s.x), sr->size.y * Abs(s.y)};
      item.flipX = sr->flipX;
      item.maskInteraction = sr->maskInteraction;
      return true;
    }
    case DrawRole::Mask: {
      const auto* mask = As<SpriteMask>(c);
      // A mask with its own range is placed at the back of it, so a range from 3 to 7 sorts at 3;
      // without a range it sorts at 0.
      WorldItem(item, DrawKind::Mask, *mask, mask->isCustomRangeActive ? mask->backSortingOrder : 0);
      item.sprite = SpriteName::Cached(mask->sprite, mask->drawName_);
      const Vector3 s = mask->transform().lossyScale();
      item.size = {mask->size.x * Abs(s.x), mask->size.y * Abs(s.y)};
      item.maskCustomRange = mask->isCustomRangeActive;
      item.maskFrontOrder = mask->frontSortingOrder;
      item.maskBackOrder = mask->backSortingOrder;
      return true;
    }
    case DrawRole::WorldText: {
      const auto* tm = As<TextMesh>(c);
      WorldItem(item, DrawKind::WorldText, *tm, tm->sortingOrder);
      item.text = CutText(tm->text);
      item.color = tm->color;
      item.fontSize = tm->fontSize;
      const float line = tm->LineHeight();
      item.size = {line, line};
      return true;
    }
    default:
      return false;
  }
}

struct ScreenWalk {
  std::vector<DrawItem>& out;
  const Canvas* canvas = nullptr;

  void Items(const GameObject* object, const Rect& rect) {
    // The button is looked up before any item is made, since an image added to the object ahead of
    // its button must be tinted too.
    const Button* button = nullptr;
    for (const auto& c : object->components()) {
      if (c->drawRole() == DrawRole::Button && !c->isDestroyed()) {
        button = As<Button>(c.get());
        break;
      }
    }
    const bool locked = button && !button->interactable;
    // Components in the order they were added to the object.
    for (const auto& owned : object->components()) {
      const Component* c = owned.get();
      if (c->isDestroyed() || !c->enabled()) continue;
      const DrawRole role = c->drawRole();
      if (role != DrawRole::Image && role != DrawRole::Text) continue;
      // The reference stays valid only while nothing else is added to out, so this loop adds one
      // item at a time and fills it completely.
      DrawItem& item = out.emplace_back();
      if (role == DrawRole::Image) {
        const auto* img = As<Image>(c);
        item.kind = DrawKind::Image;
        item.sprite = SpriteName::Cached(img->sprite, img->drawName_);
        // The tint multiplies the image's colour; a text on the same button keeps its own.
        item.color = locked ? img->color * button->disabledTint : img->color;
        item.fillAmount = img->fillAmount;
        item.fillMethod = img->fillMethod;
      } else {
        const auto* txt = As<Text>(c);
        item.kind = DrawKind::Text;
        item.text = CutText(txt->text);
        item.color = txt->color;
        item.fontSize = txt->fontSize;
        item.alignment = txt->alignment;
      }
      const Vector2 centre = rect.Center();
      item.object = object;
      item.order = canvas->sortingOrder;
      item.position = {centre.x, centre.y, 0};
      item.rotationZ = object->transform().localRotation().EulerZ();
      item.size = rect.Size();
      item.screenSpace = true;
    }
  }

  // Parents before children, siblings in order; each rect laid out inside its parent's as the walk goes.
  void Visit(const GameObject* object, bool isRoot, const Rect& parentRect) {
    // Returning here drops the whole subtree, so activeSelf() is enough: the ancestors within the
    // walk have already passed this test.
    if (object->isDestroyed() || !object->activeSelf()) return;
    const RectTransform* rt = nullptr;
    bool hasCanvas = false;
    for (const auto& c : object->components()) {
      if (c->isDestroyed()) continue;
      const DrawRole role = c->drawRole();
      if (role == DrawRole::Canvas) {
        // A nested canvas draws its own subtree at its own order.
        if (!isRoot && c->enabled()) return;
        hasCanvas = true;
      }
      if (role == DrawRole::RectTransform && !rt) rt = As<RectTransform>(c.get());
    }
    // A root canvas covers the whole canvas area whatever its rect says; a nested one keeps its place
    // (the walk starts it at its own rect).
    const Rect rect = hasCanvas ? parentRect : rt ? RectTransform::Layout(*rt, parentRect) : parentRect;
    Items(object, rect);
    for (const auto& child : object->children()) Visit(child.get(), false, rect);
  }
};

}  // namespace

void BuildDrawList(const Scene& scene, std::vector<DrawItem>& out) {
  out.clear();
  // World items with their sort keys: sortingOrder above, creation order below, so a plain sort is stable.
  // The scratch lists keep their storage from frame to frame.
  static thread_local std::vector<uint64_t> keys;
  static thread_local std::vector<DrawItem> world;
  static thread_local std::vector<const Canvas*> canvases;
  keys.clear();
  world.clear();
  canvases.clear();
  const auto& components = scene.components();
  for (const Component* c : components) {
    if (!c || c->drawRole() == DrawRole::None || !c->enabled() || c->isDestroyed()) continue;
    const GameObject* o = c->gameObject();
    if (o->isDestroyed() || !o->activeInHierarchy()) continue;
    if (c->drawRole() == DrawRole::Canvas) {
      canvases.push_back(As<Canvas>(c));
      continue;
    }
    DrawItem item;
    if (!AddWorldItem(c, item)) continue;
    // Flipping the sign bit makes unsigned order match signed order: -1 becomes 0x7FFFFFFF, 0
    // becomes 0x80000000 and 1 becomes 0x80000001. The low half of the key holds the item's index
    // in world, which settles ties by creation order.
    const uint64_t order = static_cast<uint64_t>(static_cast<uint32_t>(item.order) ^ 0x80000000u);
    keys.push_back(order << 32 | world.size());
    world.push_back(std::move(item));
  }
  std::sort(keys.begin(), keys.end());
  out.reserve(world.size() + 64);
  // The cast keeps the low 32 bits, the index stored above. Each index occurs once, so each item
  // can be moved out.
  for (uint64_t k : keys) out.push_back(std::move(world[static_cast<uint32_t>(k)]));

  // Canvases of equal order keep the order in which the scene lists them.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  ScreenWalk walk{out};
  for (const Canvas* c : canvases) {
    // Items reads the canvas for its order, so it is set before each walk.
    walk.canvas = c;
    walk.Visit(c->gameObject(), true, RectTransform::CanvasRectOf(c->gameObject()));
  }
}

std::vector<DrawItem> BuildDrawList(const Scene& scene) {
  std::vector<DrawItem> out;
  BuildDrawList(scene, out);
  return out;
}

}  // namespace engine
