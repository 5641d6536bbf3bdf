# The browser build on Debian's Emscripten (3.1.6). The native build's packages are not in the
# Emscripten sysroot, so this file stands in for them, and adds the browser targets:
#   velmora-sim    the script driver for node (reads the real file system: byte-for-byte parity runs)
#   velmora-web    the game for the page (canvas backend, store kept in IndexedDB)
# Nothing from /usr/include may reach the Emscripten include path: its headers are glibc's.

set(VELMORA_WEB_NODE_MODULES "${CMAKE_SOURCE_DIR}/web/node_modules" CACHE PATH
    "node_modules of web/package.json (npm ci there): the SQLite amalgamation")
set(VELMORA_WEB_SQLITE_DIR "${VELMORA_WEB_NODE_MODULES}/better-sqlite3/deps/sqlite3")
if(NOT EXISTS "${VELMORA_WEB_SQLITE_DIR}/sqlite3.c")
  message(FATAL_ERROR "the SQLite amalgamation is missing: run `npm ci --ignore-scripts` in web/ "
                      "(make web does it)")
endif()

enable_language(C)

# Exceptions: the JSON reader and the standard library throw; without this any throw aborts.
add_compile_options(-fwasm-exceptions)
# The coroutines come from <experimental/coroutine> here (engine/Coroutine.h); clang 14 warns on every one.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
add_link_options(-fwasm-exceptions)

# nlohmann-json is one header tree; a copy of just that tree keeps /usr/include out.
set(_web_include "${CMAKE_BINARY_DIR}/web-include")
file(COPY /usr/include/nlohmann DESTINATION "${_web_include}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${_web_include}")

# SQLite from the amalgamation, single-threaded, without extension loading. Two builds of it: velmora-sim
# keeps every feature (-Os: the simulator runs SQL only while it starts, where less code to compile is
# what counts, and no frame runs a statement); the game and the test suite take a small one (-Oz, and the
# features the stores never use left out; about 170 KB less of gzip'd wasm). Only options SQLite documents
# and that leave the SQL grammar alone (its parser comes pre-built in the amalgamation): no WAL (the page
# keeps its journal in memory), no JSON or date functions, no UTF-16 API, no shared cache, no progress,
# trace or authorizer callbacks, no deprecated API, no sqlite3_deserialize, no test hooks.
set(_web_sqlite_defs SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DQS=0)
add_library(velmora_web_sqlite STATIC "${VELMORA_WEB_SQLITE_DIR}/sqlite3.c")
target_compile_definitions(velmora_web_sqlite PRIVATE ${_web_sqlite_defs})
target_compile_options(velmora_web_sqlite PRIVATE -Os -w)
add_library(velmora_web_sqlite_small STATIC "${VELMORA_WEB_SQLITE_DIR}/sqlite3.c")
target_compile_definitions(velmora_web_sqlite_small PRIVATE ${_web_sqlite_defs}
  SQLITE_OMIT_WAL SQLITE_OMIT_JSON SQLITE_OMIT_DATETIME_FUNCS SQLITE_OMIT_UTF16 SQLITE_OMIT_SHARED_CACHE
  SQLITE_OMIT_PROGRESS_CALLBACK SQLITE_OMIT_TRACE SQLITE_OMIT_AUTHORIZATION SQLITE_OMIT_DEPRECATED
  SQLITE_OMIT_DECLTYPE SQLITE_OMIT_DESERIALIZE SQLITE_OMIT_COMPLETE SQLITE_OMIT_GET_TABLE
  SQLITE_OMIT_TCL_VARIABLE SQLITE_OMIT_COMPILEOPTION_DIAGS SQLITE_OMIT_INTROSPECTION_PRAGMAS
  SQLITE_LIKE_DOESNT_MATCH_BLOBS SQLITE_MAX_EXPR_DEPTH=0 SQLITE_UNTESTABLE)
target_compile_options(velmora_web_sqlite_small PRIVATE -Oz -w)
# Which one a program links is decided by the program (the head of the link), whatever library asks.
add_library(velmora_web_sqlite_any INTERFACE)
target_include_directories(velmora_web_sqlite_any SYSTEM INTERFACE "${VELMORA_WEB_SQLITE_DIR}")
target_link_libraries(velmora_web_sqlite_any INTERFACE
  $<IF:$<STREQUAL:$<TARGET_PROPERTY:NAME>,velmora-sim>,velmora_web_sqlite,velmora_web_sqlite_small>)
