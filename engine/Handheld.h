#pragma once

namespace engine {

class Handheld {
 public:
  // Through the installed platform; with none, an info line.
  static void Vibrate();
};

}  // namespace engine
