#include "shop/ShopData.h"

#include <cmath>

namespace velmora {

namespace {

bool ReadList(const engine::Json& data, const std::string& field, engine::Json& out, std::string& error,
              const std::string& where) {
  if (!engine::ReadField(data, field, out, error, where)) return false;
  if (!out.is_array()) {
    error = where + ": field '" + field + "' must be an array";
    return false;
  }
  return true;
}

bool ReadPrice(const engine::Json& entry, const std::string& field, float& out, std::string& error,
               const std::string& where) {
  if (!engine::ReadField(entry, field, out, error, where)) return false;
  if (!std::isfinite(out) || out < 0 || out > 1e9f) {
    error = where + ": field '" + field + "' must be a price from 0 to 1000000000";
    return false;
  }
  return true;
}

}  // namespace

bool LoadShopData(const std::string& path, ShopData& out, std::string& error) {
  engine::Json data;
  if (!engine::LoadJsonFile(path, data, error)) return false;
  if (!data.is_object()) {
    error = path + ": must hold an object";
    return false;
  }
  ShopData read;
  if (!ReadPrisonItems(data, "prisonOffers", *read.prisonItems, error, path)) return false;

  engine::Json list;
  if (!ReadList(data, "bottleOffers", list, error, path)) return false;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = path + ": bottleOffers[" + std::to_string(i) + "]";
    BottleOffer offer;
    if (!list[i].is_object()) {
      error = at + " must be an object";
      return false;
    }
    if (!engine::ReadField(list[i], "bottleToAdd", offer.bottleToAdd, error, at) ||
        !engine::ReadField(list[i], "getByAds", offer.getByAds, error, at) ||
        !ReadPrice(list[i], "coinsCost", offer.coinsCost, error, at)) {
      return false;
    }
    if (offer.bottleToAdd < 1 || offer.bottleToAdd > 1000) {
      error = at + ": field 'bottleToAdd' must be from 1 to 1000";
      return false;
    }
    read.bottleOffers.push_back(offer);
  }
  if (!ReadList(data, "skinOffers", list, error, path)) return false;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = path + ": skinOffers[" + std::to_string(i) + "]";
    SkinOffer offer;
    if (!list[i].is_object()) {
      error = at + " must be an object";
      return false;
    }
    if (!engine::ReadField(list[i], "sprite", offer.sprite, error, at) ||
        !engine::ReadField(list[i], "picture", offer.picture, error, at) ||
        !ReadPrice(list[i], "cost", offer.cost, error, at)) {
      return false;
    }
    read.skinOffers.push_back(offer);
  }
  out = std::move(read);
  return true;
}

}  // namespace velmora
