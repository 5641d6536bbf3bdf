/*
 * Turns the text typed into the form into a registered login. SetLogin folds it to lower case,
 * checks that it can be a key and starts a routine asking the score table whether it is taken; the
 * answer arrives later in SaveLogin, which either reports the clash or stores the login and enters
 * a zero score. The member login carries the name from one step to the other. Awake hides the form
 * once a login is stored.
 */
#include "services/PlayerAdder.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "services/OnlineDataCore.h"
#include "ui/Alert.h"

namespace velmora {

namespace {

// The lower-case partner of code point c, or c.
char32_t Lower(char32_t c) {
  // Each range holds capitals at a fixed distance from their small letters: 0x416 + 32 = 0x436,
  // but 0x401 + 80 = 0x451. In the paired blocks the parity test picks the capital, so a small
  // letter is not moved on to the next pair.
  if (c >= 'A' && c <= 'Z') return c + 32;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;  // Latin-1
  if (c >= 0x100 && c <= 0x137 && c % 2 == 0) return c + 1;  // Latin Extended-A, pairs
  if (c >= 0x139 && c <= 0x148 && c % 2 == 1) return c + 1;
  if (c >= 0x14A && c <= 0x177 && c % 2 == 0) return c + 1;
  if (c == 0x178) return 0xFF;
  if ((c == 0x179 || c == 0x17B || c == 0x17D)) return c + 1;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;  // Greek
  if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// Writes c as UTF-8 in one to three bytes, so c must be below 0x10000. For 0x436 the bytes are
// 0xC0 | 0x10 = 0xD0 and 0x80 | 0x36 = 0xB6.
void Append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string PlayerAdder::LowerCase(const std::string& text) {
  std::string out;
  // Folding keeps a one-byte letter at one byte and a two-byte letter at two, so the result has
  // exactly the input's length.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // Only the one- and two-byte forms hold letters we change; everything else is copied byte for byte.
    if (b < 0x80) {
      out += static_cast<char>(Lower(b));
      ++i;
    } else if ((b & 0xE0) == 0xC0 && i + 1 < text.size() &&
               (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      const char32_t c =
          (static_cast<char32_t>(b & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
      if (c >= 0x80) {
        Append(out, Lower(c));
      } else {
        out.append(text, i, 2);  // an overlong form stays as it was
      }
      i += 2;
    } else {
      out += text[i];
      ++i;
    }
  }
  return out;
}

void PlayerAdder::Awake() {
  if (engine::PlayerPrefs::HasKey(LOGIN_PREFS)) gameObject()->SetActive(false);
}

void PlayerAdder::SetLogin() {
  engine::InputField* field = inputField.Get();
  if (!field) {
    engine::Debug::LogError("PlayerAdder: inputField is not set");
    return;
  }
  // Folded before the check, so "Sam" and "sam" count as the same login.
  login = LowerCase(field->text);
  if (!OnlineDataCore::IsUsableLogin(login)) return;  // the form stays open
  OnlineDataCore* online = OnlineDataCore::Instance();
  if (!online) {
    engine::Debug::LogError("PlayerAdder: there is no OnlineDataCore; the login cannot be checked");
    return;
  }
  // The callback holds a Ref and looks the form up again, because the form may be gone when the
  // answer comes.
  StartRoutine(online->isLoginHave(login, [self = engine::Ref<PlayerAdder>(this)](bool taken) {
    if (PlayerAdder* form = self.Get()) form->SaveLogin(taken);
  }));
}

void PlayerAdder::SaveLogin(bool taken) {
  if (taken) {
    if (Alert* alert = Alert::Instance()) {
      alert->ShowAlert(TAKEN_MESSAGE);
    } else {
      engine::Debug::Log(TAKEN_MESSAGE);
    }
    return;
  }
  // Reached only for a free login: SetScore replaces the whole record, so running it for a taken
  // one would wipe that player's score.
  engine::PlayerPrefs::SetString(LOGIN_PREFS, login);
  if (OnlineDataCore* online = OnlineDataCore::Instance()) online->SetScore(login, 0, 0);
  gameObject()->SetActive(false);
  if (engine::GameObject* education = _education.Get()) education->SetActive(true);
}

void PlayerAdder::Later() {
  gameObject()->SetActive(false);
}

}  // namespace velmora
