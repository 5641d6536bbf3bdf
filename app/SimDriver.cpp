/*
 * Runs a script one line at a time: the comment is cut, the first word picks a handler from the
 * command registry, and the handler gets the remaining text both split and verbatim. Handlers act
 * on the headless backend or the preferences, and the first failure ends the run with a nonzero
 * code. A dump calls the registered members in order and builds one JSON object from their values.
 * The constructor sets up runtime, backend, log and data folder before it fills the registries,
 * engine entries first, and the destructor ends the runtime before the things its teardown still
 * uses.
 */
#include "app/SimDriver.h"

#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <istream>
#include <ostream>
#include <system_error>
#include <unordered_set>

#include "app/SimAds.h"
#include "app/SimCommands.h"
#include "app/SimOnline.h"
#include "core/PrefKeys.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/NumberText.h"
#include "engine/PreferencesStore.h"
#include "engine/Prefs.h"
#include "engine/PrefsDump.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Settings.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Toggle.h"
#include "engine/headless/HeadlessBackend.h"

namespace velmora::sim {

namespace {

// '\r' counts as blank so that scripts saved with CRLF line ends work: getline removes only the
// '\n'. Splitting, trimming and RestAfter share this test and so agree on where words end.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// '#' at the start of a word opens a comment, so "frames 30  # settle" works while "#ff0000" inside a
// word (or a quoted JSON string) stays text.
std::string StripComment(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || IsBlank(line[i - 1]))) return line.substr(0, i);
  }
  return line;
}

// For an all-blank string the first loop moves b up to e, the second does nothing, and the result
// is empty.
std::string Trim(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    const size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    // Trailing blanks leave start at the end of the text, and this test keeps them from adding an
    // empty word.
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

std::string Quoted(const std::string& s) {
  return SimDriver::Echo(s);
}

// Editors on some systems start a saved text with a UTF-8 byte-order mark.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// The value that Dump leaves out, for members with nothing to show yet.
engine::Json Discarded() {
  return engine::Json(engine::Json::value_t::discarded);
}

// The first object called `name` (tree order, inactive ones too) that carries a T. `found` tells a
// missing name apart from a name without that component.
template <typename T>
T* FindControl(const std::string& name, bool& found) {
  found = false;
  engine::Scene* scene = engine::SceneManager::Current();
  if (!scene) return nullptr;
  for (engine::GameObject* object : scene->FindAllIncludingInactive(name)) {
    found = true;
    // The search goes on past objects of that name without a T, so a label and a button that share
    // a name still give the button.
    if (T* control = object->GetComponent<T>()) return control;
  }
  return nullptr;
}

// Containers without one of these components get no entry of their own, but CollectUi still walks
// their children.
bool IsInterfaceObject(const engine::GameObject& object) {
  return object.GetComponent<engine::Button>() || object.GetComponent<engine::Toggle>() ||
         object.GetComponent<engine::Image>() || object.GetComponent<engine::Text>() ||
         object.GetComponent<engine::InputField>() || object.GetComponent<engine::RectTransform>();
}

// `seen` holds the names in `ui`: an ordered object looks a key up by walking its members, which for the
// level list's hundreds of entries made every dump quadratic.
void CollectUi(const engine::GameObject& object, bool underCanvas, engine::Json& ui,
               std::unordered_set<std::string>& seen) {
  // A destroyed object is skipped together with its whole subtree.
  if (object.isDestroyed()) return;
  // The flag is a by-value copy, so it reaches the canvas itself and everything below it but not
  // its siblings.
  underCanvas = underCanvas || object.GetComponent<engine::Canvas>() != nullptr;
  // The first object of a name in tree order gets the entry, even an inactive one; later ones with
  // that name add nothing.
  if (underCanvas && !object.name().empty() && !seen.count(object.name()) && IsInterfaceObject(object)) {
    engine::Json entry = engine::Json::object();
    entry["active"] = object.activeInHierarchy();
    const auto* button = object.GetComponent<engine::Button>();
    const auto* toggle = object.GetComponent<engine::Toggle>();
    // The object's own text wins, then the input field's content, then a button's child label. An
    // object with none of these has no "text" member at all.
    if (const auto* text = object.GetComponent<engine::Text>()) {
      entry["text"] = text->text;
    } else if (const auto* field = object.GetComponent<engine::InputField>()) {
      entry["text"] = field->text;
    } else if (button) {
      // A button's caption is usually a child label.
      for (const auto& child : object.children()) {
        // Only direct children are looked at, and the first living one with a text gives the
        // caption.
        if (child->isDestroyed()) continue;
        if (const auto* label = child->GetComponent<engine::Text>()) {
          entry["text"] = label->text;
          break;
        }
      }
    }
    // An object that carries both controls reports the button's state. A plain image or text gets
    // no "interactable" member.
    if (button) {
      entry["interactable"] = button->interactable;
    } else if (toggle) {
      entry["interactable"] = toggle->interactable;
    }
    seen.insert(object.name());
    // Appended without the ordered object's own look-up: the name is known to be new.
    static_cast<engine::Json::object_t::Container&>(ui.get_ref<engine::Json::object_t&>())
        .emplace_back(object.name(), std::move(entry));
  }
  // Children are visited even when this object got no entry, with the same `ui` and `seen`, so
  // names stay unique over the whole tree.
  for (const auto& child : object.children()) CollectUi(*child, underCanvas, ui, seen);
}

// A folder of its own for the local service files of one run.
std::string MakeTempFolder() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "velmora-sim-XXXXXX").string();
  // mkdtemp creates the folder and writes its final name over the X's in place, which is why it
  // needs the string's writable buffer. An empty result tells the constructor to fall back.
  if (!mkdtemp(pattern.data())) return "";
  return pattern;
}

}  // namespace