add_library(SQLite::SQLite3 ALIAS velmora_web_sqlite_any)

# No threads in the page: the job runner runs jobs inline.
add_library(Threads::Threads INTERFACE IMPORTED)

set(VELMORA_WEB_STACK 1048576)

# The game's test suite in node, as far as it goes without processes and sockets. Left out whole: the
# art generator's tests (they run the host tool and read PNGs with libpng). The rest is built; the cases
# that start a process (velmora-sim, velmora-solve, a forked child), open a socket or need threads are
# filtered out when it runs (VELMORA_WEB_TEST_FILTER).
set(VELMORA_WEB_TESTS_LEFT_OUT "tests/test_artgen\\.cpp$|tests/test_kill\\.cpp$")
macro(velmora_web_gtest)
  if(NOT TARGET gtest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    target_compile_options(gtest PRIVATE -w)
    target_compile_options(gtest_main PRIVATE -w)
  endif()
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endmacro()
function(velmora_web_test_suite)
  set_target_properties(velmora_tests PROPERTIES EXCLUDE_FROM_ALL ON)
  # The host tools are not part of this tree; the cases that run them are filtered out.
  target_compile_definitions(velmora_tests PRIVATE VELMORA_SOLVE_PATH="velmora-solve")
  # The test files themselves need no speed, only a short build on CI's two cores.
  target_compile_options(velmora_tests PRIVATE -O1)
  target_link_options(velmora_tests PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
                      -sTOTAL_STACK=${VELMORA_WEB_STACK} -sENVIRONMENT=node)
endfunction()

set(VELMORA_WEB_ASSETS "" CACHE PATH "The generated art and sounds of a host build (make web sets it)")

# A copy of a layer library compiled for size (-Os), for the game's page: velmora-sim and the node test
# suite keep the libraries as they are, since -Os halves the simulator's speed in node, while the page's
# frame is well within its budget either way. The copy has the same sources, includes, definitions and
# options, and links the size-compiled copies of the layers below it (the board rules stay as they are:
# the hint's check runs inline in the page).
function(velmora_web_small_copy name)
  get_target_property(_sources ${name} SOURCES)
  add_library(${name}_small STATIC EXCLUDE_FROM_ALL ${_sources})
  foreach(_property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
    get_target_property(_value ${name} ${_property})
    if(_value)
      set_property(TARGET ${name}_small PROPERTY ${_property} ${_value})
    endif()
    get_target_property(_value ${name} INTERFACE_${_property})
    if(_value)
      set_property(TARGET ${name}_small PROPERTY INTERFACE_${_property} ${_value})
    endif()
  endforeach()
  target_compile_options(${name}_small PRIVATE -Os)
  foreach(_kind LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(_links ${name} ${_kind})
    if(NOT _links)
      continue()
    endif()
    set(_mapped)
    foreach(_link IN LISTS _links)
      if(TARGET ${_link}_small)
        list(APPEND _mapped ${_link}_small)
      else()
        list(APPEND _mapped ${_link})
      endif()
    endforeach()
    set_property(TARGET ${name}_small PROPERTY ${_kind} ${_mapped})
  endforeach()
endfunction()

function(velmora_web_targets)
  # velmora-sim for node: the whole host file system (NODERAWFS), as the native driver sees it.
  if(TARGET velmora-sim)
    # Its glue asks V8 to compile the whole module when it loads, on background threads, instead of each
    # function at its first call on the main thread (web/sim/node-pre.js).
    target_link_options(velmora-sim PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
                        -sTOTAL_STACK=${VELMORA_WEB_STACK} -sENVIRONMENT=node
                        "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/sim/node-pre.js")
    set_property(TARGET velmora-sim APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/sim/node-pre.js)

    # The same objects linked for a page (the chromium parity run, web/test/sim-parity.html): the file
    # system in memory with the game's data files where the native build reads them, one fresh module
    # per run (MODULARIZE), standard streams and the exit status handed to the page.
    add_executable(velmora-sim-browser ${CMAKE_SOURCE_DIR}/app/sim_main.cpp)
    target_link_libraries(velmora-sim-browser PRIVATE velmora_sim_driver)
    set_target_properties(velmora-sim-browser PROPERTIES EXCLUDE_FROM_ALL ON
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/sim-browser)
    target_link_options(velmora-sim-browser PRIVATE -sMODULARIZE=1 -sEXPORT_NAME=VelmoraSimBrowser
                        -sENVIRONMENT=web -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1
                        -sTOTAL_STACK=${VELMORA_WEB_STACK} -sEXPORTED_RUNTIME_METHODS=FS
                        "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/assets/data@${CMAKE_SOURCE_DIR}/assets/data")
    file(GLOB _sim_data CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/data/*)
    set_property(TARGET velmora-sim-browser APPEND PROPERTY LINK_DEPENDS ${_sim_data})
  endif()

  # The game for the page. Its data files go into the preloaded file system under /assets; the art
  # and sounds are fetched by the page itself.
  foreach(_layer velmora_engine velmora_game velmora_scene velmora_sim_driver)
    velmora_web_small_copy(${_layer})
  endforeach()
  # velmora-sim, its page twin and the node suite link the layers above the board rules as LLVM bitcode,
  # optimised across files at the link (-flto): the frame's calls from one file into another (a scene
  # object's lookups, the handles, the ad networks' ticks) are inlined as in one file. velmora-sim's own
  # link takes the optimised-for-linking builds of the C and C++ libraries too. Set here, after the
  # page's size-compiled copies were made, so those stay plain objects: the page is built as before.
  foreach(_layer velmora_engine velmora_game velmora_scene velmora_sim_driver)
    target_compile_options(${_layer} PRIVATE -flto)
  endforeach()
  if(TARGET velmora-sim)
    target_link_options(velmora-sim PRIVATE -flto)
  endif()

  add_executable(velmora-web ${CMAKE_SOURCE_DIR}/app/web_main.cpp ${CMAKE_SOURCE_DIR}/engine/web/WebBackend.cpp)
  target_compile_options(velmora-web PRIVATE -Os)
  target_link_libraries(velmora-web PRIVATE velmora_sim_driver_small)  # an app: sees every layer below it
  set(_gen "${VELMORA_WEB_ASSETS}")
  if(NOT _gen)
    set(_gen "${CMAKE_SOURCE_DIR}/build/release/generated")
  endif()
  set(_exports _main _velmora_frame _velmora_step _velmora_commands _velmora_command_floats _velmora_string
      _velmora_pointer _velmora_back _velmora_focus _velmora_focused_text _velmora_set_text _velmora_end_edit
      _velmora_commits _velmora_store_problem _velmora_test_bottles _velmora_object _velmora_test_state _velmora_test_text
      _malloc _free)
  string(REPLACE ";" "," _exports "${_exports}")
  # -Oz: the game's own link runs wasm-opt for size (its frame is well inside its budget either way).
  target_link_options(velmora-web PRIVATE
    -Oz -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=${VELMORA_WEB_STACK} -sENVIRONMENT=web -sFORCE_FILESYSTEM=1
    -lidbfs.js -sEXPORTED_FUNCTIONS=${_exports}
    "-sEXPORTED_RUNTIME_METHODS=FS,IDBFS,UTF8ToString,stringToUTF8,lengthBytesUTF8,ccall,addRunDependency,removeRunDependency"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/data@/assets/data"
    "SHELL:--preload-file ${_gen}/sprites/manifest.json@/assets/sprites/manifest.json")
  set_property(TARGET velmora-web APPEND PROPERTY LINK_DEPENDS ${_gen}/sprites/manifest.json)
  file(GLOB _data CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/data/*)
  set_property(TARGET velmora-web APPEND PROPERTY LINK_DEPENDS ${_data})

  # The site: the page, the game, the packed art, the sounds, the font, the icons, the manifest and
  # the service worker with this build's version in its cache name.
  file(GLOB _page CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/site/*)
  add_custom_target(velmora_site ALL
    COMMAND ${CMAKE_SOURCE_DIR}/web/tools/make-site.sh ${CMAKE_SOURCE_DIR} ${_gen} ${CMAKE_BINARY_DIR}
            ${CMAKE_BINARY_DIR}/site
    DEPENDS velmora-web ${_page} ${CMAKE_SOURCE_DIR}/web/tools/make-site.sh ${CMAKE_SOURCE_DIR}/web/tools/pack-art.py
            ${CMAKE_SOURCE_DIR}/web/tools/font-glyphs.py
    COMMENT "Assembling the site"
    VERBATIM)
endfunction()
