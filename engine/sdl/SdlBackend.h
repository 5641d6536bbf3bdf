#pragma once
// The window backend: a portrait window letterboxed to 9:16, the draw list rendered with SDL2, mouse,
// touch, wheel and text input, SDL2_mixer sound, haptic rumble, URLs and quitting. The game advances in the
// same fixed 1/60 s steps as the headless backend: real time accumulates and whole steps run, at most four
// per presented frame. Constructing it installs it as the platform and the audio backend; destroying it
// uninstalls it.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/DrawList.h"
#include "engine/Handle.h"
#include "engine/IAudioBackend.h"
#include "engine/IPlatform.h"
#include "engine/Runtime.h"

struct SDL_Window;
struct SDL_Renderer;
struct _SDL_Haptic;
typedef struct _SDL_Haptic SDL_Haptic;
union SDL_Event;

namespace engine {

class InputField;
class SdlAudio;
class SdlConsole;
class SdlDrawer;
class SdlSprites;
class SdlText;

struct SdlOptions {
  int width = 540;  // window size in screen points
  int height = 960;
  std::string title = "Velmora";
  std::string spritesFolder;  // manifest.json and the PNGs
  std::string soundsFolder;   // CLIP.wav
  std::string fontFile;
  bool vsync = true;
  bool hidden = false;  // no window on the desktop (benchmarks)
  bool audio = true;
};

class SdlBackend : public IPlatform, public IAudioBackend {
 public:
  // Installs itself into `runtime` (the current one unless told); its frames run in that runtime.
  explicit SdlBackend(const SdlOptions& options, Runtime& runtime = Runtime::Current());
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // False (the reason logged) when there is no window or renderer; nothing else works then.
  bool ok() const { return renderer_ != nullptr; }

  // One frame: events, the steps real time asks for, drawing when something stepped or the window asks
  // for it. False once the app should stop.
  bool Frame();
  // The same with the real time since the last frame given.
  bool Frame(double elapsedSeconds);
  // One presented frame running exactly one step, whatever the clock says: repeatable runs.
  bool StepFrame();
  // Draws the current scene without presenting it (the frame a screenshot shows).
  void Draw();
  void Present();
  // The current scene as a PNG of the whole window; false (logged) on failure.
  bool SaveScreenshot(const std::string& file);

  const std::vector<DrawItem>& drawList() const { return drawList_; }
  int stepsRun() const { return steps_; }
  int framesPresented() const { return presented_; }
  int drawCalls() const;  // renderer calls the last drawn frame took
  bool quitRequested() const { return quit_; }
  int viewportWidth() const { return viewport_[2]; }
  int viewportHeight() const { return viewport_[3]; }
  SdlSprites& sprites() { return *sprites_; }
  const std::string& rendererName() const { return rendererName_; }
  SDL_Renderer* renderer() const { return renderer_; }

  // Whole fixed steps owed after elapsedSeconds more of real time, at most four; the rest stays in the
  // accumulator. A stall beyond a quarter second is not caught up.
  static int StepsFor(double& accumulator, double elapsedSeconds);

  // The folder where the app may keep its files ("" when SDL cannot say).
  static std::string PrefPath(const std::string& organisation, const std::string& app);

  // IPlatform
  RuntimePlatform Platform() const override { return RuntimePlatform::LinuxPlayer; }
  void OpenURL(const std::string& url) override;
  void Quit() override { quit_ = true; }
  void Vibrate() override;

  // IAudioBackend
  void PlayClip(const std::string& clip, float volume, bool oneShot, bool loop,
                const AudioSource* source) override;
  void StopSource(const AudioSource* source) override;

 private:
  Runtime& runtime_;
  void PollEvents();
  // Hands the queued input to the step about to run: everything up to and including the end of one tap,
  // so two taps that arrived in one frame (a slow one, say the frame a panel first shows) stay two.
  void FeedPending();
  void Handle(const SDL_Event& e);
  void RunSteps(int steps);
  void UpdateViewport();
  void FeedPointerAt(float windowX, float windowY, bool down);
  void UpdateTextFocus();
  void Unfocus(bool endEdit);
  InputField* Focused() const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlSprites> sprites_;
  std::unique_ptr<SdlText> text_;
  std::unique_ptr<SdlDrawer> drawer_;
  std::unique_ptr<SdlAudio> audio_;
  std::unique_ptr<SdlConsole> console_;
  SDL_Haptic* haptic_ = nullptr;
  bool hapticTried_ = false;
  bool sdlStarted_ = false;
  bool imageStarted_ = false;

  std::deque<SDL_Event> pending_;  // input events not yet handed to a step
  std::vector<DrawItem> drawList_;
  int viewport_[4] = {0, 0, 0, 0};  // x, y, w, h in output pixels
  float pixelsPerPoint_ = 1;        // output pixels per window point (high-DPI)
  bool pointerHeld_ = false;
  long long fingerId_ = -1;  // the finger that is the pointer, -1 for none
  Ref<InputField> focus_;
  unsigned long long lastCounter_ = 0;
  double accumulator_ = 0;
  int steps_ = 0;
  int presented_ = 0;
  std::string rendererName_ = "unknown";
  bool quit_ = false;
  bool redraw_ = true;  // the window needs a frame even if the game did not step
};

}  // namespace engine
