# Where JUCE comes from. scripts/setup unpacks Debian's JUCE 8.0.6 source package
# into third_party/juce; this folder is never committed.
set(LUMENO_JUCE_DIR "${CMAKE_SOURCE_DIR}/third_party/juce" CACHE PATH "A JUCE 8 source tree")

if(NOT EXISTS "${LUMENO_JUCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "No JUCE tree at ${LUMENO_JUCE_DIR}: run scripts/setup first, "
                        "or set LUMENO_JUCE_DIR to a JUCE 8 checkout.")
endif()

add_subdirectory("${LUMENO_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
