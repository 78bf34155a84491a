# Corrects the LV2 description that JUCE writes into the bundle after linking.
#
# JUCE 7's LV2 wrapper writes the scale points of a choice parameter on the normalised scale
# (0, 0.5, 1 for three choices) while it declares the parameter's range, default and run-time
# values on the real one (0 to 2), so an LV2 host would label and set the wrong choice. The
# script below rewrites each choice's scale points to their indices. Switches are declared on
# 0 to 1 anyway and keep their points.
set (ORVELLA_LV2_SCALE_POINTS_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/Lv2ScalePoints.cmake")

function (orvella_correct_lv2_description target)
    # POST_BUILD commands run in the order they were added: this one follows the description
    # step that juce_add_plugin attached to the target.
    add_custom_command (TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" "-DDSP_TTL=$<TARGET_FILE_DIR:${target}>/dsp.ttl"
                -P "${ORVELLA_LV2_SCALE_POINTS_SCRIPT}"
        COMMENT "Correcting the choice scale points in ${target}'s dsp.ttl"
        VERBATIM)
endfunction()
