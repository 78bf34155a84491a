# Warnings for our own sources only; JUCE's module sources keep their own settings.
function (orvella_set_warnings target)
    if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # JUCE 7's ListenerList trips GCC 12's dangling-pointer analysis.
        target_compile_options (${target} PRIVATE -Wno-dangling-pointer)
    endif()
endfunction()
