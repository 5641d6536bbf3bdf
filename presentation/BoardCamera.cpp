#include "presentation/BoardCamera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Bottle.h"
#include "core/BottleFactory.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/EventSystem.h"
#include "engine/FoundVector.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"

namespace velmora {

using engine::Vector2;
using engine::Vector3;

void BoardCamera::LateUpdate() {
  // A resized window or a turned phone changes the free part of the screen: fit again.
  const bool resized =
      engine::Screen::width() != _fittedScreen[0] || engine::Screen::height() != _fittedScreen[1];
  if (resized || BoardChanged()) Refit();
}

bool BoardCamera::BoardChanged() const {
  BottleFactory* factory = _factory.Get();
  if (!factory) return false;
  const auto& now = factory->SpawnedBottles();
  if (now.size() != _fitted.size()) return true;
  for (size_t i = 0; i < now.size(); ++i) {
    if (!(now[i] == _fitted[i])) return true;
  }
  return false;
}

void BoardCamera::Refit() {
  BottleFactory* factory = _factory.Get();
  engine::Camera* camera = _camera.Get();
  if (!factory || !camera) return;
  _fitted = factory->SpawnedBottles();
  _fittedScreen[0] = engine::Screen::width();
  _fittedScreen[1] = engine::Screen::height();
  const std::vector<Bottle*> bottles = factory->Bottles();
  if (bottles.empty()) return;

  // The board's outline: every cell's drawn rectangle, wherever it stands and faces.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (Bottle* bottle : bottles) {
    const engine::Transform& t = bottle->transform();
    for (float sx : {-0.5f, 0.5f}) {
      for (float sy : {-0.5f, 0.5f}) {
        const Vector3 w =
            t.TransformPoint({cellCentre.x + sx * cellSize.x, cellCentre.y + sy * cellSize.y, 0});
        minX = std::min(minX, w.x);
        maxX = std::max(maxX, w.x);
        minY = std::min(minY, w.y);
        maxY = std::max(maxY, w.y);
      }
    }
  }
  // Room for the cell the extra-cell button may add, so the board does not jump when it comes.
  const float pitch = std::fabs(factory->GapBottle().y);
  const int laid = static_cast<int>(factory->SpawnedHub().size());
  const int rowsNow = (static_cast<int>(bottles.size()) + 1) / 2;
  const int rowsKept = std::max(rowsNow, (laid + 2) / 2);
  const float extra = static_cast<float>(rowsKept - rowsNow) * pitch;
  if (factory->GapBottle().y < 0) {
    minY -= extra;
  } else {
    maxY += extra;
  }
  _bounds = {minX, minY, maxX - minX, maxY - minY};

  // The free part of the screen, in pixels: inside the canvas, below the heads-up band, above the bar.
  const Vector2 ref = engine::Canvas::Size();
  const Vector2 low = engine::EventSystem::CanvasToScreen({edgeMargin, hudBottom + edgeMargin});
  const Vector2 high = engine::EventSystem::CanvasToScreen({ref.x - edgeMargin, ref.y - hudTop - edgeMargin});
  const float w = static_cast<float>(engine::Screen::width()),
              h = static_cast<float>(engine::Screen::height());
  if (high.x <= low.x || high.y <= low.y || _bounds.width <= 0 || _bounds.height <= 0) return;
  const float pixelsPerUnit = std::min((high.x - low.x) / _bounds.width, (high.y - low.y) / _bounds.height);
  camera->orthographicSize = h / (2 * pixelsPerUnit);
  const Vector2 centre = _bounds.Center();
  const Vector3 eye = camera->transform().position();
  const float camX = centre.x - ((low.x + high.x) * 0.5f - w * 0.5f) / pixelsPerUnit;
  const float camY = centre.y - ((low.y + high.y) * 0.5f - h * 0.5f) / pixelsPerUnit;
  camera->transform().SetPosition({camX, camY, eye.z});
  const float halfW = w / (2 * pixelsPerUnit);
  if (engine::SpriteRenderer* back = _background.Get()) {
    const Vector3 at = back->transform().position();
    back->transform().SetPosition({camX, camY, at.z});
    // It covers the view keeping the picture's own 9:16 shape: a wider or taller screen crops it rather
    // than stretching it.
    const Vector2 art = engine::Canvas::referenceResolution;
    float bw = 2 * halfW, bh = 2 * camera->orthographicSize;
    if (bw * art.y > bh * art.x) {
      bh = bw * art.y / art.x;
    } else {
      bw = bh * art.x / art.y;
    }
    back->size = {bw, bh};
  }

  // Colliders: from the middle of the board out to the screen's edge, a whole row's height each.
  const float middle = centre.x;
  for (Bottle* bottle : bottles) {
    auto* collider = bottle->GetComponent<engine::BoxCollider2D>();
    if (!collider) continue;
    const engine::Transform& t = bottle->transform();
    const float scale = std::max(1e-3f, std::fabs(t.lossyScale().y));
    const float x = t.position().x;
    const float side = x >= middle ? 1.0f : -1.0f;
    const float inward = std::fabs(x - middle) - colliderGap * 0.5f;
    const float cellOuter = cellSize.y * 0.5f - cellCentre.y;
    const float outward = std::max(cellOuter * scale, std::fabs(camX + side * halfW - x));
    const float across = pitch > 0 ? pitch - colliderGap : cellSize.x * scale;
    // The cell's own axis is its local y, pointing to the middle; local x runs across the row.
    collider->size = {across / scale, (inward + outward) / scale};
    collider->offset = {0, (inward - outward) * 0.5f / scale};
  }
}

}  // namespace velmora