// An empty folder name selects the branch that makes a temporary folder.
SimDriver::SimDriver(std::ostream& out, std::ostream& err) : SimDriver(out, err, std::string()) {}

SimDriver::SimDriver(std::ostream& out, std::ostream& err, const std::string& dataFolder)
    : out_(out), err_(err), log_(std::make_unique<engine::MemoryLogSink>()) {
  // Every run is a fresh launch in a runtime of its own, even when several drivers run in one process (the
  // tests); local files go where the launching runtime keeps them when no folder of our own can be made.
  previousDataPath_ = engine::Application::dataPath();
  // The old data path has to be read before this line, while the launching runtime is still the
  // current one.
  runtime_ = std::make_unique<engine::RuntimeScope>(engine::RuntimeOptions{.dataFolder = previousDataPath_});
  backend_ = std::make_unique<engine::HeadlessBackend>();
  // The sink is added before the folder is made, so the error logged when that fails shows in the
  // first dump. The driver keeps ownership and must take the sink out again before log_ goes.
  engine::Debug::AddSink(log_.get());

  // tempFolder_ stays empty in this branch, so the destructor leaves the caller's folder alone.
  if (!dataFolder.empty()) {
    dataPath_ = dataFolder;
    engine::Application::SetDataPath(dataPath_);
    engine::RealtimeDatabase::Use(std::make_unique<engine::LocalRealtimeDatabase>(":memory:"));
  } else {
    tempFolder_ = MakeTempFolder();
    if (tempFolder_.empty()) {
      engine::Debug::LogError("velmora-sim: cannot make a temporary data folder; local files go to " +
                              previousDataPath_);
      // tempFolder_ is empty here too, which keeps the destructor from deleting the launching
      // runtime's folder.
      dataPath_ = previousDataPath_;
    } else {
      dataPath_ = tempFolder_;
    }
    // The path is set before the database is chosen, the same order as in OpenPrefs.
    engine::Application::SetDataPath(dataPath_);
    UseConfiguredDatabase();
  }

  // The engine's members come first because the later calls place theirs before "ui" or "sounds"
  // by name; with those missing, the new members would simply be appended. The ads come last, so
  // that a "locked" member added by an earlier call is found.
  AddEngineCommands();
  AddEngineMembers();
  AddGameToSim(*this);
  AddOnlineToSim(*this);
  AddAdsToSim(*this);
}

