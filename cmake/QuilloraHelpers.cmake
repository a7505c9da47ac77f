# Shared build settings and the small helpers every folder uses.

add_library(quillora_options INTERFACE)
target_compile_options(quillora_options INTERFACE
  -Wall -Wextra -pedantic -Wnon-virtual-dtor -Woverloaded-virtual
  $<$<BOOL:${QUILLORA_WERROR}>:-Werror>)
target_compile_definitions(quillora_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
  QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS QT_NO_FOREACH
  QT_NO_CAST_FROM_BYTEARRAY)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # QCoro's awaiters trip this false positive on GCC 12.
  target_compile_options(quillora_options INTERFACE -Wno-mismatched-new-delete)
  # A batch includes its files, and GCC then takes a coroutine's frame, which holds the file's
  # anonymous-namespace awaiters, for a type declared outside the main file. Each batch is still one
  # translation unit, so nothing crosses a file boundary.
  if(QUILLORA_UNITY)
    target_compile_options(quillora_options INTERFACE -Wno-subobject-linkage)
  endif()
endif()

# Precompiled headers, built once and reused: a header can only be reused by targets compiled
# with the same definitions, so every core module and the platform library see the same Qt
# modules (Core, Network, WebSockets), the application the same set plus Gui and Widgets, and
# every test the application's set plus Test.
set(QUILLORA_CORE_QT Qt6::Core Qt6::Network Qt6::WebSockets QCoro6::Core QCoro6::Network QCoro6::WebSockets)
set(QUILLORA_APP_QT ${QUILLORA_CORE_QT} Qt6::Gui Qt6::Widgets)
set(QUILLORA_TEST_QT ${QUILLORA_APP_QT} Qt6::Test)

# QUILLORA_SANITIZE_CORE: the core libraries, the platform layer, the benchmarks and the test
# programs of the `core` label are compiled with AddressSanitizer and UndefinedBehaviorSanitizer,
# and every program links their run-times. The Debug build then holds the sanitized core programs
# itself, instead of a second build compiling the same files again: the widgets and their tests stay
# uninstrumented, so the application's tests run at their usual speed, while every call they make
# into the core is still checked.
set(QUILLORA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer
  -fno-sanitize-recover=undefined)
if(QUILLORA_SANITIZE_CORE)
  target_link_options(quillora_options INTERFACE -fsanitize=address,undefined)
endif()

# quillora_sanitize(<target>): compiles the target's own files under the sanitizers (see above).
function(quillora_sanitize target)
  if(QUILLORA_SANITIZE_CORE)
    target_compile_options(${target} PRIVATE ${QUILLORA_SANITIZER_FLAGS})
  endif()
endfunction()

# quillora_quiet_leaks(<target>): a program that is not a core program still links the sanitizers'
# run-times in such a build; it leaves leak checking off by default, since Qt's and the desktop
# libraries' memory kept until exit would make every run of it end in a report.
if(QUILLORA_SANITIZE_CORE)
  add_library(quillora_sanitizer_defaults OBJECT ${PROJECT_SOURCE_DIR}/cmake/sanitizer-defaults.cpp)
  set_target_properties(quillora_sanitizer_defaults PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
endif()
function(quillora_quiet_leaks target)
  if(QUILLORA_SANITIZE_CORE)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:quillora_sanitizer_defaults>)
  endif()
endfunction()

