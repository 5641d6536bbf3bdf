/*
 * Draws a developer console window with Dear ImGui over the game and decides which SDL events the
 * game must not see. ProcessEvent passes events to ImGui and answers from ImGui's wishes and the
 * rectangle recorded by the last Draw. Draw builds a whole ImGui frame, stores that rectangle and
 * hands an entered line to DevConsole::Execute. Log, commands and history live in
 * DevConsole::Main(); the class holds only view state such as the input buffer, the history
 * position and the scroll flag. Without VELMORA_HAVE_IMGUI nothing is drawn and no event is taken.
 */
#include "engine/sdl/SdlConsole.h"

#include <SDL.h>

#include "engine/services/DevConsole.h"

#if VELMORA_HAVE_IMGUI
#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>
#include <imgui.h>
#endif

namespace engine {

#if VELMORA_HAVE_IMGUI

namespace {

// Info leaves the switch for the near-white at the end, which also serves a value outside the
// enum. With no default label, a compiler can warn when a new kind is left out.
ImVec4 ColourOf(DevConsole::Line::Kind kind) {
  switch (kind) {
    case DevConsole::Line::Kind::Warning:
      return {1.0f, 0.8f, 0.3f, 1};
    case DevConsole::Line::Kind::Error:
      return {1.0f, 0.4f, 0.4f, 1};
    case DevConsole::Line::Kind::Input:
      return {0.6f, 0.8f, 1.0f, 1};
    case DevConsole::Line::Kind::Reply:
      return {0.7f, 1.0f, 0.7f, 1};
    case DevConsole::Line::Kind::Info:
      break;
  }
  return {0.9f, 0.9f, 0.9f, 1};
}

// Up and down walk the typed lines, newest first.
int History(ImGuiInputTextCallbackData* data) {
  // UserData is the address of historyPos_, handed over by Draw, so the position outlasts this
  // call. -1 means that no history line is picked.
  auto* pos = static_cast<int*>(data->UserData);
  const auto& history = DevConsole::Main().History();
  if (history.empty()) return 0;
  const int size = static_cast<int>(history.size());
  // With three lines, up from -1 gives 2, then 1, then 0, where it stays; down from 2 gives -1
  // again.
  if (data->EventKey == ImGuiKey_UpArrow) {
    *pos = *pos < 0 ? size - 1 : (*pos > 0 ? *pos - 1 : 0);
  } else if (data->EventKey == ImGuiKey_DownArrow) {
    *pos = *pos < 0 ? -1 : (*pos + 1 < size ? *pos + 1 : -1);
  }
  // The edits go through ImGui's own calls so that its cursor and text length stay in step with
  // the buffer. At -1 the deletion alone leaves an empty line.
  data->DeleteChars(0, data->BufTextLen);
  if (*pos >= 0) data->InsertChars(0, history[static_cast<size_t>(*pos)].c_str());
  return 0;
}

}  // namespace

SdlConsole::SdlConsole(SDL_Window* window, SDL_Renderer* renderer) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini beside the game
  ImGui::StyleColorsDark();
  // Both backends must come up: ProcessEvent and Draw do nothing while started_ is false.
  started_ = ImGui_ImplSDL2_InitForSDLRenderer(window) && ImGui_ImplSDLRenderer_Init(renderer);
}

SdlConsole::~SdlConsole() {
  // Reverse order of the start, and before DestroyContext, because the backends keep their state
  // in the context.
  if (started_) {
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
  }
  ImGui::DestroyContext();
}

