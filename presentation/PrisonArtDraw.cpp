/*
 * Keeps one sprite in step with the selected race: Start subscribes to the race event and paints
 * once, and each later event runs SetSprite again. Derived classes choose the piece of art through
 * Piece.
 */
#include "presentation/PrisonArtDraw.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SpriteRenderer.h"
#include "presentation/GameAssetsManager.h"
#include "progression/GameDataManager.h"

namespace velmora {

void PrisonArtDraw::Start() {
  if (GameDataManager* wallet = GameDataManager::Instance()) {
    _wallet = wallet;
    wallet->ChangeRaceEventSubscribe(engine::Action<>::Bind<&PrisonArtDraw::SetSprite>(this));
  } else {
    engine::Debug::LogError(std::string(Kind()) + ": no GameDataManager in the scene; '" + name() +
                            "' will not follow the race");
  }
  // Must be found before SetSprite, which paints through this handle.
  _spriteRenderer = GetComponent<engine::SpriteRenderer>();
  SetSprite();
}

void PrisonArtDraw::OnDestroy() {
  // Uses the manager that Start subscribed to, not whichever one is current now.
  if (GameDataManager* wallet = _wallet.Get()) {
    wallet->ChangeRaceEventUnSubscribe(engine::Action<>::Bind<&PrisonArtDraw::SetSprite>(this));
  }
}

void PrisonArtDraw::SetSprite() {
  engine::SpriteRenderer* renderer = _spriteRenderer.Get();
  if (!renderer) {
    engine::Debug::LogError(std::string(Kind()) + ": '" + name() + "' has no SpriteRenderer");
    return;
  }
  GameAssetsManager* assets = GameAssetsManager::Instance();
  if (!assets) {
    engine::Debug::LogError(std::string(Kind()) + ": no GameAssetsManager in the scene");
    return;
  }
  // With no model the renderer keeps the sprite it has.
  if (const PrisonModel* model = assets->GetPrisonModel()) renderer->sprite = Piece(*model);
}

}  // namespace velmora
