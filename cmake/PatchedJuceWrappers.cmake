# Builds the VST3 and LV2 plug-in wrappers from patched copies of Debian's JUCE 7.0.5 sources.
#
# JUCE's wrapper targets (juce_audio_plugin_client_VST3 and _LV2) are interface libraries whose
# sources compile into our plug-in binaries. At configure time this module copies the few wrapper
# files that need a mend from the JUCE modules into the build tree, applies the patches in
# cmake/patches/ to the copies, and points each wrapper target at its patched copy instead of
# Debian's file. JUCE itself stays Debian's; nothing is vendored.
#
# The patches are written against JUCE 7.0.5. Configuring fails, loudly, when JUCE has another
# version or a patch does not apply exactly (no fuzz), so a changed JUCE never builds silently
# without the mends. What each patch mends is written at the top of its file.

set (ORVELLA_JUCE_PATCHES_DIR "${CMAKE_CURRENT_LIST_DIR}/patches")

# format: VST3 or LV2; patch: the patch file; FILES: the module files the patch changes, relative
# to the JUCE modules folder, the wrapper's own source first. The wrapper target then compiles
# the patched copy of that first file in place of the module's juce_audio_plugin_client_<format>.cpp
# (which only includes it).
function (orvella_patch_juce_wrapper format patch)
    cmake_parse_arguments (PARSE_ARGV 2 ARG "" "" "FILES")
    set (expected_version "7.0.5")
    set (wrapper_target juce_audio_plugin_client_${format})

    if (NOT JUCE_VERSION VERSION_EQUAL expected_version)
        message (FATAL_ERROR "The ${format} wrapper patch is written for JUCE ${expected_version}, "
                             "but JUCE ${JUCE_VERSION} was found. Port ${patch} to this version.")
    endif()
    if (NOT TARGET ${wrapper_target})
        message (FATAL_ERROR "JUCE defines no target ${wrapper_target}: cannot patch its wrapper")
    endif()

    get_target_property (modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    file (STRINGS "${modules}/juce_core/system/juce_StandardHeader.h" version_lines
          REGEX "^#define JUCE_(MAJOR|MINOR)_VERSION|^#define JUCE_BUILDNUMBER")
    string (REGEX REPLACE "[^0-9;]" "" header_version "${version_lines}")
    string (REPLACE ";" "." header_version "${header_version}")
    if (NOT header_version STREQUAL expected_version)
        message (FATAL_ERROR "The JUCE modules in ${modules} are version '${header_version}', "
                             "not ${expected_version}: ${patch} does not belong to them.")
    endif()

    find_program (ORVELLA_PATCH_PROGRAM patch)
    if (NOT ORVELLA_PATCH_PROGRAM)
        message (FATAL_ERROR "The program 'patch' is needed to patch JUCE's ${format} wrapper "
                             "(scripts/setup installs it).")
    endif()

    # Copies with LF line ends (Debian's files have CRLF; the patch has LF), patched in a scratch
    # folder, then moved into place only where they changed, so a reconfigure rebuilds nothing.
    set (scratch "${CMAKE_BINARY_DIR}/juce-patched/scratch-${format}")
    set (patched "${CMAKE_BINARY_DIR}/juce-patched/${format}")
    file (REMOVE_RECURSE "${scratch}")
    foreach (relative IN LISTS ARG_FILES)
        if (NOT EXISTS "${modules}/${relative}")
            message (FATAL_ERROR "JUCE's ${modules}/${relative} is missing: cannot patch the ${format} wrapper")
        endif()
        file (READ "${modules}/${relative}" text)
        string (REPLACE "\r\n" "\n" text "${text}")
        file (WRITE "${scratch}/${relative}" "${text}")
    endforeach()

    execute_process (
        COMMAND "${ORVELLA_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch
                --reject-file=- -p1 -d "${scratch}" -i "${patch}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if (NOT result EQUAL 0)
        message (FATAL_ERROR "${patch} does not apply to JUCE ${header_version} in ${modules}:\n${output}")
    endif()

    foreach (relative IN LISTS ARG_FILES)
        file (MAKE_DIRECTORY "${patched}")
        get_filename_component (folder "${patched}/${relative}" DIRECTORY)
        file (MAKE_DIRECTORY "${folder}")
        file (COPY_FILE "${scratch}/${relative}" "${patched}/${relative}" ONLY_IF_DIFFERENT)
    endforeach()
    file (REMOVE_RECURSE "${scratch}")

    # Edits to the patch or a change of Debian's files configure again.
    list (TRANSFORM ARG_FILES PREPEND "${modules}/" OUTPUT_VARIABLE originals)
    set_property (DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch}" ${originals})

    list (GET ARG_FILES 0 wrapper_source)
    set (original_unit "${modules}/juce_audio_plugin_client/juce_audio_plugin_client_${format}.cpp")
    get_target_property (sources ${wrapper_target} INTERFACE_SOURCES)
    list (FIND sources "${original_unit}" at)
    if (at EQUAL -1)
        message (FATAL_ERROR "${wrapper_target} does not compile ${original_unit}: cannot replace it")
    endif()
    list (REMOVE_AT sources ${at})
    list (INSERT sources ${at} "${patched}/${wrapper_source}")
    set_property (TARGET ${wrapper_target} PROPERTY INTERFACE_SOURCES "${sources}")
    message (STATUS "JUCE ${format} wrapper: compiling the patched copy ${patched}/${wrapper_source}")
endfunction()

function (orvella_patch_juce_wrappers)
    orvella_patch_juce_wrapper (VST3 "${ORVELLA_JUCE_PATCHES_DIR}/juce-7.0.5-vst3-wrapper.patch"
        FILES juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
              juce_audio_processors/format_types/juce_VST3Common.h)
    orvella_patch_juce_wrapper (LV2 "${ORVELLA_JUCE_PATCHES_DIR}/juce-7.0.5-lv2-wrapper.patch"
        FILES juce_audio_plugin_client/LV2/juce_LV2_Client.cpp)
endfunction()
