#pragma once
// A std::string kept inside its owner without `<string>` in the owner's header: the bytes are reserved
// here by the standard library's own layout, and the string is made, read, changed and ended in
// InPlaceString.cpp, which checks that layout. Readers get a plain `const std::string&`.
#include "engine/StringFwd.h"

namespace engine {

class InPlaceString {
 public:
  InPlaceString();
  explicit InPlaceString(std::string&& value);
  InPlaceString(const InPlaceString& other);
  InPlaceString& operator=(const InPlaceString& other);
  ~InPlaceString();

  // Out of line: reaching the string made in these bytes needs std::launder, which needs the whole type.
  const std::string& get() const;
  std::string& get();
  void Set(std::string&& value);

#if defined(_LIBCPP_VERSION)
  static constexpr unsigned kBytes = 3 * sizeof(void*);
#else
  static constexpr unsigned kBytes = 4 * sizeof(void*);
#endif

 private:
  alignas(void*) unsigned char bytes_[kBytes];
};

}  // namespace engine
