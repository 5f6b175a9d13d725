# Build settings a team may change without touching code. Each one is given only to
# the source file that uses it, so changing one rebuilds one file, not JUCE.

# The AI services' API base addresses (scheme and host, no trailing "/"). A shipped
# build talks to them over HTTPS only.
set(LUMENO_ANTHROPIC_BASE_ADDRESS "https://api.anthropic.com" CACHE STRING "Anthropic API base address")
set(LUMENO_OPENAI_BASE_ADDRESS "https://api.openai.com" CACHE STRING "OpenAI API base address")
foreach(address IN ITEMS "${LUMENO_ANTHROPIC_BASE_ADDRESS}" "${LUMENO_OPENAI_BASE_ADDRESS}")
    if(NOT address MATCHES "^https://[^/]+$")
        message(FATAL_ERROR "AI base addresses must be https://host with no path: ${address}")
    endif()
endforeach()

set_source_files_properties(ai/Providers.cpp PROPERTIES COMPILE_DEFINITIONS
    "LUMENO_ANTHROPIC_BASE_ADDRESS=\"${LUMENO_ANTHROPIC_BASE_ADDRESS}\";LUMENO_OPENAI_BASE_ADDRESS=\"${LUMENO_OPENAI_BASE_ADDRESS}\"")

# Identifies our entries in the system's secret store (macOS keychain service,
# Secret Service attribute on Linux). Entries stored under another id are not seen.
set(LUMENO_KEYCHAIN_SERVICE "audio.lumeno.midi.apikey" CACHE STRING "Reverse-DNS id of the stored API keys")
set_source_files_properties(keys/KeyStore_linux.cpp keys/KeyStore_mac.mm PROPERTIES COMPILE_DEFINITIONS
    "LUMENO_KEYCHAIN_SERVICE=\"${LUMENO_KEYCHAIN_SERVICE}\"")
