#include "scene/BoardTemplates.h"

#include "core/Bottle.h"
#include "core/Element.h"
#include "engine/AudioSource.h"
#include "engine/BoxCollider2D.h"
#include "engine/ClipAnimation.h"
#include "engine/GameObject.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "presentation/BottleMovement.h"
#include "presentation/CellHighlight.h"
#include "presentation/ColorSymbol.h"
#include "presentation/ElementDraw.h"
#include "presentation/ElementsMovement.h"
#include "scene/MoveAssembly.h"

namespace velmora {

namespace {

engine::SpriteRenderer* AddSprite(engine::GameObject* object, const engine::StringField& sprite,
                                  engine::Vector2 size) {
  auto* renderer = object->AddComponent<engine::SpriteRenderer>();
  renderer->sprite = sprite;
  renderer->size = size;
  return renderer;
}

engine::SpriteRenderer* AddSprite(engine::GameObject* object, engine::Vector2 size) {
  auto* renderer = object->AddComponent<engine::SpriteRenderer>();
  renderer->size = size;
  return renderer;
}

const engine::Color kCoverTint{0.22f, 0.22f, 0.26f, 1};

// What a template sets that does not change from one build to the next is worked out once, when the
// template is made, and the template holds it behind one pointer, so a copy of the template (one per slot
// and per cell) is a pointer's copy and nothing is looked up or computed per object.
struct PrisonerParts {
  engine::Scene* scene = nullptr;
  engine::Vector2 size;
  // Made with StringField::Shared: each renderer's copy shares the name.
  engine::StringField body, clothes, coverBody, coverClothes;
  engine::Vector3 markPosition;
  engine::Vector2 markSize;
  engine::Vector3 symbolPosition;
  engine::Vector2 symbolSize;
  std::shared_ptr<const MotionSettings> settings;
};

struct SlotParts {
  engine::Scene* scene = nullptr;
  engine::PooledTemplate prisoner;
  std::shared_ptr<const MotionSettings> settings;
};

struct BottleParts {
  engine::Scene* scene = nullptr;
  engine::PooledTemplate slot;
  std::shared_ptr<const BoardData> data;
  std::shared_ptr<const MotionSettings> settings;
  engine::Vector3 glowPosition;
  engine::Vector2 glowSize;
  engine::Vector2 doorSize;
  engine::Vector3 vfxAnchorPosition;
  engine::Quaternion vfxRotation;
  engine::Quaternion rightOpen, leftOpen;
  engine::StringField cellSprite, doorSprite;
};

}  // namespace

engine::Template BoardTemplates::Prisoner(engine::Scene& scene) const {
  auto parts = std::make_shared<PrisonerParts>();
  parts->scene = &scene;
  parts->size = board->prisonerSize;
  parts->body = engine::StringField::Shared(board->bodySprite);
  parts->clothes = engine::StringField::Shared(board->clothesSprite);
  parts->coverBody = engine::StringField::Shared(board->coverBodySprite);
  parts->coverClothes = engine::StringField::Shared(board->coverClothesSprite);
  const engine::Vector2 size = parts->size;
  parts->markPosition = {0, size.y * 0.2f, 0};
  parts->markSize = {size.x * 0.55f, size.x * 0.55f};
  parts->symbolPosition = {0, -size.y * 0.2f, 0};
  parts->symbolSize = {size.x * 0.5f, size.x * 0.5f};
  parts->settings = motion;
  return [p = std::shared_ptr<const PrisonerParts>(std::move(parts))](engine::GameObject* parent) {
    const PrisonerParts& d = *p;
    engine::GameObject* root = d.scene->CreateObject("Prisoner", parent);
    const engine::Vector2 size = d.size;
    ElementDraw* draw = root->AddComponent<ElementDraw>();
    // The figure's shapes all stand on the prisoner's own point, so they are renderers of the prisoner
    // itself rather than one child object each (a board has a hundred prisoners or more, each made anew
    // with every layout). They are made in drawing-tie order: body, clothes, overlay, then the cover.
    draw->_NoColorSprite = AddSprite(root, d.body, size);
    draw->_ColorSprite = AddSprite(root, d.clothes, size);
    // Skins may lay a texture over the clothes; the plain skin has none.
    draw->_specialTexture = AddSprite(root, size);
    // The cover is a group of its own: it is shown and hidden as one.
    engine::GameObject* cover = root->CreateChild("Cover");
    draw->_hideSprite = cover;
    draw->_hideNoColorSprite = AddSprite(cover, d.coverBody, size);
    draw->_hideColorSprite = AddSprite(cover, d.coverClothes, size);
    // The cover wears the race's own shapes; a dark tint turns them into a silhouette that hides the colour.
    draw->_hideNoColorSprite->color = kCoverTint;
    draw->_hideColorSprite->color = kCoverTint;
    // What reads without colour: the question mark on a hidden prisoner's hood, and the colour's symbol
    // on the uniform when the colour-blind help is on.
    engine::GameObject* mark = cover->CreateChild("Mark");
    mark->transform().SetLocalPosition(d.markPosition);
    auto* symbols = root->AddComponent<ColorSymbol>();
    symbols->_draw = draw;
    draw->symbols = symbols;
    symbols->_mark = AddSprite(mark, d.markSize);
    symbols->_mark->sprite = "symbol_hidden";
    symbols->_symbolPosition = d.symbolPosition;
    symbols->_symbolSize = d.symbolSize;
    cover->SetActive(false);
    auto* mask = root->AddComponent<engine::SpriteMask>();
    mask->sprite = d.body;
    mask->size = size;
    draw->_spriteMask = mask;
    draw->animation = root->AddComponent<engine::ClipAnimation>();
    auto* audio = root->AddComponent<engine::AudioSource>();
    audio->clip = "land";
    audio->outputParameter = "Sounds";
    draw->audioSource = audio;
    if (d.settings) d.settings->Apply(*draw);
    return root;
  };
}

engine::Template BoardTemplates::Slot(engine::Scene& scene) const {
  auto parts = std::make_shared<SlotParts>();
  parts->scene = &scene;
  parts->prisoner = Prisoner(scene);  // converted once, so every slot's copy shares one pool of prisoners
  parts->settings = motion;
  return [p = std::shared_ptr<const SlotParts>(std::move(parts))](engine::GameObject* parent) {
    engine::GameObject* root = p->scene->CreateObject("Element", parent);
    ElementsMovement* movement = root->AddComponent<ElementsMovement>();
    if (p->settings) p->settings->Apply(*movement);
    root->AddComponent<Element>()->_prefabToSpawn = p->prisoner;
    return root;
  };
}

engine::Template BoardTemplates::Bottle(engine::Scene& scene) const {
  auto parts = std::make_shared<BottleParts>();
  const BoardData& data = *board;
  parts->scene = &scene;
  parts->slot = Slot(scene);
  parts->data = board;
  parts->settings = motion;
  // The light of a selected cell, half a unit beyond its outline on every side.
  parts->glowPosition = {data.cellCentre.x, data.cellCentre.y, 0};
  parts->glowSize = {data.cellSize.x + 1, data.cellSize.y + 1};
  parts->doorSize = {data.cellSize.x, 0.7f};
  parts->vfxAnchorPosition = {4.33f + data.cellCentre.x, -5.18f + data.cellCentre.y, 0};
  parts->vfxRotation = engine::Quaternion::AngleZ(-90);
  parts->rightOpen = engine::Quaternion::AngleZ(data.doorOpenRightDegrees);
  parts->leftOpen = engine::Quaternion::AngleZ(data.doorOpenLeftDegrees);
  parts->cellSprite = engine::StringField::Shared(data.cellSprite);
  parts->doorSprite = engine::StringField::Shared(data.doorSprite);
  return [p = std::shared_ptr<const BottleParts>(std::move(parts))](engine::GameObject* parent) {
    const BottleParts& d = *p;
    const BoardData& data = *d.data;
    engine::GameObject* root = d.scene->CreateObject("Bottle", parent);
    AddSprite(root, d.cellSprite, data.cellSize);
    auto* highlight = root->AddComponent<CellHighlight>();
    highlight->_glowPosition = d.glowPosition;
    highlight->_glowSize = d.glowSize;
    auto* collider = root->AddComponent<engine::BoxCollider2D>();
    collider->size = data.colliderSize;
    collider->offset = data.colliderOffset;
    auto* audio = root->AddComponent<engine::AudioSource>();
    audio->clip = "select";
    audio->outputParameter = "Sounds";

    engine::GameObject* start = root->CreateChild("StartSpawnPosition");
    start->transform().SetLocalPosition(data.startSpawnPosition);
    engine::GameObject* door = root->CreateChild("Door");
    door->transform().SetLocalPosition(data.doorPosition);
    AddSprite(door, d.doorSprite, d.doorSize);
    root->CreateChild("OutPoint")->transform().SetLocalPosition(data.outPoint);
    // The closing effect starts hidden: an active one would count its bottle at once.
    // The left-hand placement of the effect is a fixed offset from its parent, so the parent sits that
    // far from the cell's middle and both sides show the effect centred on the cell. Turned against
    // the right-hand cell's quarter turn, the effect stands upright; left-hand cells are set upright
    // when it shows. The pair stands on the middle of the drawn cell, which is off the cell's origin.
    engine::GameObject* vfxAnchor = root->CreateChild("VFXAnchor");
    vfxAnchor->transform().SetLocalPosition(d.vfxAnchorPosition);
    engine::GameObject* vfx = vfxAnchor->CreateChild("VFX");
    vfx->transform().SetLocalPosition({-4.33f, 5.18f, 0});
    vfx->transform().SetLocalRotation(d.vfxRotation);
    vfx->SetActive(false);
    AddFillEffect(*d.scene, vfx);

    BottleMovement* movement = root->AddComponent<BottleMovement>();
    movement->_door = door;
    movement->_refusalAudio = audio;
    movement->_refusalClip = "refuse";
    movement->RightOpenQuaternion = d.rightOpen;
    movement->LeftOpenQuaternion = d.leftOpen;
    if (d.settings) d.settings->Apply(*movement);

    velmora::Bottle* bottle = root->AddComponent<velmora::Bottle>();
    bottle->bottleMovement = movement;
    bottle->_spawnElement = d.slot;
    bottle->_startSpawnPosition = start;
    bottle->audioSource = audio;
    bottle->VFX = vfx;
    bottle->_gap = data.gap;
    return root;
  };
}

}  // namespace velmora
