/*
 * Reads the shop's offers from one data file into a fresh ShopData and hands it over only once
 * every list has been accepted. The prison offers, bottle offers and skin offers are read in turn,
 * and the first reader to refuse ends the load with false.
 */
#include "shop/ShopData.h"

namespace velmora {

bool LoadShopData(const std::string& path, ShopData& out, std::string& error) {
  engine::Json data;
  if (!engine::LoadDataFile(path, data, error)) return false;
  ShopData read;
  if (!ReadPrisonItems(data, "prisonOffers", *read.prisonItems, error, path)) return false;

  engine::Json list;
  if (!engine::ReadArray(data, "bottleOffers", list, engine::ArrayOf::AnyNumber, error, path)) return false;
  for (size_t i = 0; i < list.size(); ++i) {
    // The index goes into the text given to the readers, so the third offer is reported at path +
    // ": bottleOffers[2]".
    const std::string at = path + ": bottleOffers[" + std::to_string(i) + "]";
    BottleOffer offer;
    if (!engine::ExpectObject(list[i], error, at)) return false;
    if (!engine::ReadField(list[i], "bottleToAdd", offer.bottleToAdd, 1, kMostBottles, error, at) ||
        !engine::ReadField(list[i], "getByAds", offer.getByAds, error, at) ||
        !engine::ReadField(list[i], "coinsCost", offer.coinsCost, 0.0f, kHighestPrice, error, at)) {
      return false;
    }
    read.bottleOffers.push_back(offer);
  }
  if (!engine::ReadArray(data, "skinOffers", list, engine::ArrayOf::AnyNumber, error, path)) return false;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = path + ": skinOffers[" + std::to_string(i) + "]";
    SkinOffer offer;
    if (!engine::ExpectObject(list[i], error, at)) return false;
    if (!engine::ReadField(list[i], "sprite", offer.sprite, error, at) ||
        !engine::ReadField(list[i], "picture", offer.picture, error, at) ||
        !engine::ReadField(list[i], "cost", offer.cost, 0.0f, kHighestPrice, error, at)) {
      return false;
    }
    read.skinOffers.push_back(offer);
  }
  // The move replaces the prisonItems pointer as well, so whoever still holds the old database
  // keeps seeing the old offers.
  out = std::move(read);
  return true;
}

}  // namespace velmora
