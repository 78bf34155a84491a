#pragma once

#include <juce_core/juce_core.h>

// Whether JUCE 7.0.5's XML reader can parse the text without crashing, overrunning the text or
// looping for ever: the nesting stays within a fixed depth, there is no document type declaration,
// no hexadecimal character reference runs into the end, no processing instruction is followed
// by text inside an element, and every tag and attribute name is an XML name (the framework
// asserts on any other). It reads the text without recursion and builds nothing.
bool xmlTextIsSafeToParse (const juce::String& text);