SimDriver::~SimDriver() {
  // The runtime goes first, with the backend still installed and the log still read: its scene's teardown
  // may log, play or write preferences; then it closes the file of --prefs and the database.
  engine::Runtime& runtime = runtime_->runtime();
  runtime.AtTeardown([this] { backend_.reset(); });
  runtime_.reset();
  // The sink stays in place until the runtime has ended, so teardown messages still have a living
  // target.
  engine::Debug::RemoveSink(log_.get());
  // The folder goes last, once the runtime has closed its files. The error_code form reports a
  // failed removal instead of throwing, and a throw from a destructor would end the process.
  if (!tempFolder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(tempFolder_, ec);
  }
}

bool SimDriver::OpenPrefs(const std::string& file, std::string& error) {
  if (file.empty()) {
    error = "the preferences file name is empty";
    return false;
  }
  auto store = engine::PreferencesStore::Open(file);
  // A store that is in memory although a file was asked for means the file could not be opened.
  // Returning here leaves the current preferences store in use.
  if (store->IsInMemory() && file != ":memory:") {
    error = "cannot use the preferences file '" + file + "': " + store->OpenError();
    return false;
  }
  engine::PlayerPrefs::Use(std::move(store));
  // For "/tmp/a/p.db" the data path becomes "/tmp/a"; a bare "p.db" resolves against the working
  // directory first. The temporary folder is no longer the data path then, but tempFolder_ still
  // names it and the destructor removes it.
  if (file != ":memory:") {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(file, ec).parent_path();
    // If the folder cannot be worked out, the preferences are switched all the same and the data
    // path stays as it was.
    if (!ec && !folder.empty()) {
      dataPath_ = folder.string();
      engine::Application::SetDataPath(dataPath_);
      UseConfiguredDatabase();
    }
  }
  return true;
}

void SimDriver::AddCommand(const std::string& name, Handler handler) {
  // A replaced handler keeps its place in the list, and names stay unique, so the lookup in Run
  // has one possible match.
  for (auto& entry : commands_) {
    if (entry.first == name) {
      entry.second = std::move(handler);
      return;
    }
  }
  commands_.emplace_back(name, std::move(handler));
}

void SimDriver::AddDumpMember(const std::string& name, DumpValue value, const std::string& before) {
  for (Member& m : members_) {
    if (m.name == name) {
      // `before` is ignored for a name that is already present.
      m.value = std::move(value);
      return;
    }
  }
  // find_if gives end() when no member has that name, so the insert becomes an append. With the
  // default anchor, adding A and then B gives ui, A, B, sounds: each lands directly before
  // "sounds" and so after the earlier one.
  auto at = std::find_if(members_.begin(), members_.end(), [&](const Member& m) { return m.name == before; });
  members_.insert(at, Member{name, std::move(value)});
}

int SimDriver::Run(std::istream& script) {
  // Cleared so that a driver whose last script ended with `quit` can run another.
  stop_ = false;
  std::string line;
  int number = 0;
  while (!stop_ && std::getline(script, line)) {
    // Blank and comment lines are counted too, so the number in an error message matches the line
    // in the script file.
    ++number;
    // sizeof includes the terminating zero, so the mark is 4 - 1 = 3 bytes. A first line shorter
    // than that just compares unequal.
    if (number == 1 && line.compare(0, sizeof kByteOrderMark - 1, kByteOrderMark) == 0) {
      line.erase(0, sizeof kByteOrderMark - 1);
    }
    const std::string text = Trim(StripComment(line));
    if (text.empty()) continue;
    size_t nameEnd = 0;
    while (nameEnd < text.size() && !IsBlank(text[nameEnd])) ++nameEnd;
    const std::string name = text.substr(0, nameEnd);
    // For "prefs-set name string a  b" the name is "prefs-set" and the rest is "name string a  b",
    // with the double blank kept for handlers that take free text.
    const std::string rest = Trim(text.substr(nameEnd));

    auto it = std::find_if(commands_.begin(), commands_.end(),
                           [&](const std::pair<std::string, Handler>& c) { return c.first == name; });
    if (it == commands_.end()) {
      err_ << "error: line " << number << ": unknown command " << Quoted(name) << "\n";
      // An unknown command stops the script; later lines are not tried.
      return 2;
    }
    std::string error;
    bool ok = false;
    // A thrown exception is a failure inside the program and gives 1, while a handler that returns
    // false blames the script and gives 2.
    try {
      ok = it->second(Words(rest), rest, error);
    } catch (const std::exception& e) {
      err_ << "error: line " << number << ": " << name << " failed: " << e.what() << "\n";
      return 1;
    }
    if (!ok) {
      // A handler may return false without a message; the command's name then stands in for it.
      err_ << "error: line " << number << ": " << (error.empty() ? name + ": failed" : error) << "\n";
      return 2;
    }
  }
  out_.flush();
  return 0;
}

