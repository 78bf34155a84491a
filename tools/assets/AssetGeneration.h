#pragma once

#include <juce_graphics/juce_graphics.h>

// Orvella's own pictures, drawn by program: the two knob film strips and the wood grain of the
// side cheeks. The same code writes the files in Assets/ and lets a test check that they are
// what it draws.
namespace AssetGeneration
{
// 61 square frames of 80 pixels stacked vertically, the knob turning through its travel.
juce::Image renderRotaryKnobStrip();

// Two square frames of 96 pixels side by side: the switch off, then on.
juce::Image renderSwitchKnobStrip();

// A 512 x 96 RGB picture of wood grain running left to right.
juce::Image renderWoodGrain();

// PNG bytes of an image, and the "KM" form: the same bytes with the 8-byte PNG signature
// replaced by "KM", a format version and the frame count.
juce::MemoryBlock pngBytes (const juce::Image&);
juce::MemoryBlock kmBytes (const juce::Image&, int frameCount);

// Writes the three generated files into a folder; false when a file cannot be written.
bool writeGeneratedAssets (const juce::File& folder);
} // namespace AssetGeneration
