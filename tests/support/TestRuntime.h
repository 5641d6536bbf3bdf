#pragma once
// Every test of the suites runs in an engine runtime of its own: made before the fixture, torn down after
// it, so no test sees the scenes, preferences, settings, clock, ad screen, services or handles of another,
// and a fixture needs no reset calls of its own. Local files of the runtime (analytics log and the like)
// go to one temporary folder per test program.
//
// A test that wants a second, fresh runtime inside its own (a relaunch, a preferences file) opens one:
//
//   engine::RuntimeScope relaunch(velmora::test::Options({.prefsPath = file}));
#include <string>

#include "engine/Runtime.h"

namespace velmora::test {

// Ends the test's runtime and opens a fresh one, as a relaunch of the game: for a fixture whose SetUp is
// called again within one test. Whatever was installed in the old runtime (a backend) must be gone first.
void Relaunch();

// The temporary folder of this test program ("." until the first test starts).
const std::string& DataFolder();

// `options` with the program's data folder filled in where it is empty.
engine::RuntimeOptions Options(engine::RuntimeOptions options = {});

}  // namespace velmora::test
