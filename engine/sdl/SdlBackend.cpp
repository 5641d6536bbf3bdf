#include "engine/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/SdlConsole.h"
#include "engine/sdl/SdlDrawer.h"
#include "engine/sdl/SdlSprites.h"
#include "engine/sdl/SdlText.h"

namespace engine {

namespace {

constexpr int kMaxStepsPerFrame = 4;
constexpr double kMaxFrameTime = 0.25;  // a stall (dragging the window, a breakpoint) is not caught up

// Drops the last UTF-8 code point.
void PopCodePoint(std::string& s) {
  while (!s.empty()) {
    const unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

}  // namespace

SdlBackend::SdlBackend(const SdlOptions& options, Runtime& runtime) : runtime_(runtime) {
  RuntimeScope in(runtime_);
  // Touch is read as touch; synthetic mouse events from it would tap twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // Consecutive copies go to the renderer in batches, also where a render driver is named.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  // The software renderer draws into the window's own framebuffer. Left to itself SDL would put that
  // framebuffer behind an OpenGL texture, loading a GL driver (megabytes, and a slower present) to show
  // what was drawn without it. A hardware renderer does not use the framebuffer, so this costs it nothing.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Debug::LogError(std::string("SDL: cannot start the video system: ") + SDL_GetError());
    return;
  }
  sdlStarted_ = true;
  imageStarted_ = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
  if (!imageStarted_) Debug::LogError(std::string("SDL: PNG loading is unavailable: ") + IMG_GetError());

  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height, flags);
  if (!window_) {
    Debug::LogError(std::string("SDL: cannot open a window: ") + SDL_GetError());
    return;
  }
  SDL_SetWindowMinimumSize(window_, 180, 320);
  const Uint32 present = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | present);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    Debug::LogError(std::string("SDL: cannot create a renderer: ") + SDL_GetError());
    return;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) rendererName_ = info.name;
  Debug::Log(std::string("SDL: ") + SDL_GetCurrentVideoDriver() + " video, " + rendererName_ + " renderer");
  SDL_StopTextInput();  // on only while an input field has the focus

  sprites_ = std::make_unique<SdlSprites>(renderer_);
  if (!options.spritesFolder.empty()) sprites_->Load(options.spritesFolder);
  text_ = std::make_unique<SdlText>(renderer_, options.fontFile);
  drawer_ = std::make_unique<SdlDrawer>(renderer_, *sprites_, *text_);
  if (options.audio) audio_ = std::make_unique<SdlAudio>(options.soundsFolder);
  console_ = std::make_unique<SdlConsole>(window_, renderer_);

  UpdateViewport();
  runtime_.InstallBackend(this, this);
  lastCounter_ = SDL_GetPerformanceCounter();
}

