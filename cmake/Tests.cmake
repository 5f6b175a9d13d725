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

# A GoogleTest program whose tests CTest lists one by one:
#   lumeno_add_gtest(target source... [LABEL label])
# The label lets a run choose its tests (ctest -L), as the sanitizer builds do. One
# label only: gtest_discover_tests would split a list into separate properties.
function(lumeno_add_gtest target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL" "")
    add_executable(${target} ${arg_UNPARSED_ARGUMENTS})
    lumeno_use_shared_code(${target})
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
    set(properties TIMEOUT 300)
    if(arg_LABEL)
        list(APPEND properties LABELS ${arg_LABEL})
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

add_subdirectory(tests)
