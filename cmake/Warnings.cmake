# Warnings for our own sources only. The plug-in's shared code target also compiles JUCE's module
# sources (and the host tests compile their own copy of JUCE); those keep the settings JUCE ships
# with. So the flags go on each of our source files rather than on the targets: every file of a
# target that lives in this tree gets them, including files added later by a glob.
set (ORVELLA_EXTRA_WARNING_FLAGS -Wconversion)
if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # JUCE 7's ListenerList, included by our sources, trips GCC 12's dangling-pointer analysis.
    list (APPEND ORVELLA_EXTRA_WARNING_FLAGS -Wno-dangling-pointer)
endif()

function (orvella_set_warnings target)
    get_target_property (sources ${target} SOURCES)
    get_target_property (source_dir ${target} SOURCE_DIR)
    set (own_sources "")
    foreach (source IN LISTS sources)
        if (source MATCHES "^\\$<")
            continue()
        endif()
        get_filename_component (path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
        string (FIND "${path}" "${PROJECT_SOURCE_DIR}/" in_tree)
        string (FIND "${path}" "${PROJECT_BINARY_DIR}/" in_build)
        if (in_tree EQUAL 0 AND NOT in_build EQUAL 0)
            list (APPEND own_sources "${source}")
        endif()
    endforeach()
    if (own_sources)
        set_property (SOURCE ${own_sources} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
            "$<TARGET_PROPERTY:juce_recommended_warning_flags,INTERFACE_COMPILE_OPTIONS>"
            ${ORVELLA_EXTRA_WARNING_FLAGS})
    endif()
endfunction()
