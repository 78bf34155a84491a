# Lets a library of ours build against the plug-in's shared code target `Orvella`: juce_add_plugin
# keeps that target's JUCE include paths and definitions private, so they are copied here, and the
# JUCE modules are linked once, through Orvella, never compiled a second time.
function (orvella_use_shared_code target)
    target_include_directories (${target} PUBLIC
        "${PROJECT_SOURCE_DIR}/source"
        $<TARGET_PROPERTY:Orvella,INCLUDE_DIRECTORIES>)
    target_compile_definitions (${target} PUBLIC $<TARGET_PROPERTY:Orvella,COMPILE_DEFINITIONS>)
    target_link_libraries (${target} PUBLIC Orvella)
    orvella_set_warnings (${target})
endfunction()
