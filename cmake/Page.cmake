# Builds page/ with Vite into one HTML file and embeds it as BinaryData::index_html.
# The build reads only installed packages, so it needs no network; scripts/setup runs
# `npm ci` beforehand.
# Type checking is part of the test command (npm run typecheck); the bundle itself
# is Vite's alone.
find_program(LUMENO_NPX npx REQUIRED)

set(lumeno_page_dir "${CMAKE_SOURCE_DIR}/page")
set(lumeno_page_out "${CMAKE_BINARY_DIR}/page")
set(lumeno_page_html "${lumeno_page_out}/index.html")

if(NOT EXISTS "${lumeno_page_dir}/node_modules")
    message(FATAL_ERROR "page/node_modules is missing: run scripts/setup first.")
endif()

file(GLOB_RECURSE lumeno_page_sources CONFIGURE_DEPENDS
    "${lumeno_page_dir}/src/*"
    "${lumeno_page_dir}/public/*")
list(APPEND lumeno_page_sources
    "${lumeno_page_dir}/index.html"
    "${lumeno_page_dir}/package.json"
    "${lumeno_page_dir}/package-lock.json"
    "${lumeno_page_dir}/vite.config.ts"
    "${lumeno_page_dir}/tsconfig.json")
list(FILTER lumeno_page_sources EXCLUDE REGEX "\\.test\\.tsx?$|\\.bench\\.ts$")

add_custom_command(OUTPUT "${lumeno_page_html}"
    COMMAND "${LUMENO_NPX}" --no-install vite build --logLevel warn --outDir "${lumeno_page_out}" --emptyOutDir
    WORKING_DIRECTORY "${lumeno_page_dir}"
    DEPENDS ${lumeno_page_sources}
    COMMENT "Building the page"
    VERBATIM)

juce_add_binary_data(LumenoPageData SOURCES "${lumeno_page_html}")
