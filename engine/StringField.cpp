/*
 * Keeps text either in the field's own value_ or in a reference-counted Text that copies point to.
 * Reads pick whichever is active; assigning plain text or taking the mutable str() puts the field
 * back on its own copy and leaves the other sharers untouched. The count is not atomic, so fields
 * sharing a text must stay on the thread that created it.
 */
#include "engine/StringField.h"

#include <cassert>
#include <ostream>
#include <string>
#include <utility>
#ifndef NDEBUG
#include <thread>
#endif

namespace engine {

struct StringField::Text {
  explicit Text(const std::string& v) : value(v) {}
  // Counted without atomics: components and the templates and catalogues that fill them live on the
  // game's own thread (each runtime's scene on the thread that runs it). Checked in debug builds.
  unsigned refs = 1;
  // Const, since each field holding this Text reads the same string.
  const std::string value;
#ifndef NDEBUG
  const std::thread::id thread = std::this_thread::get_id();
  void Check() const {
    assert(thread == std::this_thread::get_id() && "a shared text crossed threads");
  }
#else
  void Check() const {}
#endif
};

// Drops this field's reference only; value_ is the caller's to set. The last holder deletes the
// Text.
void StringField::Release() {
  if (!shared_) return;
  shared_->Check();
  if (--shared_->refs == 0) delete shared_;
  shared_ = nullptr;
}

StringField::StringField(const char* text) : value_(std::string(text)) {}
StringField::StringField(const std::string& text) : value_(std::string(text)) {}
StringField::StringField(const StringField& other) : value_(other.value_), shared_(other.shared_) {
  if (shared_) {
    shared_->Check();
    ++shared_->refs;
  }
}
StringField::~StringField() {
  Release();
}

// The new Text's count of 1 belongs to this field; two copies bring it to 3.
StringField StringField::Shared(const std::string& text) {
  StringField field;
  field.shared_ = new Text(text);
  return field;
}

StringField& StringField::operator=(const char* text) {
  value_.get() = text;  // first: `text` may be the shared text's own
  Release();
  return *this;
}

StringField& StringField::operator=(const std::string& text) {
  value_.get() = text;
  Release();
  return *this;
}

StringField& StringField::operator=(std::string&& text) {
  value_.Set(std::move(text));
  Release();
  return *this;
}

StringField& StringField::operator=(const StringField& other) {
  if (this == &other) return *this;
  if (other.shared_) {
    other.shared_->Check();
    ++other.shared_->refs;
    Release();
    shared_ = other.shared_;
    value_.get().clear();
  } else {
    value_ = other.value_;
    Release();
  }
  return *this;
}

const std::string& StringField::str() const {
  return shared_ ? shared_->value : value_.get();
}

std::string& StringField::str() {
  if (shared_) {
    // Copied before Release, which may delete the Text being read.
    value_.get() = shared_->value;
    Release();
  }
  return value_.get();
}

bool StringField::empty() const {
  return str().empty();
}
bool operator==(const StringField& a, const StringField& b) {
  // Fields sharing one Text match by pointer, without comparing characters.
  return (a.shared_ && a.shared_ == b.shared_) || a.str() == b.str();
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