bool SdlConsole::ProcessEvent(const SDL_Event& event) {
  if (!started_) return false;
  // ImGui gets the event even while the console is hidden, so its view of mouse and keys is
  // current when the window appears.
  ImGui_ImplSDL2_ProcessEvent(&event);
  if (!DevConsole::Main().visible()) return false;
  const ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return io.WantCaptureMouse ||
             Covers(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
    case SDL_MOUSEMOTION:
      return io.WantCaptureMouse ||
             Covers(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
    case SDL_MOUSEWHEEL:
      return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      return io.WantCaptureKeyboard || io.WantTextInput;
    default:
      return false;
  }
}

bool SdlConsole::Covers(float x, float y) const {
  // Left and top edges count as inside, right and bottom as outside, so the initial all-zero
  // rectangle covers no point.
  return x >= rect_[0] && y >= rect_[1] && x < rect_[0] + rect_[2] && y < rect_[1] + rect_[3];
}

// The window sends typed text only while text input is on; the game switches it on for its own fields.
void SdlConsole::FollowTextInput(bool want) {
  // Text input that is already on is not marked as ours, so closing the console does not switch it
  // off under a field of the game.
  if (want && !SDL_IsTextInputActive()) {
    SDL_StartTextInput();
    textInputOurs_ = true;
  } else if (!want && textInputOurs_) {
    SDL_StopTextInput();
    textInputOurs_ = false;
  }
}

void SdlConsole::Draw() {
  DevConsole& console = DevConsole::Main();
  if (!started_) return;
  if (!console.visible()) {
    // The early return skips the call at the end of Draw, so text input has to be given back here.
    FollowTextInput(false);
    return;
  }
  // The backends supply the display size and input that ImGui::NewFrame works from, so they go
  // first.
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // Below the level and coin labels, over the top of the board.
  // In the band under the heads-up display, clear of the login form's field and the board's middle.
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos({8, display.y * 0.12f}, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize({display.x * 0.78f, display.y * 0.15f}, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.85f);
  const bool open = ImGui::Begin("Developer console");
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  // Recorded before the test of open, so the title bar of a collapsed window still takes clicks.
  rect_[0] = pos.x;
  rect_[1] = pos.y;
  rect_[2] = size.x;
  rect_[3] = size.y;
  if (open) {
    if (ImGui::CollapsingHeader("Commands")) {
      for (const DevConsole::Command& c : console.Commands()) {
        ImGui::BulletText("%s%s - %s", c.name.c_str(), c.runWithInt ? " N" : "", c.description.c_str());
      }
    }
    // Room for the command line: the negative child height below means all the space left except
    // this much.
    const float footer = ImGui::GetStyle().ItemSpacing.y + ImGui::GetFrameHeightWithSpacing();
    ImGui::BeginChild("ConsoleLog", {0, -footer}, true, ImGuiWindowFlags_HorizontalScrollbar);
    for (const DevConsole::Line& line : console.Lines()) {
      ImGui::PushStyleColor(ImGuiCol_Text, ColourOf(line.kind));
      ImGui::TextUnformatted(line.text.c_str());
      ImGui::PopStyleColor();
    }
    // A changed line count asks for one scroll to the end; in other frames the user's own scroll
    // position stands.
    if (console.Lines().size() != shownLines_) {
      shownLines_ = console.Lines().size();
      scrollToEnd_ = true;
    }
    if (scrollToEnd_) ImGui::SetScrollHereY(1.0f);
    scrollToEnd_ = false;
    ImGui::EndChild();
    const ImGuiInputTextFlags flags =
        ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackHistory;
    if (ImGui::InputText("##command", input_, sizeof input_, flags, &History, &historyPos_)) {
      // A copy, because the buffer is emptied before Execute gets the line.
      const std::string line = input_;
      input_[0] = '\0';
      historyPos_ = -1;
      console.Execute(line);
      ImGui::SetKeyboardFocusHere(-1);  // keep typing
    }
    ImGui::SameLine();
    ImGui::TextUnformatted("command");
  }
  // ImGui wants End after each Begin, even one that returned false.
  ImGui::End();
  ImGui::Render();
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  FollowTextInput(ImGui::GetIO().WantTextInput);
}

#else

SdlConsole::SdlConsole(SDL_Window*, SDL_Renderer*) {}
SdlConsole::~SdlConsole() = default;
bool SdlConsole::ProcessEvent(const SDL_Event&) {
  return false;
}
bool SdlConsole::Covers(float, float) const {
  return false;
}
void SdlConsole::Draw() {}

#endif

}  // namespace engine
