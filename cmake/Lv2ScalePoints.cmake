# cmake -DDSP_TTL=<bundle>/dsp.ttl -P Lv2ScalePoints.cmake
#
# Gives the i-th scale point of every enumerated, non-toggled lv2:Parameter in a JUCE-written
# dsp.ttl the value i. JUCE writes one statement per parameter, ended by a blank line, with the
# scale points in index order. Running it again changes nothing.
# Turtle is full of semicolons, CMake's list separator: the text is only ever handled as one
# quoted string, never as a list.
cmake_minimum_required (VERSION 3.22)

if (NOT DSP_TTL OR NOT EXISTS "${DSP_TTL}")
    message (FATAL_ERROR "Lv2ScalePoints: no dsp.ttl at '${DSP_TTL}'")
endif()

file (READ "${DSP_TTL}" original)

function (index_scale_points statement out_var)
    set (result "")
    set (rest "${statement}")
    set (index 0)
    while (TRUE)
        string (FIND "${rest}" "rdf:value " at)
        if (at EQUAL -1)
            break()
        endif()
        math (EXPR value_start "${at} + 10")
        string (SUBSTRING "${rest}" 0 ${value_start} head)
        string (SUBSTRING "${rest}" ${value_start} -1 rest)
        string (FIND "${rest}" " ;" value_end)
        if (value_end EQUAL -1)
            message (FATAL_ERROR "Lv2ScalePoints: unterminated rdf:value in:\n${statement}")
        endif()
        string (SUBSTRING "${rest}" ${value_end} -1 rest)
        string (APPEND result "${head}${index}")
        math (EXPR index "${index} + 1")
    endwhile()
    string (APPEND result "${rest}")
    set (${out_var} "${result}" PARENT_SCOPE)
endfunction()

set (corrected "")
set (rest "${original}")
set (corrected_count 0)
while (NOT rest STREQUAL "")
    string (FIND "${rest}" "\n\n" end)
    if (end EQUAL -1)
        set (statement "${rest}")
        set (rest "")
    else()
        math (EXPR end "${end} + 2")
        string (SUBSTRING "${rest}" 0 ${end} statement)
        string (SUBSTRING "${rest}" ${end} -1 rest)
    endif()

    string (FIND "${statement}" "a lv2:Parameter ;" is_parameter)
    string (FIND "${statement}" "lv2:enumeration" is_enumeration)
    string (FIND "${statement}" "lv2:toggled" is_toggle)
    if (NOT is_parameter EQUAL -1 AND NOT is_enumeration EQUAL -1 AND is_toggle EQUAL -1)
        index_scale_points ("${statement}" statement)
        math (EXPR corrected_count "${corrected_count} + 1")
    endif()
    string (APPEND corrected "${statement}")
endwhile()

if (NOT corrected STREQUAL original)
    file (WRITE "${DSP_TTL}" "${corrected}")
endif()
message (STATUS "Lv2ScalePoints: ${corrected_count} choice parameters indexed in ${DSP_TTL}")
