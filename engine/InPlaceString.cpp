/*
 * Builds, reads, assigns and ends a std::string inside raw bytes. The destructor has to end the
 * string by hand, since to the compiler the member is only an array of characters.
 */
#include "engine/InPlaceString.h"

#include <new>
#include <string>
#include <utility>

namespace engine {

// A standard library whose string has another size stops the build here, before a string could
// overrun the bytes.
static_assert(sizeof(std::string) == InPlaceString::kBytes, "InPlaceString must hold a std::string exactly");
static_assert(alignof(std::string) <= alignof(void*), "InPlaceString aligns for a pointer");

const std::string& InPlaceString::get() const {
  return *std::launder(reinterpret_cast<const std::string*>(bytes_));
}
std::string& InPlaceString::get() {
  return *std::launder(reinterpret_cast<std::string*>(bytes_));
}

InPlaceString::InPlaceString() {
  ::new (static_cast<void*>(bytes_)) std::string();
}
InPlaceString::InPlaceString(std::string&& value) {
  ::new (static_cast<void*>(bytes_)) std::string(std::move(value));
}
InPlaceString::InPlaceString(const InPlaceString& other) {
  ::new (static_cast<void*>(bytes_)) std::string(other.get());
}
InPlaceString& InPlaceString::operator=(const InPlaceString& other) {
  get() = other.get();
  return *this;
}
InPlaceString::~InPlaceString() {
  get().~basic_string();
}
void InPlaceString::Set(std::string&& value) {
  get() = std::move(value);
}

}  // namespace engine
