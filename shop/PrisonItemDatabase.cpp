/*
 * Reads the prison offers from JSON and hands them out by index. The first bad entry fails the
 * whole read, with an error that says where it is.
 */
#include "shop/PrisonItemDatabase.h"

namespace velmora {

const PrisonItem* PrisonItemDatabase::GetItem(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &items[static_cast<size_t>(index)];
}

bool ReadPrisonItems(const engine::Json& data, const std::string& field, PrisonItemDatabase& out,
                     std::string& error, const std::string& where) {
  engine::Json list;
  if (!engine::ReadArray(data, field, list, engine::ArrayOf::AnyNumber, error, where)) return false;
  // Entries gather in a local database that is moved to out only at the end, so a late failure
  // leaves no half-filled list behind.
  PrisonItemDatabase read;
  for (size_t i = 0; i < list.size(); ++i) {
    // The place put in front of errors, such as "shop.json: offers[2]"; the index counts from 0.
    const std::string at = where + ": " + field + "[" + std::to_string(i) + "]";
    const engine::Json& entry = list[i];
    if (!engine::ExpectObject(entry, error, at)) return false;
    PrisonItem item;
    std::string type;
    if (!engine::ReadField(entry, "count", item.count, 1, kMostBottles, error, at) ||
        !engine::ReadField(entry, "purchaseType", type, error, at)) {
      return false;
    }
    // The match is exact, case included. An Advertise entry keeps price 0, and a price written in
    // it is not looked at; a Coins entry has its price read and checked.
    if (type == "Advertise") {
      item.purchaseType = PurchaseType::Advertise;
    } else if (type == "Coins") {
      item.purchaseType = PurchaseType::Coins;
      if (!engine::ReadField(entry, "price", item.price, 0, kHighestPrice, error, at)) return false;
    } else {
      error = at + ": field 'purchaseType' must be \"Advertise\" or \"Coins\"";
      return false;
    }
    read.items.push_back(item);
  }
  out = std::move(read);
  return true;
}

}  // namespace velmora
