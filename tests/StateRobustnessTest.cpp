// Loading damaged or hostile state blobs: no crash, no hang, every parameter within its range and
// finite audio afterwards; and ordinary documents load exactly as the framework reads them.
#include "StateBlobs.h"
#include "StatePersistence.h"
#include "XmlParseSafetyScan.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
class RobustnessProbe
{
public:
    RobustnessProbe() : processor (makeProcessor (48000.0, 32)), audio (makeNoise (32, 3, 0.5f)) {}

    // Loads the blob, then checks the parameters and runs one block of audio.
    void feed (const juce::MemoryBlock& blob, const std::string& family)
    {
        loadState (*processor, blob);
        ++loads;

        for (int i = 0; i < numParameters; ++i)
        {
            const auto& info = parameterTable[(size_t) i];
            const float value = getParameter (*processor, (Param::Index) i);
            if (! (value >= info.minimum && value <= info.maximum))
                ADD_FAILURE() << family << ": " << info.id << " = " << value;
        }

        auto buffer = audio;
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        if (! allFinite (buffer))
            ADD_FAILURE() << family << ": output not finite";
    }

    std::unique_ptr<OrvellaAudioProcessor> processor;
    juce::AudioBuffer<float> audio;
    int loads = 0;
};

std::string textOf (const juce::MemoryBlock& blob) { return std::string (blob.begin() + 8, blob.end() - 1); }

void setLengthField (juce::MemoryBlock& blob, juce::uint32 length)
{
    for (int i = 0; i < 4; ++i)
        static_cast<char*> (blob.getData())[4 + i] = (char) ((length >> (8 * i)) & 0xff);
}

// Pieces that reach every path of the reader: tags, attributes, comments, character data,
// processing instructions, entities, document types, broken UTF-8, zero bytes, line ends.
const std::vector<std::string> xmlPieces {
    "<a>",
    "</a>",
    "<a/>",
    "<PARAMETERS>",
    "</PARAMETERS>",
    "<PARAM id=\"drive\" value=\"",
    "\"/>",
    " id=\"pitch\"",
    " value='7'",
    "<?pi?>",
    "<?",
    "?>",
    "<?xml version=\"1.0\"?>",
    "<!--",
    "-->",
    "<![CDATA[",
    "]]>",
    "&amp;",
    "&lt;",
    "&#x",
    "&#",
    "&",
    ";",
    "&<a>",
    "&#x41;",
    "&#1234567890123;",
    "<!DOCTYPE r [<!ENTITY e \"&?e;\">]>",
    "<!DOCTYPE r>",
    "\xff",
    "\xc3\xa9",
    "\xc3",
    "\xf0\x9f",
    "nan",
    "1e39",
    "-inf",
    "'",
    "\"",
    "=",
    " ",
    "\t",
    "/",
    ">",
    "<",
    "x",
    "\r\n",
    "\r",
    std::string ("\0", 1),
};

std::string pieceSoup (std::mt19937& random)
{
    std::string text;
    const int count = std::uniform_int_distribution<int> (1, 80) (random);
    std::uniform_int_distribution<size_t> pick (0, xmlPieces.size() - 1);
    for (int i = 0; i < count; ++i)
        text += xmlPieces[pick (random)];
    return text;
}
} // namespace

