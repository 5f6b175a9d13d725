# Sanitizer builds. LUMENO_SANITIZE names the runtime checks compiled into every target
# made after this file, JUCE included, so that memory and threads are checked in
# JUCE's code as in ours. scripts/test-sanitizers builds build-asan/ and build-tsan/
# with clang this way. Given as compile options rather than CMAKE_CXX_FLAGS, so that
# juceaide, which JUCE builds with a CMake run of its own during the configure, stays
# an ordinary program (it runs at build time, where a sanitizer report would only
# break the build).
set(LUMENO_SANITIZE "" CACHE STRING "Sanitizers for every target: empty, \"address,undefined\" or \"thread\"")
set_property(CACHE LUMENO_SANITIZE PROPERTY STRINGS "" "address,undefined" "thread")

if(LUMENO_SANITIZE STREQUAL "")
    return()
endif()

if(NOT LUMENO_SANITIZE MATCHES "^(address,undefined|thread)$")
    message(FATAL_ERROR "LUMENO_SANITIZE must be empty, \"address,undefined\" or \"thread\", not \"${LUMENO_SANITIZE}\"")
endif()

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang|GNU")
    message(FATAL_ERROR "LUMENO_SANITIZE needs clang or GCC")
endif()

# Light optimisation keeps the checked programs fast enough for the test run, and
# frame pointers and debug information give every report a readable stack.
set(lumeno_sanitize_flags "-fsanitize=${LUMENO_SANITIZE}" -O1 -g -fno-omit-frame-pointer)

# Undefined behaviour ends the program at once, so a test cannot pass over it.
if(LUMENO_SANITIZE MATCHES "undefined")
    list(APPEND lumeno_sanitize_flags -fno-sanitize-recover=undefined)
endif()

add_compile_options(${lumeno_sanitize_flags})
add_link_options("-fsanitize=${LUMENO_SANITIZE}")
