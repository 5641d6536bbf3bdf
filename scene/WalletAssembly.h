#pragma once
// The wallet, the skin catalogues and the art that follows the selected race, added to the game scene.
#include <memory>

#include "engine/Scene.h"
#include "presentation/Catalogues.h"
#include "scene/GameData.h"

namespace velmora {

// Adds the wallet with its store, the catalogue managers and the background. Call it before the level
// flow is added, so the wallet has loaded before the first board is drawn. Catalogues that cannot be
// read are logged and leave the art of the templates in place.
std::shared_ptr<const Catalogues> AddWalletAndSkins(engine::Scene& scene, const BoardData& board);

// The bottle template with cell and door art that follow the race and one gate decoration per race.
engine::Template DressBottle(engine::Template bottle, std::shared_ptr<const Catalogues> catalogues);

}  // namespace velmora
