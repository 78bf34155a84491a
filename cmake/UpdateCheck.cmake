# Build settings of the editor's update check.
#
# The check asks up to three base addresses in order: the maker's update service, the same
# service under an alternative host name, and a development server on this machine. The two
# remote addresses must use https; the development server is plain http and must be a loopback
# address, and it is empty (skipped) unless a development or test build sets it. Packagers whose
# policy forbids network access from a plug-in switch the whole check off.
#
# Included from the top CMakeLists.txt, or run on its own to check a set of addresses:
#   cmake -DORVELLA_UPDATE_BASE_URL=... [-DORVELLA_UPDATE_BASE_URL_ALT=...] [-DORVELLA_UPDATE_DEV_URL=...] \
#         -P cmake/UpdateCheck.cmake

set (ORVELLA_UPDATE_CHECK ON CACHE BOOL "Ask the update service for a newer release when an editor opens")
set (ORVELLA_UPDATE_BASE_URL "https://veltrane.audio" CACHE STRING "Update service, main address (https)")
set (ORVELLA_UPDATE_BASE_URL_ALT "https://updates.veltrane.audio" CACHE STRING
     "Update service, alternative host name (https)")
set (ORVELLA_UPDATE_DEV_URL "" CACHE STRING
     "Development update server on this machine (http on a loopback address, for example http://127.0.0.1:3000); empty skips it")

# The addresses end up in a C++ string literal and in a request line: no quotes, backslashes,
# spaces or control characters, and no trailing slash (the request path starts with one).
function (orvella_check_update_address variable pattern what)
    set (address "${${variable}}")
    if (address STREQUAL "")
        return()
    endif()
    if (NOT address MATCHES "${pattern}")
        message (FATAL_ERROR "${variable} is '${address}', but it must be ${what}. "
                             "Leave it empty to skip this address.")
    endif()
endfunction()

set (orvella_host_and_port "[A-Za-z0-9.-]+(:[0-9]+)?")
set (orvella_path "(/[A-Za-z0-9._~/%-]*[A-Za-z0-9._~%-])?")
orvella_check_update_address (ORVELLA_UPDATE_BASE_URL "^https://${orvella_host_and_port}${orvella_path}$"
    "an https:// address (host, optional port and path, no trailing slash)")
orvella_check_update_address (ORVELLA_UPDATE_BASE_URL_ALT "^https://${orvella_host_and_port}${orvella_path}$"
    "an https:// address (host, optional port and path, no trailing slash)")
orvella_check_update_address (ORVELLA_UPDATE_DEV_URL
    "^http://(127\\.[0-9]+\\.[0-9]+\\.[0-9]+|localhost|\\[::1\\])(:[0-9]+)?${orvella_path}$"
    "a plain http:// address on this machine (127.x.x.x, localhost or [::1]), optional port and path")

if (CMAKE_SCRIPT_MODE_FILE)
    message (STATUS "Update check addresses are valid")
    return()
endif()

if (ORVELLA_UPDATE_CHECK)
    set (ORVELLA_UPDATE_CHECK_ENABLED 1)
else()
    set (ORVELLA_UPDATE_CHECK_ENABLED 0)
endif()

# Writes the settings into a header that only the update check's source file includes, so that
# changing an address rebuilds one file.
function (orvella_configure_update_check target)
    set (generated_dir "${CMAKE_CURRENT_BINARY_DIR}/generated")
    configure_file ("${PROJECT_SOURCE_DIR}/cmake/UpdateCheckBuildSettings.h.in"
                    "${generated_dir}/UpdateCheckBuildSettings.h" @ONLY)
    target_include_directories (${target} PRIVATE "${generated_dir}")
endfunction()
