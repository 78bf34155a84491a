# The editor's asset files (Assets/): shipped inside each bundle and beside the Standalone
# program, where the editor finds them relative to its own binary at run time. A packager who
# installs them elsewhere names that one absolute folder in ORVELLA_ASSET_DIR instead.
set (ORVELLA_ASSET_DIR "" CACHE PATH
    "One absolute folder the editor reads its asset files from (empty: the files shipped with each binary)")
if (ORVELLA_ASSET_DIR AND NOT IS_ABSOLUTE "${ORVELLA_ASSET_DIR}")
    message (FATAL_ERROR "ORVELLA_ASSET_DIR must be an absolute folder, not '${ORVELLA_ASSET_DIR}'")
endif()

file (GLOB ORVELLA_ASSET_FILES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/../Assets/*")
list (FILTER ORVELLA_ASSET_FILES EXCLUDE REGEX "/README\\.md$")

# Reads the folder from the build when one was named; only the loaders' source needs it.
function (orvella_configure_asset_folder target)
    if (ORVELLA_ASSET_DIR)
        set_property (SOURCE "${PROJECT_SOURCE_DIR}/source/editor/Assets.cpp" TARGET_DIRECTORY ${target}
            APPEND PROPERTY COMPILE_DEFINITIONS "ORVELLA_ASSET_DIR=\"${ORVELLA_ASSET_DIR}\"")
    endif()
endfunction()

# Copies the asset files into `destination` after `target` is built, and rebuilds the target
# (and so copies again) whenever one of the files changes.
function (orvella_ship_assets target destination)
    add_custom_command (TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${destination}"
        COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${ORVELLA_ASSET_FILES} "${destination}"
        VERBATIM)
    set_property (TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ORVELLA_ASSET_FILES})
endfunction()
