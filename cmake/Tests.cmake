# Test programs link the plug-in's shared-code library instead of compiling JUCE
# again; they borrow its include paths and definitions (JuceHeader.h, module flags).
find_package(GTest REQUIRED)
include(GoogleTest)

function(lumeno_use_shared_code target)
    target_link_libraries(${target} PRIVATE LumenoMIDI)
    target_include_directories(${target} PRIVATE
        "${CMAKE_SOURCE_DIR}"
        $<TARGET_PROPERTY:LumenoMIDI,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:LumenoMIDI,COMPILE_DEFINITIONS>)
endfunction()

# A GoogleTest program whose tests CTest lists one by one.
function(lumeno_add_gtest target)
    add_executable(${target} ${ARGN})
    lumeno_use_shared_code(${target})
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

add_subdirectory(tests)
