#pragma once

// Reading a saved state blob with every guard that setStateInformation applies, for the
// processor itself and for tools that load state files.
#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <optional>

// A saved state is a few kilobytes; its XML text may be at most this long less the 9 bytes of the
// wrapper. Some shapes of XML cost the framework's parser and value tree time that grows with the
// square of their size, so a far larger text is refused rather than blocking the host for minutes.
constexpr std::size_t maximumStateBlobBytes = 256 * 1024 + 9;

// The tree that the blob holds, or nothing when the processor would leave its parameters as they
// are: not a state blob, text that is not safe to parse or does not parse, no root element.
std::optional<juce::ValueTree> readStateBlob (const void* data, int sizeInBytes);

// Drops every text element of the document: the value tree skips them (asserting in a Debug
// build), so loading without them gives the same tree.
void removeTextElements (juce::XmlElement& root);
