# Use ccache for every compiler call when it is installed.
find_program(LUMENO_CCACHE ccache)
if(LUMENO_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${LUMENO_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${LUMENO_CCACHE}")
endif()
