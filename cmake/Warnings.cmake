# Warnings and sanitizers applied to every target of ours (not to the system libraries).
add_library(tc_options INTERFACE)
# Designated initialisers that leave members at their defaults are the point, not a slip.
target_compile_options(tc_options INTERFACE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
# GCC 12's optimiser reports impossible sizes for std::string appends of literals (known false
# positives of that release): only noise, and only at -O2 and above.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12 AND
   CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(tc_options INTERFACE $<$<CONFIG:Release,RelWithDebInfo>:-Wno-stringop-overflow -Wno-restrict -Wno-array-bounds>)
endif()
# Runs must be reproducible between builds: no fast-math, and no fused multiply-add contraction,
# so the release and the sanitizer builds step the same physics the same way.
target_compile_options(tc_options INTERFACE -ffp-contract=off)
if(TC_SANITIZE)
  target_compile_options(tc_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tc_options INTERFACE -fsanitize=address,undefined)
endif()
# A fuzz target finds only what its coverage leads it to and the sanitizers see: the engine, game
# and platform code it drives is built with both, not just the target's own file.
# (clang 14 cannot put the function-type check's prologue on split coroutines with coverage on.)
if(FUZZ)
  target_compile_options(tc_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                         -fno-omit-frame-pointer)
  target_link_options(tc_options INTERFACE -fsanitize=address,undefined)
endif()

# Every target's sources are the files of its folder: adding a file needs no CMake edit.
function(tc_glob_sources out)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${ARGN})
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

# Components register themselves from static initialisers in their own files; whole-archive
# linking keeps those files in the binary even though nothing names them.
function(tc_link_whole target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    # The same library also arrives plainly through the others' dependencies; whole it is.
    set_property(TARGET ${target} APPEND PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
  endforeach()
endfunction()

# A library whose folder holds no sources yet still links (a generated empty unit).
function(tc_library name)
  tc_glob_sources(_srcs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  if(NOT _srcs)
    set(_empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${_empty} "// ${name} has no sources of its own yet\n")
    set(_srcs ${_empty})
  endif()
  add_library(${name} STATIC ${_srcs})
endfunction()

# The heavy headers almost every file reads are compiled once per target: the JSON library alone
# costs seconds per file in a debug build.
option(TC_PCH "Precompile the common headers" ON)
function(tc_precompile target)
  if(NOT TC_PCH)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE
    <nlohmann/json.hpp> <string> <string_view> <vector> <memory> <functional> <optional>
    <unordered_map> <map> <algorithm> ${ARGN})
endfunction()