SdlBackend::~SdlBackend() {
  runtime_.UninstallBackend(this, this);
  audio_.reset();
  console_.reset();
  drawer_.reset();
  text_.reset();
  sprites_.reset();
  if (haptic_) SDL_HapticClose(haptic_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (imageStarted_) IMG_Quit();
  if (sdlStarted_) SDL_Quit();
}

std::string SdlBackend::PrefPath(const std::string& organisation, const std::string& app) {
  char* path = SDL_GetPrefPath(organisation.c_str(), app.c_str());
  if (!path) return "";
  std::string out = path;
  SDL_free(path);
  return out;
}

void SdlBackend::UpdateViewport() {
  int dw = 0, dh = 0, ww = 0, wh = 0;
  SDL_GetRendererOutputSize(renderer_, &dw, &dh);
  SDL_GetWindowSize(window_, &ww, &wh);
  if (dw <= 0 || dh <= 0) return;
  pixelsPerPoint_ = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
  // The view is the whole window: the canvas takes its shape and the board camera fits the board to it.
  const int vw = dw, vh = dh;
  if (sprites_ && (vw != viewport_[2] || vh != viewport_[3]))
    sprites_->OutputResized();  // art made again at the new size
  viewport_[0] = (dw - vw) / 2;
  viewport_[1] = (dh - vh) / 2;
  viewport_[2] = vw;
  viewport_[3] = vh;
  Screen::SetSize(vw, vh);
  Screen::SetDpiScale(pixelsPerPoint_);
}

void SdlBackend::FeedPointerAt(float windowX, float windowY, bool down) {
  // Window points to output pixels, then into the viewport with y up.
  const float px = windowX * pixelsPerPoint_ - static_cast<float>(viewport_[0]);
  const float py = windowY * pixelsPerPoint_ - static_cast<float>(viewport_[1]);
  pointerHeld_ = down;
  Input::FeedPointer({px, static_cast<float>(viewport_[3]) - py}, down);
}

InputField* SdlBackend::Focused() const {
  return focus_.Get();
}

void SdlBackend::Unfocus(bool endEdit) {
  InputField* field = focus_.Get();
  focus_.Reset();
  SDL_StopTextInput();
  if (field) field->isFocused = false;
  if (field && endEdit) field->EndEdit();
}

void SdlBackend::UpdateTextFocus() {
  InputField* field = focus_.Get();
  InputField* next = InputField::FocusAfterInput(field);
  if (next == field) return;
  if (field) Unfocus(true);
  if (next) {
    focus_ = next;
    next->isFocused = true;
    SDL_StartTextInput();
  }
}

void SdlBackend::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
        UpdateViewport();
      redraw_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      FeedPointerAt(static_cast<float>(e.button.x), static_cast<float>(e.button.y),
                    e.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      FeedPointerAt(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), pointerHeld_);
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      // The wheel scrolls what is under the pointer.
      FeedPointerAt(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY), pointerHeld_);
      float y = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      Input::FeedScroll(y);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // The first finger down is the pointer until it lifts; others are ignored.
      if (e.type == SDL_FINGERDOWN && fingerId_ < 0) fingerId_ = static_cast<long long>(e.tfinger.fingerId);
      if (static_cast<long long>(e.tfinger.fingerId) != fingerId_) break;
      int ww = 0, wh = 0;
      SDL_GetWindowSize(window_, &ww, &wh);
      const bool down = e.type != SDL_FINGERUP;
      FeedPointerAt(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh), down);
      if (!down) fingerId_ = -1;
      break;
    }
    case SDL_TEXTINPUT:
      if (InputField* field = Focused()) field->SetText(field->text.str() + e.text.text);
      break;
    case SDL_KEYDOWN:
      if (InputField* field = Focused()) {
        const SDL_Keycode key = e.key.keysym.sym;
        if (key == SDLK_BACKSPACE) {
          std::string text = field->text;
          PopCodePoint(text);
          field->SetText(text);
        } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
          Unfocus(false);
          field->Submit();
        } else if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
          Unfocus(true);
        }
      } else if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
        Input::FeedBack();  // a field in focus takes the key for itself, as above
      }
      break;
    default:
      break;
  }
}

void SdlBackend::PollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // What the developer console takes (a click on it, typing into it) never reaches the game.
    if (console_ && console_->ProcessEvent(e)) {
      redraw_ = true;
      continue;
    }
    if (e.type == SDL_QUIT || e.type == SDL_WINDOWEVENT) {
      Handle(e);  // the window's own, not the game's input
    } else {
      pending_.push_back(e);
    }
  }
}

void SdlBackend::FeedPending() {
  while (!pending_.empty() && !Input::GetMouseButtonUp(0)) {
    const SDL_Event e = pending_.front();
    pending_.pop_front();
    Handle(e);
  }
}

void SdlBackend::RunSteps(int steps) {
  for (int i = 0; i < steps && !quit_; ++i) {
    FeedPending();
    UpdateTextFocus();
    if (Scene* scene = SceneManager::Current()) EventSystem::ProcessPointer(*scene);
    SceneManager::RunFrame(Time::kFixedStep);
    // The pointer events fed to this step belong to it only.
    Input::EndFrame();
    ++steps_;
  }
  if (audio_) audio_->Update();
}

bool SdlBackend::Frame() {
  const Uint64 now = SDL_GetPerformanceCounter();
  const double elapsed =
      static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
  lastCounter_ = now;
  return Frame(elapsed);
}

