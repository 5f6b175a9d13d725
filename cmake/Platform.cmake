# Platform pieces beyond what JUCE links by itself.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # The API key store talks to the Secret Service through libsecret.
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(LUMENO_LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
    target_link_libraries(LumenoMIDI PUBLIC PkgConfig::LUMENO_LIBSECRET)

    # The standalone application's own entry point, which saves the state and quits on
    # SIGTERM as on closing the window.
    target_sources(LumenoMIDI_Standalone PRIVATE "${CMAKE_SOURCE_DIR}/standalone/StandaloneMain_linux.cpp")
    target_compile_definitions(LumenoMIDI_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_ENTRYPOINT=1)
elseif(APPLE)
    target_link_libraries(LumenoMIDI PUBLIC "-framework Security" "-framework CoreFoundation")
endif()
