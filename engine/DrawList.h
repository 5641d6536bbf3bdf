#pragma once
// What a backend draws for one frame, in order. World items first (sprites, masks, world text of active
// objects with enabled components), sorted stably by sortingOrder then creation order; then screen items
// (Image, Text under active canvases) by canvas sortingOrder then tree order.
//
// Items name their object by pointer and their sprite by interned name: building a list makes no strings
// but the texts of labels. A list is valid until the scene changes.
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/SpriteName.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"

namespace engine {

class GameObject;
class Scene;

enum class DrawKind { Sprite, Mask, WorldText, Image, Text };

struct DrawItem {
  DrawKind kind = DrawKind::Sprite;
  const GameObject* object = nullptr;  // ObjectPath(object) names it
  SpriteName sprite;
  Color color{1, 1, 1, 1};
  int order = 0;        // sortingOrder (world) or the canvas's sortingOrder (screen)
  Vector3 position{};   // world position, or the rect centre in canvas units
  float rotationZ = 0;  // degrees
  Vector2 size{1, 1};   // world size (sprite size x lossy scale; line height for text), or rect size
  float fillAmount = 1;
  ImageFillMethod fillMethod = ImageFillMethod::None;
  std::string text;
  int fontSize = 0;
  TextAlign alignment = TextAlign::Center;
  SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;
  bool flipX = false;
  bool screenSpace = false;
  // Masks: the sorting range they affect when custom.
  bool maskCustomRange = false;
  int maskFrontOrder = 0;
  int maskBackOrder = 0;
};

std::vector<DrawItem> BuildDrawList(const Scene& scene);
// The same into `out`, reusing its storage.
void BuildDrawList(const Scene& scene, std::vector<DrawItem>& out);

// "Root/Child/Leaf" for an object.
std::string ObjectPath(const GameObject* object);

}  // namespace engine
