/*
 * Builds the interface's objects from a few shared pieces. Node places an object of fixed size at
 * one anchor point and Stretched fills the parent; Picture and Words then add a component to an
 * object that already exists. TextButton, Badge and Switch combine these, with captions and icons
 * as child objects.
 */
#include "scene/UiKit.h"

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Toggle.h"

namespace velmora::ui {

using engine::GameObject;

GameObject* Node(GameObject* parent, const std::string& name, engine::Vector2 anchor,
                 engine::Vector2 position, engine::Vector2 size) {
  GameObject* object = parent->CreateChild(name);
  auto* rect = object->AddComponent<engine::RectTransform>();
  rect->anchorMin = anchor;
  // Equal anchors pin the object to one point, so sizeDelta is its full size and does not grow
  // with the parent.
  rect->anchorMax = anchor;
  rect->anchoredPosition = position;
  rect->sizeDelta = size;
  return object;
}

GameObject* Stretched(GameObject* parent, const std::string& name) {
  GameObject* object = parent->CreateChild(name);
  object->AddComponent<engine::RectTransform>()->Stretch();
  return object;
}

GameObject* Canvas(GameObject* parent, const std::string& name, int sortingOrder) {
  GameObject* object = Stretched(parent, name);
  object->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
  return object;
}

engine::Image* Picture(GameObject* object, const std::string& sprite, engine::Color color, bool raycast) {
  auto* image = object->AddComponent<engine::Image>();
  image->sprite = sprite;
  image->color = color;
  image->raycastTarget = raycast;
  return image;
}

engine::Text* Words(GameObject* object, const std::string& text, int fontSize, engine::Color color,
                    engine::TextAlign alignment) {
  auto* label = object->AddComponent<engine::Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->color = color;
  label->alignment = alignment;
  return label;
}

engine::Button* TextButton(GameObject* parent, const std::string& name, engine::Vector2 position,
                           const std::string& caption, engine::Color tint, engine::Vector2 size,
                           int fontSize) {
  GameObject* object = Node(parent, name, kCentre, position, size);
  Picture(object, "ui_button", tint);
  auto* button = object->AddComponent<engine::Button>();
  // The caption sits on a child of its own that covers the whole button, apart from the button's
  // image.
  Words(Stretched(object, name + ".Label"), caption, fontSize);
  return button;
}

void Badge(GameObject* button, const std::string& icon, float size) {
  // Anchored to the middle of the button's left edge. With a centred pivot, a size of 100 puts the
  // centre at 64 and leaves a 14 unit margin.
  GameObject* badge = Node(button, button->name() + ".Icon", {0, 0.5f}, {size * 0.5f + 14, 0}, {size, size});
  // Not a raycast target, so a tap on the icon reaches the button below.
  Picture(badge, icon, kWhite, false);
}

engine::Toggle* Switch(GameObject* parent, const std::string& name, engine::Vector2 position,
                       const std::string& caption, engine::Vector2 size, bool on) {
  GameObject* object = Node(parent, name, kCentre, position, size);
  engine::Image* face = Picture(object, "ui_button", kCalm);
  auto* toggle = object->AddComponent<engine::Toggle>();
  Words(Stretched(object, name + ".Label"), caption, 52);
  // The listener holds a Ref and checks it on each call, because the image may be gone when the
  // toggle changes.
  auto paint = [face = engine::Ref<engine::Image>(face)](bool isOn) {
    if (engine::Image* image = face.Get())
      image->color = isOn ? kCalm : engine::Color{0.36f, 0.38f, 0.46f, 1};
  };
  toggle->isOn = on;
  // The listener is added after the first value is set, so the starting colour is painted by hand.
  paint(on);
  toggle->onValueChanged.AddSceneListener(paint);
  return toggle;
}

}  // namespace velmora::ui
