#pragma once
// A component's text field (a sprite's name, an image's) that reads and assigns like a std::string
// without `<string>` in the component's header. It converts to `const std::string&` wherever one is
// taken; code that changes the text in place writes `field.str()`.
#include "engine/InPlaceString.h"

namespace engine {

class StringField {
 public:
  StringField() = default;
  StringField(const char* text);         // NOLINT: assigned from literals like a string
  StringField(const std::string& text);  // NOLINT
  StringField& operator=(const char* text);
  StringField& operator=(const std::string& text);
  StringField& operator=(std::string&& text);

  const std::string& str() const { return value_.get(); }
  std::string& str() { return value_.get(); }
  operator const std::string&() const { return value_.get(); }  // NOLINT
  bool empty() const;

  friend bool operator==(const StringField& a, const StringField& b);
  friend bool operator==(const StringField& a, const std::string& b);
  friend bool operator==(const StringField& a, const char* b);
  friend std::ostream& operator<<(std::ostream& out, const StringField& field);

 private:
  InPlaceString value_;
};

}  // namespace engine
