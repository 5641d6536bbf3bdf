/*
 * Start hooks SetBackground to the wallet's race event, then calls it once itself so the first
 * picture does not wait for a race change. SetBackground puts the prison model's background sprite
 * on the renderer, and OnDestroy takes the subscription back.
 */
#include "presentation/BackgroundDraw.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SpriteRenderer.h"
#include "presentation/GameAssetsManager.h"
#include "presentation/PrisonModel.h"
#include "progression/GameDataManager.h"

namespace velmora {

void BackgroundDraw::Start() {
  if (GameDataManager* wallet = GameDataManager::Instance()) {
    _wallet = wallet;
    wallet->ChangeRaceEventSubscribe(engine::Action<>::Bind<&BackgroundDraw::SetBackground>(this));
  } else {
    engine::Debug::LogError(
        "BackgroundDraw: no GameDataManager in the scene; the background will not follow the race");
  }
  SetBackground();
}

void BackgroundDraw::OnDestroy() {
  // The stored handle, not Instance(), makes sure the binding leaves the same wallet that received
  // it.
  if (GameDataManager* wallet = _wallet.Get()) {
    wallet->ChangeRaceEventUnSubscribe(engine::Action<>::Bind<&BackgroundDraw::SetBackground>(this));
  }
}

void BackgroundDraw::SetBackground() {
  engine::SpriteRenderer* background = _background.Get();
  if (!background) {
    engine::Debug::LogError("BackgroundDraw: _background is not set on '" + name() + "'");
    return;
  }
  GameAssetsManager* assets = GameAssetsManager::Instance();
  if (!assets) {
    engine::Debug::LogError("BackgroundDraw: no GameAssetsManager in the scene");
    return;
  }
  // Without a model the renderer keeps the sprite it already has.
  if (const PrisonModel* model = assets->GetPrisonModel()) background->sprite = model->background;
}

}  // namespace velmora
