# Link-time optimisation for our own sources only: each signal stage lives in its own file, and
# this lets the compiler inline the per-sample stage functions into the chain. JUCE's module
# sources are compiled as usual, so the extra link-time work stays small. The objects keep their
# ordinary code as well (fat objects), so a consumer linked without the flag still works.
function (orvella_inline_chain target sources)
    if (ORVELLA_INLINE_CHAIN AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        list (FILTER sources INCLUDE REGEX "\\.cpp$")
        set_property (SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
            "$<$<CONFIG:Release>:-flto=auto;-ffat-lto-objects>")
        target_link_options (${target} INTERFACE $<$<CONFIG:Release>:-flto=auto>)
    endif()
endfunction()
