#include "scene/TutorialAssembly.h"

#include <string>
#include <vector>

#include "core/ElementSwitcher.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "scene/UiKit.h"
#include "services/PlayerAdder.h"
#include "ui/EducationContol.h"
#include "ui/HiddenLevelWord.h"
#include "ui/TutorialManager.h"
#include "ui/TutorialPointer.h"

namespace velmora {

namespace {

using engine::GameObject;
using namespace ui;

const engine::Color kHintBack{0.10f, 0.10f, 0.16f, 0.88f};
const engine::Color kPointer{1.0f, 0.86f, 0.25f, 1};
constexpr int kPointerOrder = 150;  // over the prisoners and the doors

const char* const kHints[] = {
    "Tap a cell to open its door",
    "Now tap the empty cell: the prisoners on top move across",
    "A cell full of one colour is locked up \u2014 fill them all",
    "Coins buy new races and spare prisons: here is the shop",
};

// A hint: a dark card with its words, which never takes a tap.
GameObject* Hint(GameObject* parent, const std::string& name, engine::Vector2 anchor,
                 const std::string& words) {
  GameObject* hint = Node(parent, name, anchor, {0, 0}, {960, 230});
  Picture(hint, "ui_panel", kHintBack, false);
  Words(hint, words, 44);
  hint->SetActive(false);
  return hint;
}

// A step of the list: its object, and a pointer bobbing over the cell to tap.
Tutorial* Step(engine::Scene& scene, GameObject* parent, int index, TutorialPointer::Target target,
               float delay) {
  const std::string name = "Tutorial.Step" + std::to_string(index);
  GameObject* object = Stretched(parent, name);
  object->SetActive(false);
  auto* step = object->AddComponent<Tutorial>();
  GameObject* pointer = scene.CreateObject(name + ".Pointer");
  auto* sprite = pointer->AddComponent<engine::SpriteRenderer>();
  sprite->sprite = "icon_pointer";
  sprite->color = kPointer;
  sprite->size = {3.2f, 3.2f};
  sprite->sortingOrder = kPointerOrder;
  pointer->AddComponent<TutorialPointer>()->target = target;
  pointer->SetActive(false);
  step->_vfxAnimator = pointer;
  step->_vfxAnimatorDelay = delay;
  return step;
}

}  // namespace

void AssembleTutorial(engine::Scene& scene, GameObject* canvas, ElementSwitcher* switcher) {
  GameObject* menuPanel = scene.FindIncludingInactive("MenuPanel");
  GameObject* mainMenu = scene.FindIncludingInactive("MainMenu");
  GameObject* shopPanel = scene.FindIncludingInactive("ShopPanel");
  if (!canvas || !switcher || !menuPanel || !mainMenu || !shopPanel) {
    engine::Debug::LogError(
        "Game scene: the tutorial needs the canvas, the move engine, the menu and the shop");
    return;
  }
  // Over the board and the heads-up display, under the menus (10), the free-race offer (15) and the popups.
  GameObject* layer = Canvas(canvas, "TutorialCanvas", 5);

  // The step list: the first cell to tap, the empty cell, then a cell whose prisoners join their colour.
  // Three steps, as the text tutorial has three hints: both leave "TutorialStep" at 3, so the shop
  // tutorial still plays on level 7 after a relaunch. The shop tutorial follows the last step.
  GameObject* root = Stretched(layer, "Tutorial");
  auto* manager = root->AddComponent<TutorialManager>();
  manager->_tutorialsList.emplace_back(
      Step(scene, root, 0, TutorialPointer::Target::FirstWithPrisoners, 1.0f));
  manager->_tutorialsList.emplace_back(Step(scene, root, 1, TutorialPointer::Target::FirstEmpty, 0.5f));
  manager->_tutorialsList.emplace_back(Step(scene, root, 2, TutorialPointer::Target::MatchingSource, 0.5f));
  GameObject* shopObject =
      Hint(root, "ShopTutorial", {0.5f, 0.5f}, "New races and spare prisons wait in the shop");
  auto* shop = shopObject->AddComponent<ShopTutorial>();
  shop->_menuPanel = menuPanel;
  shop->_mainMenu = mainMenu;
  shop->_shopPanel = shopPanel;
  shop->_manager = manager;
  manager->_shopTutorial = shop;
  // Selecting a cell ends the first step, the landing of its prisoners the second, the next selection
  // the third.
  engine::Ref<TutorialManager> managerRef(manager);
  auto endStepOn = [managerRef](int step) {
    return engine::Action<>::From([managerRef, step] {
      TutorialManager* m = managerRef.Get();
      if (m && m->TutorialStep() == step) m->NextTutorialStep();
    });
  };
  switcher->SubscribeOnSelect(endStepOn(0));
  switcher->SubscribeOnElementsMoved(endStepOn(1));
  switcher->SubscribeOnSelect(endStepOn(2));

  // The text tutorial. The three step hints go with it when a tap hides it (its handlers keep switching
  // them unseen); the closing hint and its backdrop sit beside it, so they show after it hid itself.
  GameObject* panel = Stretched(layer, "Education.Panel");
  Picture(panel, "ui_white", kDim);
  panel->SetActive(false);
  GameObject* education = Stretched(layer, "Education");
  auto* text = education->AddComponent<EducationContol>();
  // All four above the board's cells, under the heads-up band.
  for (int i = 0; i < 4; ++i) {
    text->TextObjects.emplace_back(
        Hint(i == 3 ? layer : education, "Education.Text" + std::to_string(i), {0.5f, 0.74f}, kHints[i]));
  }
  // The first level with covered prisoners: one word on the "?".
  GameObject* word = Hint(layer, "HiddenLevelWord", {0.5f, 0.74f}, HiddenLevelWord::WORDS);
  layer->AddComponent<HiddenLevelWord>()->_card = word;
  // The first launch reads splash, login form (or "Later"), then the hints: the form starts them.
  if (auto* form = scene.FindObjectOfType<PlayerAdder>(true)) {
    education->SetActive(engine::PlayerPrefs::HasKey(PlayerAdder::LOGIN_PREFS));
    form->_education = education;
    if (GameObject* later = scene.FindIncludingInactive("LoginLater")) {
      later->GetComponent<engine::Button>()->onClick.AddSceneListener(
          [ref = engine::Ref<GameObject>(education)] {
            if (GameObject* e = ref.Get()) e->SetActive(true);
          });
    }
  }
  text->MenuObjects = {menuPanel, shopPanel};
  text->MainMenu = mainMenu;
  text->Panel = panel;
  // The free race taken on level 2 ends the text tutorial: its closing hint leads into the shop.
  if (GameObject* take = scene.FindIncludingInactive("FreeRace.Take")) {
    engine::Ref<EducationContol> textRef(text);
    take->GetComponent<engine::Button>()->onClick.AddSceneListener([textRef] {
      EducationContol* t = textRef.Get();
      if (t && !engine::PlayerPrefs::HasKey(TutorialManager::COMPLETE_KEY)) t->CompleteTutorial();
    });
  }
}

}  // namespace velmora
