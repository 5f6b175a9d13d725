# Platform pieces beyond what JUCE links by itself.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # The API key store talks to the Secret Service through libsecret.
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(LUMENO_LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
    target_link_libraries(LumenoMIDI PUBLIC PkgConfig::LUMENO_LIBSECRET)
elseif(APPLE)
    target_link_libraries(LumenoMIDI PUBLIC "-framework Security" "-framework CoreFoundation")
endif()
