#pragma once
// A component's text field (a sprite's name, an image's) that reads and assigns like a std::string
// without `<string>` in the component's header. It converts to `const std::string&` wherever one is
// taken; code that changes the text in place writes `field.str()`.
//
// A template that hands the same name to a renderer of every prisoner makes it once with Shared():
// copies of such a field share its text (a pointer and a count, no allocation) until one is changed.
#include "engine/InPlaceString.h"

namespace engine {

class StringField {
 public:
  StringField() = default;
  StringField(const char* text);         // NOLINT: assigned from literals like a string
  StringField(const std::string& text);  // NOLINT
  StringField(const StringField& other);
  ~StringField();
  StringField& operator=(const char* text);
  StringField& operator=(const std::string& text);
  StringField& operator=(std::string&& text);
  StringField& operator=(const StringField& other);

  // A field whose copies share its text.
  static StringField Shared(const std::string& text);

  const std::string& str() const;
  std::string& str();                                    // this field's own text from here on
  operator const std::string&() const { return str(); }  // NOLINT
  bool empty() const;

  friend bool operator==(const StringField& a, const StringField& b);
  friend bool operator==(const StringField& a, const std::string& b);
  friend bool operator==(const StringField& a, const char* b);
  friend std::ostream& operator<<(std::ostream& out, const StringField& field);

 private:
  struct Text;
  void Release();
  InPlaceString value_;     // the text, unless shared
  Text* shared_ = nullptr;  // a shared text; value_ is then empty
};

}  // namespace engine
