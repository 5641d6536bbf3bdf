#pragma once
// std::string by name only, for headers that pass or return one by reference: <string> itself is about
// 28k lines in every file that includes such a header. Both standard libraries the game builds with
// (libstdc++ and the browser's libc++) declare it in <iosfwd>; code that makes or reads a string
// includes <string>.
#include <iosfwd>
