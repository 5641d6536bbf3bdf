/*
 * Turns the catalogue's JSON into the lists of races and element skins. LoadCatalogues fills a
 * local Catalogues, calling ReadRace and ReadSkin once per array entry, and hands it to the caller
 * only when the whole file has been read. The readers pass one error string along: the first
 * failure ends the chain of reads and travels up as false.
 */
#include "presentation/Catalogues.h"

#include <string>

#include "engine/Json.h"
#include "engine/StringField.h"

namespace velmora {

namespace {

// Refuses an empty sprite name at load, while the error can still point to the field.
bool ReadSprite(const engine::Json& obj, const std::string& field, std::string& out, std::string& error,
                const std::string& where) {
  return engine::ReadNonEmpty(obj, field, out, "name a sprite", error, where);
}

// Reads the body and clothes sprites of one gender. The field is added to the path, so a bad entry
// in the first race is reported under "races[0].maleModel".
bool ReadLook(const engine::Json& race, const std::string& field, PrisonerGenderModel& out,
              std::string& error, const std::string& where) {
  engine::Json look;
  if (!engine::ReadObject(race, field, look, error, where)) return false;
  const std::string inner = where + "." + field;
  std::string body, clothes;
  if (!ReadSprite(look, "gameModel", body, error, inner) ||
      !ReadSprite(look, "clothModel", clothes, error, inner)) {
    return false;
  }
  out.gameModel = engine::StringField::Shared(body);
  out.clothModel = engine::StringField::Shared(clothes);
  return true;
}

// Spreads one race object over four lists. All reads come before the first push, so the lists stay
// equally long and one index means the same race in each.
bool ReadRace(const engine::Json& race, Catalogues& out, std::string& error, const std::string& where) {
  if (!engine::ExpectObject(race, error, where)) return false;
  PrisonerModel model;
  Prisoner entry;
  PrisonModel prison;
  std::string gate;
  if (!engine::ReadField(race, "name", entry.name, error, where) ||
      !engine::ReadField(race, "description", entry.description, error, where) ||
      !ReadLook(race, "maleModel", model.maleModel, error, where) ||
      !ReadLook(race, "femaleModel", model.femaleModel, error, where) ||
      !ReadSprite(race, "maleGender", entry.maleGender, error, where) ||
      !ReadSprite(race, "femaleGender", entry.femaleGender, error, where) ||
      !ReadSprite(race, "gate", gate, error, where)) {
    return false;
  }
  engine::Json prisonJson;
  const std::string prisonWhere = where + ".prison";
  if (!engine::ReadObject(race, "prison", prisonJson, error, where) ||
      !engine::ReadField(prisonJson, "name", prison.name, error, prisonWhere) ||
      !ReadSprite(prisonJson, "cameraModel", prison.cameraModel, error, prisonWhere) ||
      !ReadSprite(prisonJson, "doorModel", prison.doorModel, error, prisonWhere) ||
      !ReadSprite(prisonJson, "background", prison.background, error, prisonWhere)) {
    return false;
  }
  // The shop entry and the prisoner model share one name, read once from the race.
  model.Name = entry.name;
  out.prisoners->models.push_back(model);
  out.prisonerShop->prisoners.push_back(entry);
  out.prisons->models.push_back(prison);
  out.gates.push_back(gate);
  return true;
}

bool ReadSkin(const engine::Json& skin, Catalogues& out, std::string& error, const std::string& where) {
  if (!engine::ExpectObject(skin, error, where)) return false;
  std::string color, noColor, bottle, door, background;
  if (!ReadSprite(skin, "color", color, error, where) ||
      !ReadSprite(skin, "noColor", noColor, error, where) ||
      !ReadSprite(skin, "bottle", bottle, error, where) || !ReadSprite(skin, "door", door, error, where) ||
      !ReadSprite(skin, "background", background, error, where)) {
    return false;
  }
  // Only skins already read are compared, so the later of two equal names is reported: if entries
  // 0 and 2 share a color, the error names elementSkins[2].
  for (const std::string& known : out.elementColorSprites) {
    if (known == color) {
      error = where + ": field 'color' repeats the skin '" + color + "' (a skin is known by this name)";
      return false;
    }
  }
  // The five pushes stay together after the last check, which keeps a skin's index the same in
  // every list.
  out.elementColorSprites.push_back(color);
  out.elementNoColorSprites.push_back(noColor);
  out.bottlesSprites.push_back(bottle);
  out.doorSprites.push_back(door);
  out.backgroundSprites.push_back(background);
  return true;
}

}  // namespace

bool LoadCatalogues(const std::string& path, Catalogues& out, std::string& error) {
  engine::Json root;
  if (!engine::LoadDataFile(path, root, error)) return false;
  // A new Catalogues makes its own databases, so filling it does not touch the ones that out
  // points to.
  Catalogues loaded;
  engine::Json races, skins;
  if (!ReadSprite(root, "coinSprite", loaded.coinSprite, error, path) ||
      !engine::ReadArray(root, "races", races, engine::ArrayOf::AtLeastOne, error, path) ||
      !engine::ReadArray(root, "elementSkins", skins, engine::ArrayOf::AtLeastOne, error, path)) {
    return false;
  }
  for (size_t i = 0; i < races.size(); ++i) {
    if (!ReadRace(races[i], loaded, error, path + ": races[" + std::to_string(i) + "]")) return false;
  }
  for (size_t i = 0; i < skins.size(); ++i) {
    if (!ReadSkin(skins[i], loaded, error, path + ": elementSkins[" + std::to_string(i) + "]")) return false;
  }
  // This replaces the shared pointers in out instead of refilling their databases; whoever still
  // holds an old pointer goes on seeing the old data.
  out = std::move(loaded);
  return true;
}

}  // namespace velmora
