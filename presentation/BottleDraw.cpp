#include "presentation/BottleDraw.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SpriteRenderer.h"
#include "presentation/GameAssetsManager.h"
#include "progression/GameDataManager.h"

namespace velmora {

void BottleDraw::Start() {
  if (GameDataManager* wallet = GameDataManager::Instance()) {
    _wallet = wallet;
    wallet->ChangeRaceEventSubscribe(engine::Action<>::Bind<&BottleDraw::SetSprite>(this));
  } else {
    engine::Debug::LogError("BottleDraw: no GameDataManager in the scene; '" + name() +
                            "' will not follow the race");
  }
  _spriteRenderer = GetComponent<engine::SpriteRenderer>();
  SetSprite();
}

void BottleDraw::OnDestroy() {
  if (GameDataManager* wallet = _wallet.Get()) {
    wallet->ChangeRaceEventUnSubscribe(engine::Action<>::Bind<&BottleDraw::SetSprite>(this));
  }
}

void BottleDraw::SetSprite() {
  engine::SpriteRenderer* renderer = _spriteRenderer.Get();
  if (!renderer) {
    engine::Debug::LogError("BottleDraw: '" + name() + "' has no SpriteRenderer");
    return;
  }
  GameAssetsManager* assets = GameAssetsManager::Instance();
  if (!assets) {
    engine::Debug::LogError("BottleDraw: no GameAssetsManager in the scene");
    return;
  }
  if (const PrisonModel* model = assets->GetPrisonModel()) renderer->sprite = model->cameraModel;
}

}  // namespace velmora
