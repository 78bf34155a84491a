# cmake -DDSP_TTL=<bundle>/dsp.ttl [-DUNITS=id=unit,...] [-DPLUGIN_URI=...] [-DPLUGIN_CLASS=lv2:...]
#       -P Lv2ScalePoints.cmake
#
# Post-processes the dsp.ttl that JUCE 7 writes, statement by statement. JUCE writes one statement
# per parameter, ended by a blank line, with the scale points in index order.
# - Choices: the i-th scale point gets the value i (JUCE writes them on the normalised scale while
#   it declares range, default and run-time values on the real one), and the datatype atom:Int,
#   so hosts step through whole choices.
# - Switches: the datatype atom:Bool, so hosts show a toggle.
# - Continuous parameters: the LV2 unit that UNITS names for the parameter's ID (units: prefix).
# - The plug-in: PLUGIN_CLASS as a further class, and the maker's e-mail as a mailto: IRI.
# Running it again changes nothing.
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

# Replaces the atom:Float range of a parameter statement by `range`, and adds `unit_line` after it.
function (set_range_and_unit statement range unit_line out_var)
    string (REPLACE "\trdfs:range atom:Float ;\n" "\trdfs:range ${range} ;\n${unit_line}" statement "${statement}")
    set (${out_var} "${statement}" PARENT_SCOPE)
endfunction()

# UNITS: "id=unit,id=unit,..."
set (unit_ids "")
string (REPLACE "," ";" unit_pairs "${UNITS}")
foreach (pair IN LISTS unit_pairs)
    string (REGEX MATCH "^([A-Za-z0-9_]+)=([A-Za-z0-9_]+)$" matched "${pair}")
    if (NOT matched)
        message (FATAL_ERROR "Lv2ScalePoints: '${pair}' in UNITS is not id=unit")
    endif()
    set ("unit_of_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
    list (APPEND unit_ids "${CMAKE_MATCH_1}")
endforeach()

set (corrected "")
set (rest "${original}")
set (choice_count 0)
set (switch_count 0)
set (unit_count 0)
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
    if (NOT is_parameter EQUAL -1)
        string (REGEX MATCH "^plug:([A-Za-z0-9_]+)\n" matched "${statement}")
        set (id "${CMAKE_MATCH_1}")
        if (NOT is_enumeration EQUAL -1 AND is_toggle EQUAL -1)
            index_scale_points ("${statement}" statement)
            set_range_and_unit ("${statement}" "atom:Int" "" statement)
            math (EXPR choice_count "${choice_count} + 1")
        elseif (NOT is_toggle EQUAL -1)
            set_range_and_unit ("${statement}" "atom:Bool" "" statement)
            math (EXPR switch_count "${switch_count} + 1")
        elseif (DEFINED "unit_of_${id}" AND NOT statement MATCHES "units:unit")
            set_range_and_unit ("${statement}" "atom:Float" "\tunits:unit units:${unit_of_${id}} ;\n" statement)
            math (EXPR unit_count "${unit_count} + 1")
        endif()
        list (REMOVE_ITEM unit_ids "${id}")
    else()
        string (FIND "${statement}" "<${PLUGIN_URI}>\n" plugin_at)
    endif()
    if (is_parameter EQUAL -1 AND PLUGIN_URI AND plugin_at EQUAL 0)
        if (PLUGIN_CLASS)
            string (REPLACE "\ta lv2:Plugin ;\n" "\ta lv2:Plugin , ${PLUGIN_CLASS} ;\n" statement "${statement}")
        endif()
        # JUCE writes the e-mail address as it is given, which reads as a relative IRI.
        string (REGEX REPLACE "foaf:mbox <([^:>]+)>" "foaf:mbox <mailto:\\1>" statement "${statement}")
    endif()
    string (APPEND corrected "${statement}")
endwhile()

if (unit_ids)
    message (FATAL_ERROR "Lv2ScalePoints: UNITS names parameters that dsp.ttl lacks: ${unit_ids}")
endif()

if (NOT corrected STREQUAL original)
    file (WRITE "${DSP_TTL}" "${corrected}")
endif()
message (STATUS "Lv2ScalePoints: ${choice_count} choices, ${switch_count} switches and "
                "${unit_count} units in ${DSP_TTL}")
