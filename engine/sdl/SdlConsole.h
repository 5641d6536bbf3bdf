#pragma once
// The developer console in the window: Dear ImGui over the game, drawn while the console is visible.
// The log with its three levels, the registered commands with their descriptions, and a command line
// with history (up / down).
#include <string>

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

class SdlConsole {
 public:
  SdlConsole(SDL_Window* window, SDL_Renderer* renderer);
  ~SdlConsole();
  SdlConsole(const SdlConsole&) = delete;
  SdlConsole& operator=(const SdlConsole&) = delete;

  // True when the console took the event (a click on its window, typing into it): the game must not
  // see it.
  bool ProcessEvent(const SDL_Event& event);
  // Draws the console over what the renderer holds, when it is visible.
  void Draw();

 private:
  bool started_ = false;
  bool scrollToEnd_ = true;
  size_t shownLines_ = 0;
  int historyPos_ = -1;
  char input_[256] = {};
};

}  // namespace engine
