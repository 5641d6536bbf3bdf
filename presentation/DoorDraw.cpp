#include "presentation/DoorDraw.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SpriteRenderer.h"
#include "presentation/GameAssetsManager.h"
#include "progression/GameDataManager.h"

namespace velmora {

void DoorDraw::Start() {
  if (GameDataManager* wallet = GameDataManager::Instance()) {
    _wallet = wallet;
    wallet->ChangeRaceEventSubscribe(engine::Action<>::Bind<&DoorDraw::SetSprite>(this));
  } else {
    engine::Debug::LogError("DoorDraw: no GameDataManager in the scene; '" + name() +
                            "' will not follow the race");
  }
  _spriteRenderer = GetComponent<engine::SpriteRenderer>();
  SetSprite();
}

void DoorDraw::OnDestroy() {
  if (GameDataManager* wallet = _wallet.Get()) {
    wallet->ChangeRaceEventUnSubscribe(engine::Action<>::Bind<&DoorDraw::SetSprite>(this));
  }
}

void DoorDraw::SetSprite() {
  engine::SpriteRenderer* renderer = _spriteRenderer.Get();
  if (!renderer) {
    engine::Debug::LogError("DoorDraw: '" + name() + "' has no SpriteRenderer");
    return;
  }
  GameAssetsManager* assets = GameAssetsManager::Instance();
  if (!assets) {
    engine::Debug::LogError("DoorDraw: no GameAssetsManager in the scene");
    return;
  }
  if (const PrisonModel* model = assets->GetPrisonModel()) renderer->sprite = model->doorModel;
}

}  // namespace velmora
