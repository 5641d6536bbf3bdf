// Prepended to velmora-sim's glue for node (cmake/Web.cmake). V8 compiles a module lazily by default:
// each function is compiled by Liftoff on the main thread at its first call, so a run's start (the data
// files' check, the scene build, SQLite's parser and virtual machine at the first statement) stops at
// well over a thousand first calls. Compiling the whole module when it is instantiated does the same
// work on V8's background threads, all at once; hot functions still move on to TurboFan as before.
// Only how the code is compiled changes, never what it does.
require("v8").setFlagsFromString("--no-wasm-lazy-compilation");
// TurboFan may inline small wasm functions into their wasm callers (V8 marks this experimental and leaves
// it off by default; the parity runs check the output against the native build's byte for byte). A
// frame is many small calls from one function into another (a scene object's lookups, the handles, the
// components' updates) that the C++ compiler could not inline across files or libraries.
require("v8").setFlagsFromString("--wasm-inlining");

// The glue makes its /dev/random device at load, and asking whether a `crypto` object exists is what
// loads node's Web Crypto (a few milliseconds of every start). velmora-sim reads the host's own files
// (NODERAWFS), so that device is almost never read: this stand-in, seen by the glue in place of the
// global one, loads node's crypto module at the first read and fills the buffer from the same source.
var crypto = {
  getRandomValues: function (array) {
    return require("crypto").randomFillSync(array);
  },
};