add_library(quillora_pch_core STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
quillora_sanitize(quillora_pch_core)
target_link_libraries(quillora_pch_core PUBLIC quillora_options ${QUILLORA_CORE_QT})
target_precompile_headers(quillora_pch_core PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
set_target_properties(quillora_pch_core PROPERTIES AUTOMOC OFF)

add_library(quillora_pch_app STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(quillora_pch_app PUBLIC quillora_options ${QUILLORA_APP_QT})
target_precompile_headers(quillora_pch_app PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch_app.h)
set_target_properties(quillora_pch_app PROPERTIES AUTOMOC OFF)

# Every class's moc output is included by a source of its own folder, so it compiles in that
# source's batch: the file AUTOMOC still adds to each target stays empty, and loading a precompiled
# header of 150 MB for it would be the whole of its cost.
function(quillora_light_moc_file target)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# quillora_use_pch(<target> core|app|test|core_test): reuse one of the shared precompiled headers.
# A header can only be reused under the flags it was made with, so whatever reuses the core's (or
# the core tests') header is compiled under the sanitizers when the core is.
function(quillora_use_pch target kind)
  target_precompile_headers(${target} REUSE_FROM quillora_pch_${kind})
  quillora_light_moc_file(${target})
  if(kind STREQUAL "core" OR kind STREQUAL "core_test")
    quillora_sanitize(${target})
  endif()
endfunction()

# quillora_core_module(<Folder> [DEPS <Folder>...] [LIBS <targets>...])
# Builds every .cpp below core/<Folder> into the library core-<Folder>.
function(quillora_core_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # The anchor source lets a folder of headers only still be a library.
  add_library(core-${name} ${QUILLORA_MODULE_KIND} ${sources} ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  target_include_directories(core-${name} PUBLIC ${PROJECT_SOURCE_DIR}/core)
  target_link_libraries(core-${name} PUBLIC quillora_options ${QUILLORA_CORE_QT} ${ARG_LIBS})
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(core-${name} PUBLIC core-${dep})
  endforeach()
  quillora_use_pch(core-${name} core)
  set_property(GLOBAL APPEND PROPERTY QUILLORA_CORE_MODULES core-${name})
endfunction()

# quillora_app_module(<Folder> [NO_WIDGETS] [DEPS <Folder>|core-<Folder>...] [LIBS <targets>...])
# Builds every .cpp below app/<Folder> into the library app-<Folder>. DEPS names the other
# app folders and the core modules (core-<Folder>) the code includes; scripts/check-deps.py holds
# the list to what the includes use and to the layering of the application (Kit, Shell, rooms,
# Registry). NO_WIDGETS leaves Qt Widgets out, so a widget in an engine does not compile.
# quillora-app links every module.
function(quillora_app_module name)
  cmake_parse_arguments(ARG "NO_WIDGETS" "" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/pch\\.h$")
  add_library(app-${name} ${QUILLORA_MODULE_KIND} ${sources})
  # App headers are included by their whole path, "app/Kit/…", so an app header and a core header
  # of one folder name can never be taken for each other.
  target_include_directories(app-${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_NO_WIDGETS)
    target_link_libraries(app-${name} PUBLIC quillora_options ${QUILLORA_CORE_QT} Qt6::Gui
      ${ARG_LIBS})
  else()
    target_link_libraries(app-${name} PUBLIC quillora_options ${QUILLORA_APP_QT} ${ARG_LIBS})
  endif()
  foreach(dep IN LISTS ARG_DEPS)
    if(dep MATCHES "^core-")
      target_link_libraries(app-${name} PUBLIC ${dep})
    else()
      target_link_libraries(app-${name} PUBLIC app-${dep})
    endif()
  endforeach()
  set_target_properties(app-${name} PROPERTIES AUTOMOC ON)
  # The application's shared header, for the module's files and for its moc output, which
  # includes every header of the module again. The kit keeps a header of its own, and a module
  # without widgets is compiled under other definitions, so neither can reuse it.
  if(NOT ARG_NO_WIDGETS AND NOT name STREQUAL "Kit")
    quillora_use_pch(app-${name} app)
  endif()
  set_property(GLOBAL APPEND PROPERTY QUILLORA_APP_MODULES app-${name})
endfunction()

# quillora_test(<Name> [X11] [E2E] [LIBS <targets>...] [LABELS <labels>...] [TIMEOUT <seconds>]
#               [SHARDS <count>])
# Every .cpp below the calling folder becomes the test executable tst_<Name>. The executables are
# created later by tests/CMakeLists.txt, all in one folder, so they share one precompiled header
# (Qt's test module defines the build folder, which must match).
# X11: the test needs a real display server; it runs on a private Xvfb whose number the server
# picks itself (scripts/lib/on-private-display.sh), so programs run side by side never collide (and is
# labelled `x11`, so `ctest -LE x11` leaves it out). E2E: an end-to-end run of the application,
# labelled `e2e`, with a longer default time-out.
# SHARDS: a long program runs as that many CTest tests, <Name>.1 … <Name>.<count>, each running
# every count-th GoogleTest test (GoogleTest's own sharding), so every test runs exactly once and
# the parts run side by side, each with the whole time-out. (A program that starts itself as a
# helper process must not shard: the helper would inherit the shard and may run nothing.)
function(quillora_test name)
  cmake_parse_arguments(ARG "X11;E2E" "TIMEOUT;SHARDS" "LIBS;LABELS" ${ARGN})
  if(ARG_X11)
    list(APPEND ARG_LABELS x11)
  endif()
  if(ARG_E2E)
    list(APPEND ARG_LABELS e2e)
    if(NOT ARG_TIMEOUT)
      set(ARG_TIMEOUT 300)
    endif()
  endif()
  # A program that links only core libraries and the platform layer (no view of ours) is labelled
  # `core`: the target quillora-core-tests builds just those, for a quick sanitized run.
  set(core TRUE)
  foreach(lib IN LISTS ARG_LIBS)
    if(NOT lib MATCHES "^(core-|quillora-platform|PkgConfig::)")
      set(core FALSE)
    endif()
  endforeach()
  if(core)
    list(APPEND ARG_LABELS core)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # The time-out only ends a program that hangs: it holds on two busy cores with room to spare.
  # A desktop program starts a display, window managers, buses and child processes, which a
  # loaded machine runs several times slower.
  if(NOT ARG_TIMEOUT)
    if(ARG_X11)
      set(ARG_TIMEOUT 300)
    else()
      set(ARG_TIMEOUT 120)
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY QUILLORA_TESTS ${name})
  set_property(GLOBAL PROPERTY QUILLORA_TEST_${name}_SOURCES ${sources})
  set_property(GLOBAL PROPERTY QUILLORA_TEST_${name}_LIBS ${ARG_LIBS})
  set_property(GLOBAL PROPERTY QUILLORA_TEST_${name}_LABELS ${ARG_LABELS})
  set_property(GLOBAL PROPERTY QUILLORA_TEST_${name}_TIMEOUT ${ARG_TIMEOUT})
  set_property(GLOBAL PROPERTY QUILLORA_TEST_${name}_X11 ${ARG_X11})
  set_property(GLOBAL PROPERTY QUILLORA_TEST_${name}_SHARDS ${ARG_SHARDS})
endfunction()

# quillora_add_test(<Name> <executable target>): registers a test made by quillora_test() with
# CTest, with its labels, time-out and environment (one test per shard when it has shards).
# Under the sanitizers every program runs a few times slower: QUILLORA_TEST_TIME_FACTOR (the asan
# preset sets it) stretches every time-out alike.
function(quillora_add_test name target)
  get_property(labels GLOBAL PROPERTY QUILLORA_TEST_${name}_LABELS)
  get_property(timeout GLOBAL PROPERTY QUILLORA_TEST_${name}_TIMEOUT)
  get_property(x11 GLOBAL PROPERTY QUILLORA_TEST_${name}_X11)
  get_property(shards GLOBAL PROPERTY QUILLORA_TEST_${name}_SHARDS)
  if(QUILLORA_TEST_TIME_FACTOR)
    math(EXPR timeout "${timeout} * ${QUILLORA_TEST_TIME_FACTOR}")
  endif()
  set(sanitizer_environment "")
  if(QUILLORA_SANITIZE_CORE)
    if("core" IN_LIST labels)
      # The sanitized run proper: leaks count, and the first finding ends the program.
      math(EXPR timeout "${timeout} * 3")
      set(sanitizer_environment
        "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_init_order=1"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan-suppressions.txt:print_suppressions=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    else()
      # A fault in the core met by a view's test still ends it; memory Qt keeps until exit is no leak.
      set(sanitizer_environment "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    endif()
  endif()
  if(x11)
    find_program(QUILLORA_XVFB Xvfb)
    if(QUILLORA_XVFB)
      set(command ${PROJECT_SOURCE_DIR}/scripts/lib/on-private-display.sh $<TARGET_FILE:${target}>)
    else()
      set(command ${target})
    endif()
    set(platform "QT_QPA_PLATFORM=xcb")
  else()
    set(command ${target})
    set(platform "QT_QPA_PLATFORM=offscreen")
  endif()
  set(names ${name})
  if(shards)
    set(names "")
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
      math(EXPR number "${index} + 1")
      list(APPEND names ${name}.${number})
    endforeach()
  endif()
  set(index 0)
  foreach(test IN LISTS names)
    add_test(NAME ${test} COMMAND ${command})
    set(environment ${platform} QUILLORA_DIAG= ${sanitizer_environment})
    if("x11" IN_LIST labels)
      # A desktop program whose parts did not start fails instead of skipping its tests.
      list(APPEND environment QUILLORA_NO_SKIPS=1)
    endif()
    if(shards)
      list(APPEND environment GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index})
    endif()
    if(x11 AND NOT QUILLORA_XVFB)
      # Listed as not run rather than failing on a machine without Xvfb.
      set_tests_properties(${test} PROPERTIES DISABLED TRUE)
    endif()
    # From the top of the build folder, where the compiler runs: a __FILE__ that ccache's base_dir
    # made relative then still leads back to the test's source folder.
    set_tests_properties(${test} PROPERTIES
      WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
      TIMEOUT ${timeout}
      LABELS "${labels}"
      ENVIRONMENT "${environment}")
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()

# quillora_bench(<Name> SOURCES ... LIBS ...)
function(quillora_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE quillora-bench-main ${ARG_LIBS} ${QUILLORA_CORE_QT})
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  quillora_use_pch(bench_${name} core)
  quillora_quiet_leaks(bench_${name})
endfunction()

# Adds every direct sub-folder of the current folder that has a CMakeLists.txt.
function(quillora_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Files compiled on their own even when their target's files are batched (cmake/unity-apart.txt):
# each defines, in its anonymous namespace, a name another file of its target defines too (every
# language table's rows, a test's local helpers). Called once at the end of the top folder, when
# every target exists.
function(quillora_keep_files_apart)
  if(NOT QUILLORA_UNITY)
    return()
  endif()
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/unity-apart.txt apart REGEX "^[^#]")
  # An edited list takes effect at the next build, as an edited CMakeLists.txt does.
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/cmake/unity-apart.txt)
  set(folders ${PROJECT_SOURCE_DIR})
  set(found "")
  while(folders)
    list(POP_FRONT folders folder)
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(sources ${target} SOURCES)
      if(NOT sources)
        continue()
      endif()
      foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE path)
        cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
        if(relative IN_LIST apart)
          set_source_files_properties(${path} TARGET_DIRECTORY ${target}
            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
          list(APPEND found ${relative})
        endif()
      endforeach()
    endforeach()
  endwhile()
  # A stale entry is found where every target is made: the list then names only files that exist.
  if(NOT (QUILLORA_BUILD_TESTS AND QUILLORA_BUILD_BENCH))
    return()
  endif()
  list(REMOVE_DUPLICATES found)
  foreach(entry IN LISTS apart)
    if(NOT entry IN_LIST found)
      message(FATAL_ERROR "cmake/unity-apart.txt names ${entry}, which no target compiles")
    endif()
  endforeach()
endfunction()