engine::Json SimDriver::Dump() {
  engine::Json dump = engine::Json::object();
  for (const Member& m : members_) {
    // Members run in print order, and those that take a list empty it, so a Dump() made from code
    // uses up lines the next `dump` command would have shown. A member without a function counts
    // as discarded.
    engine::Json value = m.value ? m.value() : Discarded();
    if (!value.is_discarded()) dump[m.name] = std::move(value);
  }
  return dump;
}

void SimDriver::RunFrames(int frames) {
  // Zero frames is a valid request that does nothing, so "frames 0" and "advance 0" succeed
  // without touching the backend.
  if (frames > 0) backend_->Step(frames);
}

// Handlers call this after the argument check, so a malformed line is reported as such even when
// no scene is loaded.
bool SimDriver::RequireScene(std::string& error) const {
  if (engine::SceneManager::Current()) return true;
  error = "no scene is loaded";
  return false;
}

// The handlers capture `this`, which holds because the driver owns them and cannot be copied.
void SimDriver::AddEngineCommands() {
  AddCommand("frames", [this](const std::vector<std::string>& args, const std::string&, std::string& error) {
    if (!CheckArgCount(args, 1, 1, "frames N", error)) return false;
    int n = 0;
    if (!ParseInt(args[0], n)) {
      error = "frames: " + Quoted(args[0]) + " is not a whole number";
      return false;
    }
    if (n < 0) {
      error = "frames: the frame count must not be negative";
      return false;
    }
    // The limit is read when the command runs, so SetMaxFrames also affects handlers registered
    // earlier.
    if (n > maxFrames_) {
      error = "frames: " + std::to_string(n) + " is above the limit of " + std::to_string(maxFrames_) +
              " frames in one command";
      return false;
    }
    RunFrames(n);
    return true;
  });

  AddCommand("advance", [this](const std::vector<std::string>& args, const std::string&, std::string& error) {
    if (!CheckArgCount(args, 1, 1, "advance SECONDS", error)) return false;
    double seconds = 0;
    if (!ParseDouble(args[0], seconds)) {
      error = "advance: " + Quoted(args[0]) + " is not a number";
      return false;
    }
    if (seconds < 0) {
      error = "advance: the time must not be negative";
      return false;
    }
    const int frames = FramesFor(seconds);
    // Negative times were refused above, so a negative count here can only be FramesFor's sign for
    // a number too large for an int. With the default limit the message says 216000 / 60 = 3600
    // seconds.
    if (frames < 0 || frames > maxFrames_) {
      error = "advance: " + Quoted(args[0]) + " seconds is above the limit of " +
              std::to_string(maxFrames_ / FramesFor(1.0)) + " seconds in one command";
      return false;
    }
    RunFrames(frames);
    return true;
  });

  AddCommand("prefs-set",
             [](const std::vector<std::string>& args, const std::string& rest, std::string& error) {
               const std::string usage = "prefs-set KEY int|float|string VALUE";
               // With fewer than three words this check cannot pass, so it returns false with the
               // usage message.
               if (args.size() < 3) return CheckArgCount(args, 3, 3, usage, error);
               const std::string& key = args[0];
               const std::string& type = args[1];
               if (type == "string") {
                 // The value is cut from the verbatim text, so "prefs-set name string a  b" stores
                 // "a  b". This is why the word count has no upper limit until the type is known
                 // not to be string.
                 engine::PlayerPrefs::SetString(key, RestAfter(rest, 2));
                 return true;
               }
               if (type != "int" && type != "float") {
                 error = "prefs-set: unknown type " + Quoted(type) + " (int, float or string)";
                 return false;
               }
               if (!CheckArgCount(args, 3, 3, usage, error)) return false;
               if (type == "int") {
                 int value = 0;
                 if (!ParseInt(args[2], value)) {
                   error = "prefs-set: " + Quoted(args[2]) + " is not an int";
                   return false;
                 }
                 engine::PlayerPrefs::SetInt(key, value);
               } else {
                 float value = 0;
                 if (!ParseFloat(args[2], value)) {
                   error = "prefs-set: " + Quoted(args[2]) + " is not a float";
                   return false;
                 }
                 engine::PlayerPrefs::SetFloat(key, value);
               }
               return true;
             });

  AddCommand("prefs-delete-all",
             [](const std::vector<std::string>& args, const std::string&, std::string& error) {
               if (!CheckArgCount(args, 0, 0, "prefs-delete-all", error)) return false;
               engine::PlayerPrefs::DeleteAll();
               return true;
             });

  AddCommand("dump", [this](const std::vector<std::string>& args, const std::string&, std::string& error) {
    if (!CheckArgCount(args, 0, 0, "dump", error)) return false;
    out_ << engine::ToCompactJson(Dump()) << "\n";
    // Flushed per dump, so a program reading the output through a pipe gets the line while the
    // script is still running.
    out_.flush();
    return true;
  });

  AddCommand("quit", [this](const std::vector<std::string>& args, const std::string&, std::string& error) {
    if (!CheckArgCount(args, 0, 0, "quit", error)) return false;
    // Only sets the flag; Run tests it before it reads the next line, then flushes and returns 0.
    stop_ = true;
    return true;
  });

  // Controls are used as a player would: an inactive or non-interactable control ignores the press,
  // which is game behaviour and shows in the dump, not a script error.
  AddCommand("back", [this](const std::vector<std::string>& args, const std::string&, std::string& error) {
    if (!CheckArgCount(args, 0, 0, "back", error) || !RequireScene(error)) return false;
    backend_->PressBack();  // the phone's back key, then one frame
    RunFrames(1);
    return true;
  });

  AddCommand("press", [this](const std::vector<std::string>& args, const std::string&, std::string& error) {
    if (!CheckArgCount(args, 1, 1, "press NAME", error) || !RequireScene(error)) return false;
    bool found = false;
    engine::Button* button = FindControl<engine::Button>(args[0], found);
    if (!button) {
      error = found ? "press: object " + Quoted(args[0]) + " has no button"
                    : "press: no object is called " + Quoted(args[0]);
      return false;
    }
    button->Press();
    // The frame lets the game react to the press before the next command looks at the result.
    RunFrames(1);
    return true;
  });

  AddCommand("toggle", [this](const std::vector<std::string>& args, const std::string&, std::string& error) {
    if (!CheckArgCount(args, 2, 2, "toggle NAME on|off", error)) return false;
    // The wanted state is checked before the scene, so a misspelt word is reported whether or not
    // one is loaded.
    if (args[1] != "on" && args[1] != "off") {
      error = "toggle: expected on or off, got " + Quoted(args[1]);
      return false;
    }
    if (!RequireScene(error)) return false;
    bool found = false;
    engine::Toggle* toggle = FindControl<engine::Toggle>(args[0], found);
    if (!toggle) {
      error = found ? "toggle: object " + Quoted(args[0]) + " has no toggle"
                    : "toggle: no object is called " + Quoted(args[0]);
      return false;
    }
    // A tap flips the toggle; one already in the asked state is left alone.
    if (toggle->isOn != (args[1] == "on")) toggle->Press();
    // The frame runs even when the toggle was left alone, so the command costs the same game time
    // in both cases.
    RunFrames(1);
    return true;
  });

  AddCommand("type",
             [this](const std::vector<std::string>& args, const std::string& rest, std::string& error) {
               // The text may have any number of words, including none: "type name" alone gives an
               // empty text and clears the field.
               if (!CheckArgCount(args, 1, SIZE_MAX, "type NAME TEXT", error) || !RequireScene(error))
                 return false;
               bool found = false;
               engine::InputField* field = FindControl<engine::InputField>(args[0], found);
               if (!field) {
                 error = found ? "type: object " + Quoted(args[0]) + " has no input field"
                               : "type: no object is called " + Quoted(args[0]);
                 return false;
               }
               // A field that cannot be edited ignores the text and the command still succeeds.
               // Unlike press and toggle, no frame runs here; a script that needs one adds "frames
               // 1".
               if (field->interactable && field->enabled() && field->gameObject()->activeInHierarchy()) {
                 field->SetText(RestAfter(rest, 1));
               }
               return true;
             });
}

