/*
 * Tries out the game's data files before anything is built, and builds the small scene shown when
 * one cannot be read. CheckGameData only validates, since what it loads is dropped on return. The
 * error text it fills in is what BuildDataErrorScene expects as its message.
 */
#include "scene/StartupCheck.h"

#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "presentation/Catalogues.h"
#include "presentation/MotionSettings.h"
#include "progression/DifficultyTable.h"
#include "scene/GameData.h"

namespace velmora {

bool CheckGameData(std::string& error) {
  BoardData board;
  std::vector<PaletteEntry> palette;
  MotionSettings motion;
  Catalogues catalogues;
  DifficultyTable difficulty;
  // && stops at the first loader that fails, so error keeps that loader's message and the later
  // files are not read.
  return LoadBoardData(DataFile("board.json"), board, error) &&
         LoadPalette(DataFile("palette.json"), palette, error) &&
         LoadMotionSettings(DataFile("motion.json"), motion, error) &&
         LoadCatalogues(DataFile("catalogues.json"), catalogues, error) &&
         LoadDifficultyTable(DataFile("difficulty.json"), difficulty, error);
}

namespace {

engine::Text* Label(engine::GameObject* parent, const std::string& name, float top, float bottom,
                    const std::string& text, int fontSize, engine::Color color) {
  engine::GameObject* object = parent->CreateChild(name);
  auto* rect = object->AddComponent<engine::RectTransform>();
  // Anchors are fractions of the parent, and a zero sizeDelta makes the label fill exactly the
  // band between them: 88% of the width, from bottom to top.
  rect->anchorMin = {0.06f, bottom};
  rect->anchorMax = {0.94f, top};
  rect->sizeDelta = {0, 0};
  auto* label = object->AddComponent<engine::Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->color = color;
  return label;
}

}  // namespace

void BuildDataErrorScene(engine::Scene& scene, const std::string& message) {
  engine::GameObject* cameraObject = scene.CreateObject("Main Camera");
  cameraObject->AddComponent<engine::Camera>()->backgroundColor = {0.12f, 0.1f, 0.14f, 1};
  engine::GameObject* canvas = scene.CreateObject("DataErrorCanvas");
  canvas->AddComponent<engine::RectTransform>()->Stretch();
  canvas->AddComponent<engine::Canvas>();
  // Top comes before bottom: the title takes heights 0.68 to 0.8 and the message 0.44 to 0.64, so
  // they cannot overlap.
  Label(canvas, "DataErrorTitle", 0.8f, 0.68f, "The game cannot start", 72, {1, 0.82f, 0.35f, 1});
  Label(canvas, "DataErrorText", 0.64f, 0.44f, message, 44, {1, 1, 1, 1});
}

}  // namespace velmora
