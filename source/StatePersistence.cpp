// The saved state: the parameter tree as single-line XML in the plug-in XML wrapper
// ("VC2!", a 32-bit little-endian text length, the UTF-8 text, one zero byte).
// Learn bindings, meters and signal memories are not part of it.
#include "StatePersistence.h"
#include "PluginProcessor.h"
#include "XmlParseSafetyScan.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!" read as a little-endian word
constexpr int headerBytes = 8;

// The text of the largest blob readStateBlob takes (see StatePersistence.h).
constexpr size_t maximumStateTextBytes = maximumStateBlobBytes - 9;

// The text the wrapper holds, or nothing when the blob is not a state blob.
std::optional<juce::String> stateTextFrom (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return {};

    const auto declaredLength = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declaredLength < 1)
        return {};

    // A length beyond the blob is cut to the bytes that are there; the parser stops at the first
    // zero byte anyway, so only the text before it counts.
    const auto available = (size_t) std::min (declaredLength, sizeInBytes - headerBytes);
    const char* text = bytes + headerBytes;
    const auto length = (size_t) (std::find (text, text + available, '\0') - text);

    if (length > maximumStateTextBytes)
        return {};

    // Malformed UTF-8 would let the parser's character stepping run past the end of the text.
    if (! juce::CharPointer_UTF8::isValidString (text, (int) length))
        return {};

    return juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + length));
}

// A value that reads as not-a-number would pass every range check of the parameter and reach the
// audio path as NaN; such a value is dropped, so the parameter takes its default like a PARAM
// without a value.
void dropValuesThatAreNotNumbers (juce::ValueTree& state)
{
    static const juce::Identifier valueProperty ("value");
    for (auto child : state)
        if (child.hasProperty (valueProperty) && std::isnan ((float) child.getProperty (valueProperty)))
            child.removeProperty (valueProperty, nullptr);
}
} // namespace

// Without recursion: the safety scan limits the depth, but a loop needs no stack at all.
void removeTextElements (juce::XmlElement& root)
{
    std::vector<juce::XmlElement*> pending { &root };
    while (! pending.empty())
    {
        auto* element = pending.back();
        pending.pop_back();
        element->deleteAllTextElements();
        for (auto* child : element->getChildIterator())
            pending.push_back (child);
    }
}

void OrvellaAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

std::optional<juce::ValueTree> readStateBlob (const void* data, int sizeInBytes)
{
    const auto text = stateTextFrom (data, sizeInBytes);
    if (! text || ! xmlTextIsSafeToParse (*text))
        return {};

    const auto xml = juce::parseXML (*text);
    if (xml == nullptr)
        return {};

    // A value tree has no text: the framework would assert on every text element and skip it,
    // so they are removed first, to the same result.
    removeTextElements (*xml);

    // Any root tag is taken: only children whose "id" names a parameter move a parameter.
    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return {};

    dropValuesThatAreNotNumbers (tree);
    return tree;
}

void OrvellaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto tree = readStateBlob (data, sizeInBytes))
        parameters.replaceState (*tree);
}