engine::Json SimDriver::UiMember() const {
  engine::Scene* scene = engine::SceneManager::Current();
  if (!scene) return Discarded();
  engine::Json ui = engine::Json::object();
  // One set serves all roots, so a name used under two canvases is listed once, from the earlier
  // root.
  std::unordered_set<std::string> seen;
  for (const auto& root : scene->roots()) CollectUi(*root, false, ui, seen);
  return ui;
}

void SimDriver::AddEngineMembers() {
  // An empty `before` appends: the engine's own members go in their final order.
  AddDumpMember(
      "frame", [this] { return engine::Json(backend_->frame()); }, "");
  AddDumpMember(
      "time", [] { return engine::Json(engine::Time::timeAsDouble()); }, "");
  AddDumpMember(
      "ui", [this] { return UiMember(); }, "");
  AddDumpMember(
      "sounds", [this] { return engine::Json(backend_->TakeSounds()); }, "");
  // The default anchor would put this member ahead of "sounds", hence the explicit empty string
  // here and below.
  AddDumpMember(
      "vibrations", [this] { return engine::Json(backend_->TakeVibrations()); }, "");
  AddDumpMember(
      "urls", [this] { return engine::Json(backend_->TakeUrls()); }, "");
  AddDumpMember(
      "quit", [this] { return engine::Json(backend_->quitRequested()); }, "");
  AddDumpMember(
      "log",
      [this] {
        // Each captured line becomes a pair of level name and message, and Take empties the
        // capture, so a dump shows what was logged since the previous one.
        engine::Json lines = engine::Json::array();
        for (const auto& line : log_->Take()) {
          lines.push_back(engine::Json::array({engine::LogLevelName(line.first), line.second}));
        }
        return lines;
      },
      "");
  AddDumpMember(
      "prefs",
      [] {
        engine::Json prefs = engine::PlayerPrefs::Store().Dump().json;
        // The scores service's token lets whoever holds it write this player's record: a dump is pasted
        // into bug reports, so it says the token is there without showing it.
        auto token = prefs.find(velmora::prefkeys::LOGIN_TOKEN);
        // This changes the local JSON only; the stored preference keeps its value and the game can
        // go on using it. An entry that holds no string is left as it is.
        if (token != prefs.end() && token->contains("string")) (*token)["string"] = "<redacted>";
        return prefs;
      },
      "");
}

