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
  // Where the console's window was last drawn, in window points: a click there is the console's even
  // when it comes in the same batch of events as the move that brought the pointer there.
  bool Covers(float x, float y) const;
  float rect_[4] = {0, 0, 0, 0};
  void FollowTextInput(bool want);
  bool started_ = false;
  bool textInputOurs_ = false;  // the window's text input was switched on for the command line
  bool scrollToEnd_ = true;
  size_t shownLines_ = 0;
  int historyPos_ = -1;
  char input_[256] = {};
};

}  // namespace engine
