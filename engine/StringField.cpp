#include "engine/StringField.h"

#include <ostream>
#include <string>
#include <utility>

namespace engine {

StringField::StringField(const char* text) : value_(std::string(text)) {}
StringField::StringField(const std::string& text) : value_(std::string(text)) {}
StringField& StringField::operator=(const char* text) {
  value_.get() = text;
  return *this;
}
StringField& StringField::operator=(const std::string& text) {
  value_.get() = text;
  return *this;
}
StringField& StringField::operator=(std::string&& text) {
  value_.Set(std::move(text));
  return *this;
}
bool StringField::empty() const {
  return value_.get().empty();
}
bool operator==(const StringField& a, const StringField& b) {
  return a.str() == b.str();
}
bool operator==(const StringField& a, const std::string& b) {
  return a.str() == b;
}
bool operator==(const StringField& a, const char* b) {
  return a.str() == b;
}
std::ostream& operator<<(std::ostream& out, const StringField& field) {
  return out << field.str();
}

}  // namespace engine