bool SimDriver::CheckArgCount(const std::vector<std::string>& args, size_t min, size_t max,
                              const std::string& usage, std::string& error) {
  if (args.size() >= min && args.size() <= max) return true;
  // The command's name is the usage text up to its first blank, "frames" from "frames N". Without
  // a blank, find gives npos and the whole text is taken, as for "dump".
  const std::string command = usage.substr(0, usage.find(' '));
  error = command + ": " + (args.size() < min ? "missing argument" : "too many arguments") +
          " (usage: " + usage + ")";
  return false;
}

bool SimDriver::ParseInt(const std::string& word, int& out) {
  const char* begin = word.data();
  const char* end = begin + word.size();
  if (begin != end && *begin == '+') ++begin;  // from_chars refuses a leading '+'
  int value = 0;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // ptr must reach the end, so "12abc" is refused and not read as 12. An empty word, a lone "+"
  // and a value beyond int such as 3000000000 fail too, and `out` is then left unchanged.
  if (ec != std::errc() || ptr != end || begin == end) return false;
  out = value;
  return true;
}

bool SimDriver::ParseDouble(const std::string& word, double& out) {
  const char* begin = word.data();
  const char* end = begin + word.size();
  if (begin != end && *begin == '+') ++begin;
  double value = 0;
  // The finite test refuses infinities and NaN, which would slip through the callers' range
  // checks: a NaN is not below zero.
  if (!engine::ParseWholeDouble(std::string_view(begin, static_cast<size_t>(end - begin)), value) ||
      !std::isfinite(value))
    return false;
  out = value;
  return true;
}