int SdlBackend::StepsFor(double& accumulator, double elapsedSeconds) {
  if (elapsedSeconds > kMaxFrameTime) elapsedSeconds = kMaxFrameTime;
  if (elapsedSeconds > 0) accumulator += elapsedSeconds;
  // A hair of slack so 1/60 s of real time is one step despite rounding.
  int steps = static_cast<int>((accumulator + 1e-9) / Time::kFixedStep);
  if (steps > kMaxStepsPerFrame) {
    accumulator = 0;  // too slow to keep up: the game slows down rather than spiralling
    return kMaxStepsPerFrame;
  }
  accumulator -= steps * Time::kFixedStep;
  if (accumulator < 0) accumulator = 0;
  return steps;
}

bool SdlBackend::Frame(double elapsedSeconds) {
  if (!ok()) return false;
  RuntimeScope in(runtime_);
  PollEvents();
  const int steps = StepsFor(accumulator_, elapsedSeconds);
  RunSteps(steps);
  if (quit_) return false;
  if (steps == 0 && !redraw_) {
    SDL_Delay(1);  // nothing moved: no frame to draw, and no spinning where there is no vsync
    return true;
  }
  redraw_ = false;
  Draw();
  Present();
  return !quit_;
}

bool SdlBackend::StepFrame() {
  if (!ok()) return false;
  RuntimeScope in(runtime_);
  PollEvents();
  RunSteps(1);
  lastCounter_ = SDL_GetPerformanceCounter();
  if (quit_) return false;
  Draw();
  Present();
  return !quit_;
}

void SdlBackend::Draw() {
  if (!ok()) return;
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  Scene* scene = SceneManager::Current();
  const Camera* camera = scene ? Camera::main() : nullptr;
  int dw = 0, dh = 0;
  SDL_GetRendererOutputSize(renderer_, &dw, &dh);
  // Letterbox bars, and the whole output where there is no camera to fill the view; otherwise the view
  // is filled by the drawer.
  if (!camera || viewport_[2] < dw || viewport_[3] < dh) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  const SDL_Rect vp{viewport_[0], viewport_[1], viewport_[2], viewport_[3]};
  SDL_RenderSetViewport(renderer_, &vp);
  if (scene) {
    BuildDrawList(*scene, drawList_);
  } else {
    drawList_.clear();
  }
  drawer_->Draw(drawList_, camera, viewport_[2], viewport_[3]);
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_RenderFlush(renderer_);  // the frame's batch is drawn now, not left to grow until a present
  if (console_) console_->Draw();
}

int SdlBackend::drawCalls() const {
  return drawer_ ? drawer_->drawCalls() : 0;
}

void SdlBackend::Present() {
  if (!ok()) return;
  SDL_RenderPresent(renderer_);
  ++presented_;
}

bool SdlBackend::SaveScreenshot(const std::string& file) {
  if (!ok()) return false;
  Draw();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    Debug::LogError(std::string("Screenshot: ") + SDL_GetError());
    return false;
  }
  bool saved = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
  if (!saved) {
    Debug::LogError(std::string("Screenshot: cannot read the frame: ") + SDL_GetError());
  } else if (IMG_SavePNG(s, file.c_str()) != 0) {
    Debug::LogError("Screenshot: cannot write " + file + ": " + IMG_GetError());
    saved = false;
  }
  SDL_FreeSurface(s);
  return saved;
}

void SdlBackend::OpenURL(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) != 0) Debug::LogWarning("OpenURL: cannot open " + url + ": " + SDL_GetError());
}

void SdlBackend::Vibrate() {
  if (!hapticTried_) {
    hapticTried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0 && SDL_NumHaptics() > 0) {
      haptic_ = SDL_HapticOpen(0);
      if (haptic_ && SDL_HapticRumbleInit(haptic_) != 0) {
        SDL_HapticClose(haptic_);
        haptic_ = nullptr;
      }
    }
  }
  if (!haptic_) {
    Debug::Log("Vibrate: no haptic device");
    return;
  }
  SDL_HapticRumblePlay(haptic_, 0.6f, 250);
}

void SdlBackend::PlayClip(const std::string& clip, float volume, bool oneShot, bool loop,
                          const AudioSource* source) {
  if (audio_) audio_->Play(clip, volume, oneShot, loop, source);
}

void SdlBackend::StopSource(const AudioSource* source) {
  if (audio_) audio_->Stop(source);
}

}  // namespace engine
