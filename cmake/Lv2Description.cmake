# Corrects and completes the LV2 description that JUCE writes into the bundle after linking.
#
# JUCE 7's LV2 wrapper writes the scale points of a choice parameter on the normalised scale
# (0, 0.5, 1 for three choices) while it declares the parameter's range, default and run-time
# values on the real one (0 to 2), so an LV2 host would label and set the wrong choice. It also
# declares every parameter as a plain float without a unit and files the plug-in under the bare
# lv2:Plugin class. The script below (Lv2ScalePoints.cmake) rewrites each choice's scale points to
# their indices, gives choices the datatype atom:Int and switches atom:Bool (the patched LV2
# wrapper sends their values in those types), adds the units below, the plug-in class, and makes
# the maker's e-mail a mailto: address.
set (ORVELLA_LV2_SCALE_POINTS_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/Lv2ScalePoints.cmake")

# The LV2 unit of each continuous parameter that has one (the ratio has none).
set (ORVELLA_LV2_UNITS
    pitch=semitone12TET formant=semitone12TET
    pitchCorrectAmount=pc pitchCorrectRetuneSpeed=pc pitchCorrectHumanize=pc
    pitchCorrectTolerance=cent pitchCorrectVibratoPreserve=pc
    hardTune=pc robot=pc drive=pc air=pc airDetail=pc airMix=pc airSmooth=pc alterMix=pc
    echoTime=s echoFeedback=pc echoLowCut=hz echoHighCut=hz echoSaturation=pc echoMix=pc
    echoDucking=pc
    reverbPreDelay=ms reverbDecay=s reverbSize=pc reverbDamp=pc reverbLowCut=hz reverbMix=pc
    deEsserFreq=hz deEsserThreshold=db deEsserAmount=pc deEsserMix=pc
    vocalCompThreshold=db vocalCompAttack=ms vocalCompRelease=ms vocalCompMix=pc
    toneHighPass=hz toneBody=db tonePresence=db
    inputGain=db outputGain=db)

# Where LV2 hosts file the plug-in: its core is the voice's pitch (correction, shift, formant,
# robot), so the pitch class fits best among LV2's plug-in classes (there is no vocal class).
set (ORVELLA_LV2_PLUGIN_CLASS "lv2:PitchPlugin")

function (orvella_correct_lv2_description target plugin_uri)
    string (REPLACE ";" "," units "${ORVELLA_LV2_UNITS}")
    # POST_BUILD commands run in the order they were added: this one follows the description
    # step that juce_add_plugin attached to the target.
    add_custom_command (TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" "-DDSP_TTL=$<TARGET_FILE_DIR:${target}>/dsp.ttl"
                "-DUNITS=${units}" "-DPLUGIN_URI=${plugin_uri}" "-DPLUGIN_CLASS=${ORVELLA_LV2_PLUGIN_CLASS}"
                -P "${ORVELLA_LV2_SCALE_POINTS_SCRIPT}"
        COMMENT "Completing the LV2 description in ${target}'s dsp.ttl"
        VERBATIM)
endfunction()
