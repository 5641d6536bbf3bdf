#pragma once
// The shop screen (race and prison tabs) under the menu, its open button in the main menu, and the
// free-race offer over the board.
#include <memory>

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace velmora {

struct Catalogues;
struct ShopData;

// Call after AssembleHud: the shop hangs under its menu screen. Missing menu objects or shop data are
// logged and leave the scene without the parts that need them.
void AssembleShop(engine::Scene& scene, engine::GameObject* canvas,
                  std::shared_ptr<const Catalogues> catalogues);

// The item panels (extra bottles and element skins for the legacy money and bottle count) as an
// "ItemShopContent" object under parent. They are not in the shop: what they sell shows on no screen
// and the extra-cell button does not use it. Built hidden; showing it wires the items' buttons.
engine::GameObject* BuildItemPanels(engine::GameObject* parent, const ShopData& data);

}  // namespace velmora
