// Prepended to velmora-sim's glue for node (cmake/Web.cmake). V8 compiles a module lazily by default:
// each function is compiled by Liftoff on the main thread at its first call, so a run's start (the data
// files' check, the scene build, SQLite's parser and virtual machine at the first statement) stops at
// well over a thousand first calls. Compiling the whole module when it is instantiated does the same
// work on V8's background threads, all at once; hot functions still move on to TurboFan as before.
// Only how the code is compiled changes, never what it does.
require("v8").setFlagsFromString("--no-wasm-lazy-compilation");
