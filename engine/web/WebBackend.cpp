/*
 * Turns the page's elapsed time into fixed game steps, and the scene's draw list into a flat array
 * of floats in output pixels. Frame and StepFrame share one order: the viewport first, then the
 * steps, then the commands, because pointer positions and every placement depend on viewport_.
 * BuildCommands sets the camera and canvas scales that the Push methods read, so those work only
 * from inside it. Texts and sprite names travel as ids, which StringOf turns back into strings.
 */
#include "engine/web/WebBackend.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Transform.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#define VELMORA_PAGE(code, ...) EM_ASM(code, __VA_ARGS__)
#else
// Outside Emscripten the page calls vanish and their arguments are not evaluated, so an argument
// must not have a side effect the game relies on.
#define VELMORA_PAGE(code, ...) ((void)0)
#endif

namespace engine {

namespace {

constexpr int kMaxStepsPerFrame = 4;
// In seconds. Fifteen steps of 1/60 s fit in it, so the step cap decides how much runs; this limit
// keeps the step count small enough for the cast to int after a long pause.
constexpr double kMaxFrameTime = 0.25;

}  // namespace

WebBackend::WebBackend() {
  Runtime::Current().InstallBackend(this, this);
}

WebBackend::~WebBackend() {
  Runtime::Current().UninstallBackend(this, this);
}

bool WebBackend::LoadSpriteManifest(const std::string& file) {
  std::ifstream in(file);
  if (!in) {
    Debug::LogError("Web: cannot read the sprite manifest " + file);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, malformed text gives a discarded value that is not an object, so it ends
  // in the same error as a missing "sprites".
  const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (!doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_object()) {
    Debug::LogError("Web: " + file + ": sprites: expected an object");
    return false;
  }
  for (const auto& [name, sprite] : doc["sprites"].items()) {
    Vector2 pivot{0.5f, 0.5f};
    if (sprite.is_object() && sprite.contains("pivot") && sprite["pivot"].is_array() &&
        sprite["pivot"].size() == 2 && sprite["pivot"][0].is_number() && sprite["pivot"][1].is_number()) {
      pivot = {sprite["pivot"][0].get<float>(), sprite["pivot"][1].get<float>()};
    }
    // Entries are added to those already loaded, and a repeated name takes the newer pivot. A
    // missing or malformed pivot is stored as the centre.
    pivots_[name] = pivot;
  }
  return true;
}

Vector2 WebBackend::PivotOf(SpriteName name) const {
  if (name.empty()) return {0.5f, 0.5f};
  const auto it = pivots_.find(name.str());
  return it == pivots_.end() ? Vector2{0.5f, 0.5f} : it->second;
}

// Takes whole steps out of the accumulator and leaves the rest for the next frame. From 0, a frame
// of 0.04 s gives 2 steps of 1/60 s and keeps about 0.0067 s. A frame of 0.1 s asks for 6, so it
// gets 4 and the backlog is dropped; otherwise a slow page would keep falling behind.
int WebBackend::StepsFor(double& accumulator, double elapsedSeconds) {
  if (elapsedSeconds > kMaxFrameTime) elapsedSeconds = kMaxFrameTime;
  if (elapsedSeconds > 0) accumulator += elapsedSeconds;
  // The small addition counts a step that rounding left a hair short. The subtraction below can
  // then go just under zero, which is why it is clamped.
  int steps = static_cast<int>((accumulator + 1e-9) / Time::kFixedStep);
  if (steps > kMaxStepsPerFrame) {
    accumulator = 0;
    return kMaxStepsPerFrame;
  }
  accumulator -= steps * Time::kFixedStep;
  if (accumulator < 0) accumulator = 0;
  return steps;
}

void WebBackend::UpdateViewport(int width, int height, float pixelsPerCssPixel) {
  // A page without a size keeps the last viewport; the steps and the commands still run with it.
  if (width <= 0 || height <= 0) return;
  pixelsPerCssPixel_ = pixelsPerCssPixel > 0 ? pixelsPerCssPixel : 1;
  // The view is the whole page, as the window's is the whole window: the canvas takes the page's shape
  // and the board camera fits the board to it.
  viewport_[0] = 0;
  viewport_[1] = 0;
  viewport_[2] = width;
  viewport_[3] = height;
  Screen::SetSize(width, height);
#ifdef __EMSCRIPTEN__
  // The page's safe-area insets in canvas pixels (a notch, rounded corners): the interface and the board
  // keep clear of them while the backdrop runs under them.
  float inset[4];
  for (int i = 0; i < 4; ++i) {
    inset[i] = static_cast<float>(EM_ASM_DOUBLE(
        {
          return (Module.velmoraInsets || [ 0, 0, 0, 0 ])[$0] || 0;
        },
        i));
  }
  Screen::SetSafeInsets(inset[0], inset[1], inset[2], inset[3]);
#endif
  Screen::SetDpiScale(pixelsPerCssPixel_);
}

void WebBackend::Pointer(float x, float y, bool down) {
  const float px = x - static_cast<float>(viewport_[0]);
  const float py = y - static_cast<float>(viewport_[1]);
  // Input takes y upwards from the bottom: in a viewport 800 high, a touch at y 100 is fed as 700.
  // The height is that of the last frame.
  Input::FeedPointer({px, static_cast<float>(viewport_[3]) - py}, down);
}

void WebBackend::Back() {
  if (focus_.Get()) {
    Unfocus(true);  // a field in focus takes the key for itself
    return;
  }
  Input::FeedBack();
}

void WebBackend::SetFocusedText(const std::string& text) {
  if (InputField* field = focus_.Get()) field->SetText(text);
}

void WebBackend::EndFocusedEdit() {
  Unfocus(true);
}

const std::string& WebBackend::FocusedText() const {
  // The result is a reference, so the case without a focus needs an empty string that outlives the
  // call.
  static const std::string kNone;
  InputField* field = focus_.Get();
  return field ? field->text.str() : kNone;
}

void WebBackend::FocusRect(float out[4]) const {
  out[0] = out[1] = out[2] = out[3] = 0;
  InputField* field = focus_.Get();
  if (!field) return;
  const Rect r = RectTransform::CanvasRectOf(field->gameObject());
  const Vector2 a = EventSystem::CanvasToScreen({r.x, r.y});
  const Vector2 b = EventSystem::CanvasToScreen({r.x + r.width, r.y + r.height});
  out[0] = viewport_[0] + std::min(a.x, b.x);
  // Screen y runs up, so the larger y is the top edge. With a height of 800 and edges at 100 and
  // 160, the top is 640 and the rect is 60 high.
  out[1] = viewport_[1] + (viewport_[3] - std::max(a.y, b.y));
  out[2] = std::fabs(b.x - a.x);
  out[3] = std::fabs(b.y - a.y);
}

void WebBackend::Unfocus(bool endEdit) {
  InputField* field = focus_.Get();
  // Cleared before EndEdit, so whatever that sets off already finds no field in focus, and a
  // nested Unfocus does nothing.
  focus_.Reset();
  if (field && endEdit) field->EndEdit();
}

void WebBackend::UpdateTextFocus() {
  InputField* field = focus_.Get();
  InputField* next = InputField::FocusAfterInput(field);
  if (next == field) return;
  // The old field's edit ends before the new one takes the focus. When there is no next field,
  // this alone leaves the focus empty.
  if (field) Unfocus(true);
  if (next) focus_ = next;
}

void WebBackend::RunSteps(int steps) {
  // Quit during a step stops the rest of the batch. The frame's commands are still built
  // afterwards.
  for (int i = 0; i < steps && !quit_; ++i) {
    if (i == 0) UpdateTextFocus();
    // The scene is asked for at each step, so a change made by the step before is picked up.
    if (Scene* scene = SceneManager::Current()) EventSystem::ProcessPointer(*scene);
    SceneManager::RunFrame(Time::kFixedStep);
    // A frame too short for a step never gets here, so its pointer events wait for the next frame
    // that runs one.
    if (i == 0) Input::EndFrame();  // the pointer events fed before this batch belong to its first step
    ++steps_;
  }
}

bool WebBackend::Frame(double elapsedSeconds, int width, int height, float pixelsPerCssPixel) {
  UpdateViewport(width, height, pixelsPerCssPixel);
  RunSteps(StepsFor(accumulator_, elapsedSeconds));
  BuildCommands();
  return !quit_;
}

// Leaves accumulator_ alone, so no real time is used up or added.
bool WebBackend::StepFrame(int width, int height, float pixelsPerCssPixel) {
  UpdateViewport(width, height, pixelsPerCssPixel);
  RunSteps(1);
  BuildCommands();
  return !quit_;
}

// An id is the text's index in strings_, so strings_ and stringIds_ must change together. Ids are
// sent as floats, which hold whole numbers of this size exactly.
int WebBackend::Intern(const std::string& text) {
  const auto it = stringIds_.find(text);
  if (it != stringIds_.end()) return it->second;
  // Label texts change (counters, timers); the table is dropped when it grows past any real need.
  if (strings_.size() > 20000) {
    strings_.clear();
    stringIds_.clear();
    VELMORA_PAGE({ Module.velmoraStringsReset(); }, 0);
  }
  const int id = static_cast<int>(strings_.size());
  strings_.push_back(text);
  stringIds_.emplace(text, id);
  return id;
}

const std::string& WebBackend::StringOf(int id) const {
  static const std::string kNone;
  // The -1 that PushImage writes for a plain rectangle also ends here as an empty string.
  return id >= 0 && id < static_cast<int>(strings_.size()) ? strings_[static_cast<size_t>(id)] : kNone;
}

// Appends one command, zeroed except for opaque white and a full fill, so callers write only what
// differs. The pointer is good until the next Push, which may move the array.
float* WebBackend::Push(DrawOp op) {
  commands_.resize(commands_.size() + kDrawFloats, 0.0f);
  float* c = commands_.data() + commands_.size() - kDrawFloats;
  c[kKind] = static_cast<float>(op);
  c[kR] = c[kG] = c[kB] = c[kA] = 1;
  c[kFillAmount] = 1;
  return c;
}

// The camera's position lands in the middle of the view, and y is turned over. In an 800 x 600
// view at 50 pixels per unit, a point 2 right of and 1 above the camera is at (500, 250).
Vector2 WebBackend::WorldToPixels(Vector3 world) const {
  return {viewport_[0] + width_ * 0.5f + (world.x - eye_.x) * pixelsPerUnit_,
          viewport_[1] + height_ * 0.5f - (world.y - eye_.y) * pixelsPerUnit_};
}

// canvasOrigin_ is measured from the bottom of the screen. With a height of 600, an origin of (0,
// 20) and a scale of 2, canvas point (10, 30) is at (20, 520).
Vector2 WebBackend::CanvasToPixels(Vector2 canvas) const {
  return {viewport_[0] + canvasOrigin_.x + canvas.x * canvasScale_,
          viewport_[1] + height_ - (canvasOrigin_.y + canvas.y * canvasScale_)};
}

namespace {

// The axis-aligned bounds of a rect turned about its pivot.
void TurnedBounds(const float* c, float out[4]) {
  const float a = c[WebBackend::kAngle] * Mathf::Deg2Rad;
  const float cs = std::cos(a), sn = std::sin(a);
  const float cx = c[WebBackend::kX] + c[WebBackend::kPivotX],
              cy = c[WebBackend::kY] + c[WebBackend::kPivotY];
  // Starts inside out, so the first corner sets all four bounds. A 4 x 2 rect turned 90 degrees
  // about its centre at (10, 10) gives x 9 to 11 and y 8 to 12.
  out[0] = out[1] = 1e30f;
  out[2] = out[3] = -1e30f;
  const float xs[2] = {-c[WebBackend::kPivotX], c[WebBackend::kW] - c[WebBackend::kPivotX]};
  const float ys[2] = {-c[WebBackend::kPivotY], c[WebBackend::kH] - c[WebBackend::kPivotY]};
  for (float dx : xs) {
    for (float dy : ys) {
      const float x = cx + dx * cs - dy * sn, y = cy + dx * sn + dy * cs;
      out[0] = std::min(out[0], x);
      out[1] = std::min(out[1], y);
      out[2] = std::max(out[2], x);
      out[3] = std::max(out[3], y);
    }
  }
}

}  // namespace

// The sprite's pivot counts from the bottom and the command's from the top, hence 1 - pivot.y. A
// 200 x 100 pixel sprite with pivot (0.5, 0) at pixel (400, 300) gets its top left at (300, 200).
// Only geometry fields are written, so BuildCommands can also place masks in a scratch array.
void WebBackend::PlaceWorld(const DrawItem& item, Vector2 pivot, float* c) const {
  const float w = item.size.x * pixelsPerUnit_, h = item.size.y * pixelsPerUnit_;
  const Vector2 at = WorldToPixels(item.position);
  c[kW] = w;
  c[kH] = h;
  c[kPivotX] = pivot.x * w;
  c[kPivotY] = (1 - pivot.y) * h;
  c[kX] = at.x - c[kPivotX];
  c[kY] = at.y - c[kPivotY];
  c[kAngle] = -item.rotationZ;
}

void WebBackend::PushWorldSprite(const DrawItem& item) {
  const float w = item.size.x * pixelsPerUnit_, h = item.size.y * pixelsPerUnit_;
  // Anything thinner than a twentieth of a pixel is dropped before it takes a command or an id.
  if (w < 0.05f || h < 0.05f || item.sprite.empty()) return;
  Vector2 pivot = PivotOf(item.sprite);
  if (item.flipX) pivot.x = 1 - pivot.x;  // mirrored about the pivot, as the sprite's mesh is
  float* c = Push(DrawOp::Sprite);
  c[kId] = static_cast<float>(Intern(item.sprite.str()));
  PlaceWorld(item, pivot, c);
  c[kFlip] = item.flipX ? 1 : 0;
  c[kR] = item.color.r;
  c[kG] = item.color.g;
  c[kB] = item.color.b;
  c[kA] = item.color.a;
  if (item.maskInteraction == SpriteMaskInteraction::None) return;
  float bounds[4];
  TurnedBounds(c, bounds);
  // The command is already placed, so these bounds are in output pixels like the mask boxes.
  const Mask* mask = MaskFor(item, {bounds[0], bounds[1], bounds[2], bounds[3]});
  if (!mask) {
    // Inside no mask: nothing of it shows when it is to be seen only inside one.
    if (item.maskInteraction == SpriteMaskInteraction::VisibleInsideMask)
      commands_.resize(commands_.size() - kDrawFloats);
    return;
  }
  // The clip is the mask's upright bounding box, so a turned mask clips by its bounds and not by
  // its outline.
  c[kClip] = item.maskInteraction == SpriteMaskInteraction::VisibleInsideMask ? 1 : 2;
  c[kClipX0] = mask->box.x0;
  c[kClipY0] = mask->box.y0;
  c[kClipX1] = mask->box.x1;
  c[kClipY1] = mask->box.y1;
}

void WebBackend::PushWorldText(const DrawItem& item) {
  const Vector2 at = WorldToPixels(item.position);
  float* c = Push(DrawOp::Text);
  c[kId] = static_cast<float>(Intern(item.text));
  c[kFontPx] = std::round(item.size.y * pixelsPerUnit_);
  c[kW] = 0;  // no wrapping
  // Text carries the item's own point here, not a top left corner; PushText does the same with its
  // centre.
  c[kX] = at.x;
  c[kY] = at.y;
  c[kAngle] = -item.rotationZ;
  c[kAlign] = 1;
  c[kR] = item.color.r;
  c[kG] = item.color.g;
  c[kB] = item.color.b;
  c[kA] = item.color.a;
}

void WebBackend::PushImage(const DrawItem& item) {
  // The amount counts only with a fill method; without one the image is whole even if fillAmount
  // is 0.
  const float fill = item.fillMethod == ImageFillMethod::None ? 1.0f : Mathf::Clamp01(item.fillAmount);
  if (fill <= 0) return;
  const float w = item.size.x * canvasScale_, h = item.size.y * canvasScale_;
  const Vector2 centre = CanvasToPixels(item.position.XY());
  float* c = Push(item.sprite.empty() ? DrawOp::Rect : DrawOp::Sprite);
  // 0 is a real id, so an image without a sprite needs -1.
  c[kId] = item.sprite.empty() ? -1.0f : static_cast<float>(Intern(item.sprite.str()));
  c[kX] = centre.x - w * 0.5f;
  c[kY] = centre.y - h * 0.5f;
  c[kW] = w;
  c[kH] = h;
  c[kPivotX] = w * 0.5f;
  c[kPivotY] = h * 0.5f;
  c[kAngle] = -item.rotationZ;
  c[kR] = item.color.r;
  c[kG] = item.color.g;
  c[kB] = item.color.b;
  c[kA] = item.color.a;
  c[kFill] = static_cast<float>(item.fillMethod);
  c[kFillAmount] = fill;
}

void WebBackend::PushText(const DrawItem& item) {
  const float w = item.size.x * canvasScale_, h = item.size.y * canvasScale_;
  const Vector2 centre = CanvasToPixels(item.position.XY());
  float* c = Push(DrawOp::Text);
  c[kId] = static_cast<float>(Intern(item.text));
  c[kFontPx] = std::round(item.fontSize * canvasScale_);
  c[kX] = centre.x;
  c[kY] = centre.y;
  c[kW] = w;
  c[kH] = h;
  c[kAngle] = -item.rotationZ;
  c[kAlign] = item.alignment == TextAlign::Left ? 0.0f : item.alignment == TextAlign::Right ? 2.0f : 1.0f;
  c[kR] = item.color.r;
  c[kG] = item.color.g;
  c[kB] = item.color.b;
  c[kA] = item.color.a;
}

// Rebuilds the whole list every frame, even when no step ran. It starts with the clear command,
// and the items follow in draw list order.
void WebBackend::BuildCommands() {
  commands_.clear();
  Scene* scene = SceneManager::Current();
  const Camera* camera = scene ? Camera::main() : nullptr;
  width_ = viewport_[2];
  height_ = viewport_[3];
  if (scene) {
    BuildDrawList(*scene, drawList_);
  } else {
    drawList_.clear();
  }
  if (camera) {
    eye_ = camera->transform().position();
    // orthographicSize is half the view's height in units: 600 pixels with a size of 5 give 60
    // pixels per unit.
    pixelsPerUnit_ = camera->orthographicSize > 0 ? height_ / (2 * camera->orthographicSize) : 1;
  }
  // Where the canvas lies on the screen (inside the safe area), exactly as taps are read.
  const Vector2 size = Canvas::Size();
  canvasOrigin_ = EventSystem::CanvasToScreen({0, 0});
  // Output pixels per canvas unit, used for both axes: a canvas 1000 wide lying from x 40 to 540
  // gives 0.5.
  canvasScale_ = (EventSystem::CanvasToScreen({size.x, 0}).x - canvasOrigin_.x) / size.x;

  // The view starts in the camera's colour; the page skips what an opaque full-view picture covers.
  float* clear = Push(DrawOp::Clear);
  clear[kX] = static_cast<float>(viewport_[0]);
  clear[kY] = static_cast<float>(viewport_[1]);
  clear[kW] = static_cast<float>(width_);
  clear[kH] = static_cast<float>(height_);
  if (camera) {
    // Alpha is not copied, so the clear stays opaque whatever the camera's colour says.
    clear[kR] = camera->backgroundColor.r;
    clear[kG] = camera->backgroundColor.g;
    clear[kB] = camera->backgroundColor.b;
  } else {
    clear[kR] = clear[kG] = clear[kB] = 0;
  }

  // Masks are gathered in a pass of their own, since a sprite may come before its mask in the
  // list. They point into drawList_, which must not change until the sprites are pushed.
  masks_.clear();
  if (camera) {
    for (const DrawItem& item : drawList_) {
      if (item.kind != DrawKind::Mask) continue;
      float q[kDrawFloats] = {};
      PlaceWorld(item, PivotOf(item.sprite), q);
      float b[4];
      TurnedBounds(q, b);
      masks_.push_back({&item, {b[0], b[1], b[2], b[3]}});
    }
  }
  for (const DrawItem& item : drawList_) {
    switch (item.kind) {
      case DrawKind::Sprite:
        // World items need the camera's scale and are skipped without one; images and texts of the
        // interface are still drawn.
        if (camera) PushWorldSprite(item);
        break;
      case DrawKind::WorldText:
        if (camera) PushWorldText(item);
        break;
      case DrawKind::Image:
        PushImage(item);
        break;
      case DrawKind::Text:
        PushText(item);
        break;
      case DrawKind::Mask:
        break;
    }
  }
}

void WebBackend::OpenURL(const std::string& url) {
  // UTF8ToString copies the text during the call, so the pointer need not outlive it.
  VELMORA_PAGE({ Module.velmoraOpenURL(UTF8ToString($0)); }, url.c_str());
}

void WebBackend::Vibrate() {
  VELMORA_PAGE({ Module.velmoraVibrate(); }, 0);
}

void WebBackend::PlayClip(const std::string& clip, float volume, bool oneShot, bool loop,
                          const AudioSource* source) {
  (void)oneShot;
  // The source's address goes over as a number, and StopSource sends the same number, so both
  // calls name the same source.
  VELMORA_PAGE({ Module.velmoraPlay(UTF8ToString($0), $1, $2, $3); }, clip.c_str(), volume, loop ? 1 : 0,
               reinterpret_cast<uintptr_t>(source));
}

void WebBackend::StopSource(const AudioSource* source) {
  VELMORA_PAGE({ Module.velmoraStop($0); }, reinterpret_cast<uintptr_t>(source));
}

}  // namespace engine