bool SimDriver::ParseFloat(const std::string& word, float& out) {
  double value = 0;
  // The bound is the largest finite float. Converting a double beyond it, such as 1e39, is
  // undefined behaviour in C++, so the test has to come before the cast.
  if (!ParseDouble(word, value) || std::fabs(value) > 3.4028234663852886e38) return false;
  out = static_cast<float>(value);
  return true;
}

// Walks over blanks and then a word, `words` times, and then over the blanks that follow: "name
// string a  b" after 2 words is "a  b". When there are fewer words, i stops at the end and the
// result is empty.
std::string SimDriver::RestAfter(const std::string& rest, size_t words) {
  size_t i = 0;
  for (size_t w = 0; w < words; ++w) {
    while (i < rest.size() && IsBlank(rest[i])) ++i;
    while (i < rest.size() && !IsBlank(rest[i])) ++i;
  }
  while (i < rest.size() && IsBlank(rest[i])) ++i;
  return rest.substr(i);
}

std::string SimDriver::Echo(const std::string& word) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "'";
  // The limit counts bytes of the word before escaping, so the printed form can be longer than
  // kEchoBytes.
  const size_t shown = word.size() < kEchoBytes ? word.size() : kEchoBytes;
  for (size_t i = 0; i < shown; ++i) {
    // Plain char may be signed; without this cast a byte above 0x7f could be negative, miss the
    // range test's meaning and give a negative index into kHex.
    const auto c = static_cast<unsigned char>(word[i]);
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      // Control bytes would steer the terminal; bytes above ASCII may be a character cut in half.
      out += "\\x";
      // The high half of the byte comes first: 0x1b gives 1 and then 11, printed as \x1b.
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += "'";
  // A word of 332 bytes shows 32 of them and ends with "(300 more bytes)".
  if (shown < word.size()) out += " (" + std::to_string(word.size() - shown) + " more bytes)";
  return out;
}

int SimDriver::FramesFor(double seconds) {
  // 0.1 * 60 is 6.000000000000001 in doubles; the tolerance keeps such products on their whole number.
  const double perSecond = std::round(1.0 / engine::Time::kFixedStep);
  // Rounding up makes the frames cover at least the time asked for: at 60 frames a second 0.51 s
  // is 30.6 and gives 31, while 0.5 s gives exactly 30.
  const double frames = std::ceil(seconds * perSecond - 1e-6);
  // Written as a negated comparison so that a NaN, for which any comparison is false, also ends up
  // as 0 along with negative times.
  if (!(frames >= 0)) return 0;
  // The cast below is undefined for a value that does not fit an int, so larger counts return -1,
  // which `advance` reports as above the limit.
  if (frames > 2147483647.0) return -1;
  return static_cast<int>(frames);
}

}  // namespace velmora::sim
