#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's named colours (ARGB). The look and feel, the painting and the set-up of the
// controls draw with these; literal colours that appear only once stay where they are used.
namespace Palette
{
inline const juce::Colour background { 0xff08090b };
inline const juce::Colour panel { 0xff111317 };
inline const juce::Colour panelOutline { 0xff3a3f46 };
inline const juce::Colour panelInner { 0xff050608 };
inline const juce::Colour textMain { 0xffefe8da };
inline const juce::Colour labelTone { 0xffd8c39a };
inline const juce::Colour accentOrange { 0xffd07f3c };
inline const juce::Colour woodDark { 0xff5f3417 };
inline const juce::Colour woodLight { 0xffb56932 };
} // namespace Palette