TEST (StateRobustness, MalformedBlobsNeverCrashHangOrLeaveARange)
{
    std::mt19937 random (20240611);
    RobustnessProbe probe;
    auto source = makeProcessor();
    setValuesAwayFromDefaults (*source);
    const auto valid = saveState (*source);
    const auto validText = textOf (valid);

    // Truncated anywhere, with the original length field and with one that fits the cut.
    for (size_t size = 0; size <= valid.getSize(); size += (size < 64 ? 1 : 5))
    {
        juce::MemoryBlock cut (valid.getData(), size);
        probe.feed (cut, "truncated");
        if (size > 8)
        {
            setLengthField (cut, (juce::uint32) (size - 8));
            probe.feed (cut, "truncated with a fitting length");
        }
    }

    // Bit flips anywhere, the header included.
    for (int i = 0; i < 1500; ++i)
    {
        auto flipped = valid;
        const int flips = std::uniform_int_distribution<int> (1, 8) (random);
        for (int f = 0; f < flips; ++f)
        {
            const auto byte = std::uniform_int_distribution<size_t> (0, flipped.getSize() - 1) (random);
            static_cast<unsigned char*> (flipped.getData())[byte] ^= (unsigned char) (1u << (random() % 8));
        }
        probe.feed (flipped, "bit flips");
    }

    // Random bytes, bare or behind a proper header.
    for (int i = 0; i < 300; ++i)
    {
        std::string bytes ((size_t) std::uniform_int_distribution<int> (0, 1500) (random), '\0');
        for (auto& b : bytes)
            b = (char) (random() & 0xff);
        if (i % 3 == 0)
            probe.feed (juce::MemoryBlock (bytes.data(), bytes.size()), "random bytes");
        else
            probe.feed (wrapStateText (bytes), "random text");
    }

    // Documents assembled from pieces of XML, alone and inside a valid state.
    for (int i = 0; i < 1500; ++i)
    {
        const auto soup = pieceSoup (random);
        probe.feed (wrapStateText (soup), "piece soup: " + soup);
        const auto at = validText.find ("<PARAM ");
        probe.feed (wrapStateText (validText.substr (0, at) + soup + validText.substr (at)),
                    "state with soup: " + soup);
    }

    // Foreign bytes in a valid state: malformed UTF-8 and zero bytes.
    for (int i = 0; i < 300; ++i)
    {
        auto text = validText;
        for (int k = 0; k < 3; ++k)
            text[std::uniform_int_distribution<size_t> (0, text.size() - 1) (random)] = (char) (0x80 + random() % 0x80);
        if (i % 10 == 0)
            text[std::uniform_int_distribution<size_t> (0, text.size() - 1) (random)] = '\0';
        probe.feed (wrapStateText (text), "foreign bytes");
    }

    // Length fields of every kind.
    const auto textLength = (juce::uint32) validText.size();
    for (const juce::uint32 length :
         { 0u, 1u, 8u, textLength - 1, textLength + 1, 0x7fffffffu, 0x80000000u, 0xfffffff7u, 0xffffffffu })
    {
        auto blob = valid;
        setLengthField (blob, length);
        probe.feed (blob, "length field " + std::to_string (length));
    }

    // Deep nesting, however it is written, within the size limit so that the depth is what counts.
    for (const std::string open : { "<a>", "<a x=\"/>\"><!-- </a> -->", "<a><?p </a> ?>", "<a><![CDATA[</a>]]>" })
    {
        const int levels = 250000 / (int) open.size();
        probe.feed (wrapStateText ("<r>" + repeated (open, levels) + "</r>"), "deep " + open);
    }
    probe.feed (wrapStateText ("<r>&" + repeated ("<a>", 80000) + ";</r>"), "deep inside an entity name");
    probe.feed (wrapStateText ("<r>" + repeated ("<a>", 100000) + repeated ("</a>", 100000) + "</r>"),
                "100000 levels, closed");

    // Enormous documents: 50 MB of shapes whose reading time grows with the square of their size.
    probe.feed (wrapStateText ("<r a=\"" + repeated ("a&#1;", 10000000) + "\"/>"), "50 MB of character references");
    {
        std::string attributes = "<r";
        attributes.reserve (50000000);
        for (int i = 0; attributes.size() < 50000000; ++i)
            attributes += " a" + std::to_string (i) + "=\"\"";
        probe.feed (wrapStateText (attributes + "/>"), "50 MB of distinct attributes");
    }

    // The state is still usable after all of it.
    probe.feed (valid, "valid");
    EXPECT_EQ (parameterValues (*probe.processor), parameterValues (*source));

    // A hang fails through the test's time limit; what the loads cost is measured by the state
    // loading benchmark, not asserted here.
    EXPECT_GT (probe.loads, 6000);
}

// Mutations that keep clear of what the loader refuses (no '<', '?', '!', '&', no bytes above
// 127, no zero bytes, no "nan") must load exactly as the framework's own XML state reader loads them.
TEST (StateRobustness, OrdinaryDocumentsLoadExactlyAsTheFrameworkReadsThem)
{
    const std::string alphabet = "ABCDEFGHIJKLMOPQRSTUVWXYZabcdefghijklmopqrstuvwxyz0123456789 =\"'/>_.-:\t\n";
    std::mt19937 random (7);
    auto source = makeProcessor();
    setValuesAwayFromDefaults (*source);
    const auto baseline = saveState (*makeProcessor());
    const auto validText = textOf (saveState (*source));

    auto ours = makeProcessor();
    auto framework = makeProcessor();
    const auto defaults = parameterValues (*ours);
    int changed = 0;

    for (int i = 0; i < 600; ++i)
    {
        auto text = validText;
        const int edits = std::uniform_int_distribution<int> (1, 6) (random);
        for (int e = 0; e < edits && ! text.empty(); ++e)
        {
            const auto at = std::uniform_int_distribution<size_t> (0, text.size() - 1) (random);
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 3)
            {
                case 0:
                    text[at] = c;
                    break;
                case 1:
                    text.erase (at, 1);
                    break;
                default:
                    text.insert (at, 1, c);
                    break;
            }
        }

        loadState (*ours, baseline);
        loadState (*framework, baseline);
        const auto blob = wrapStateText (text);

        loadState (*ours, blob);
        // A mutation can make a name that is no XML name ("<PARAM 1d=...>"): the loader refuses the
        // document, where the framework would assert and read it. The others must match.
        if (! xmlTextIsSafeToParse (juce::String::fromUTF8 (text.data(), (int) text.size())))
        {
            EXPECT_EQ (parameterValues (*ours), defaults) << text;
            continue;
        }
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
        {
            // The value tree skips text elements (asserting in a Debug build): the same without them.
            removeTextElements (*xml);
            const auto tree = juce::ValueTree::fromXml (*xml);
            if (tree.isValid())
                framework->getParameterTree().replaceState (tree);
        }

        SCOPED_TRACE (text);
        EXPECT_EQ (parameterValues (*ours), parameterValues (*framework));
        EXPECT_EQ (ours->getParameterTree().copyState().toXmlString(),
                   framework->getParameterTree().copyState().toXmlString());
        changed += parameterValues (*ours) != defaults ? 1 : 0;
    }

    // Most mutated documents still parse and set values, so the comparison is not an empty one.
    EXPECT_GT (changed, 200);
}
