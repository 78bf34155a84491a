// The saved state: its exact bytes, the round trip, and every blob that must leave things as they were.
#include "StateBlobs.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
// Both the parameter values and the whole tree as XML text are compared, so a load that leaves the
// values alone but changes the tree's type or children still counts as a change.
struct Snapshot
{
    std::array<float, numParameters> values;
    juce::String tree;
    bool operator== (const Snapshot& other) const { return values == other.values && tree == other.tree; }
};

Snapshot snapshotOf (OrvellaAudioProcessor& processor)
{
    return { parameterValues (processor), processor.getParameterTree().copyState().toXmlString() };
}

std::unique_ptr<OrvellaAudioProcessor> makeProcessorAwayFromDefaults()
{
    auto processor = makeProcessor();
    setValuesAwayFromDefaults (*processor);
    return processor;
}

// Counts the node itself plus its deepest child chain: a leaf gives 1, and a PARAMETERS root whose
// children are PARAM leaves gives 2.
int depthOf (const juce::ValueTree& tree)
{
    int deepest = 0;
    for (const auto& child : tree)
        deepest = std::max (deepest, depthOf (child));
    return 1 + deepest;
}

const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string driveAt40 = "<PARAM id=\"drive\" value=\"40\"/>";
} // namespace

TEST (StatePersistence, SaveThenLoadRestoresEveryValue)
{
    auto original = makeProcessorAwayFromDefaults();
    // Precondition: every parameter starts off its default, so a load that only reset values could
    // not pass the comparison below.
    for (int i = 0; i < numParameters; ++i)
        ASSERT_NE (getParameter (*original, (Param::Index) i), parameterTable[(size_t) i].defaultValue)
            << parameterTable[(size_t) i].id;

    const auto blob = saveState (*original);
    auto restored = makeProcessor();
    loadState (*restored, blob);

    // Values are written with enough digits to read back the same float, so equality is exact.
    const auto expected = parameterValues (*original);
    const auto actual = parameterValues (*restored);
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (actual[(size_t) i], expected[(size_t) i]) << parameterTable[(size_t) i].id;
    // Saving the restored processor must give the same bytes, so the round trip is stable and not
    // just close.
    EXPECT_EQ (saveState (*restored), blob);
}

TEST (StatePersistence, BlobIsTheWrappedSingleLineParameterTree)
{
    auto processor = makeProcessorAwayFromDefaults();
    const auto blob = saveState (*processor);
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    const auto size = blob.getSize();

    // Nine bytes are the fixed frame: four of magic, four of length and the trailing zero; more
    // than that means at least one byte of text.
    ASSERT_GT (size, 9u);
    EXPECT_EQ (std::string (blob.begin(), blob.begin() + 4), "VC2!");
    // The length is read little-endian by hand, so the test does not rely on the writer's own byte
    // order.
    const juce::uint32 length = (juce::uint32) bytes[4] | ((juce::uint32) bytes[5] << 8) |
                                ((juce::uint32) bytes[6] << 16) | ((juce::uint32) bytes[7] << 24);
    // The length counts only the text, not the magic, the length field or the trailing zero.
    EXPECT_EQ (length, size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    const std::string text (blob.begin() + 8, blob.begin() + 8 + length);
    // The search set is built with length 3 so that the zero byte is part of it; no line end and
    // no zero may appear inside the text.
    EXPECT_EQ (text.find_first_of (std::string ("\r\n\0", 3)), std::string::npos);
    // rfind at position 0 returns 0 only if the text starts with the declaration.
    EXPECT_EQ (text.rfind (declaration, 0), 0u);

    const auto xml = juce::parseXML (juce::String (text));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    EXPECT_EQ (xml->getNumAttributes(), 0);
    EXPECT_EQ (xml->getNumChildElements(), numParameters);

    std::set<juce::String> ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        ASSERT_EQ (child->getNumAttributes(), 2);
        EXPECT_EQ (child->getNumChildElements(), 0);
        const auto id = child->getStringAttribute ("id");
        ids.insert (id);
        // The id attribute is mapped back to its table entry, whose position in the table gives
        // the parameter index.
        const auto info = std::find_if (parameterTable.begin(), parameterTable.end(),
                                        [&] (const auto& s) { return id == juce::String (s.id.data(), s.id.size()); });
        ASSERT_NE (info, parameterTable.end()) << id;
        const auto index = (Param::Index) (info - parameterTable.begin());
        // The attribute is read as a double and narrowed, and it must equal the live value
        // exactly.
        EXPECT_EQ ((float) child->getDoubleAttribute ("value"), getParameter (*processor, index));
    }
    // As many distinct ids as parameters, together with the child count checked above, rules out
    // duplicates.
    EXPECT_EQ (ids.size(), (size_t) numParameters);
}

TEST (StatePersistence, LearnBindingsAreNeitherSavedNorLoaded)
{
    auto bound = makeProcessorAwayFromDefaults();
    auto unbound = makeProcessorAwayFromDefaults();
    // Each slot gets a distinct number, slot + 3, so a swapped or reset slot shows.
    for (size_t slot = 0; slot < bound->midiLearnCC.size(); ++slot)
        bound->midiLearnCC[slot] = (int) slot + 3;

    const auto blob = saveState (*bound);
    // The blob has the same bytes as one from a processor with no bindings, since both were set to
    // the same values: bindings are not in the blob.
    EXPECT_EQ (blob, saveState (*unbound));

    // Loading a default processor's state must leave the bindings as they were.
    loadState (*bound, saveState (*makeProcessor()));
    for (size_t slot = 0; slot < bound->midiLearnCC.size(); ++slot)
        EXPECT_EQ (bound->midiLearnCC[slot].load(), (int) slot + 3);
}

TEST (StatePersistence, MalformedBlobsChangeNothing)
{
    const auto valid = saveState (*makeProcessor());
    // The text without the eight header bytes and the trailing zero.
    const std::string validText (valid.begin() + 8, valid.end() - 1);

    // Takes the blob by value and writes word little-endian over four bytes at offset, so valid
    // itself is never changed.
    auto withHeader = [] (juce::MemoryBlock blob, int offset, juce::uint32 word)
    {
        for (int i = 0; i < 4; ++i)
            static_cast<char*> (blob.getData())[offset + i] = (char) ((word >> (8 * i)) & 0xff);
        return blob;
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };
    // Each case breaks one layer: the frame, the length field, or the XML inside it. A length 20
    // short of the text ends the document inside its closing tag.
    const Case cases[] = {
        { "nothing", {} },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "another magic number", withHeader (valid, 0, 0x21324357) },
        { "length field 0", withHeader (valid, 4, 0) },
        { "length field -1", withHeader (valid, 4, 0xffffffff) },
        { "length field -2^31", withHeader (valid, 4, 0x80000000) },
        { "length field cuts the text short", withHeader (valid, 4, (juce::uint32) validText.size() - 20) },
        { "text cut in half", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) },
        { "empty text: the first byte is zero", wrapStateText (std::string ("\0", 1) + validText) },
        { "declaration only", wrapStateText (declaration) },
        { "comment only", wrapStateText ("<!-- " + driveAt40 + " -->") },
        { "white space only", wrapStateText (" \n\t ") },
        { "plain text", wrapStateText ("drive 40") },
        { "unclosed root", wrapStateText ("<PARAMETERS>" + driveAt40) },
        { "attribute without a value", wrapStateText ("<PARAMETERS broken>" + driveAt40 + "</PARAMETERS>") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case gets a fresh processor away from defaults, so a load that reset values to
        // their defaults would differ from the snapshot.
        auto processor = makeProcessorAwayFromDefaults();
        const auto before = snapshotOf (*processor);
        loadState (*processor, c.blob);
        EXPECT_TRUE (snapshotOf (*processor) == before);
    }
}

TEST (StatePersistence, ForeignDocumentsAreTakenWholesale)
{
    auto processor = makeProcessorAwayFromDefaults();
    // The root is not PARAMETERS, one PARAM names no parameter, one Setting element carries a
    // parameter id, and one PARAM has no id; the expectations show that values are taken by the id
    // attribute whatever the element's tag.
    loadState (*processor,
               wrapStateText ("<SomeOtherPlugin version=\"2\">" + driveAt40 +
                              "<PARAM id=\"notAParameter\" value=\"3\"/>" + "<Setting id=\"reverbMix\" value=\"70\"/>" +
                              "<PARAM value=\"12\"/></SomeOtherPlugin>"));

    EXPECT_FLOAT_EQ (getParameter (*processor, Param::drive), 40.0f);
    EXPECT_FLOAT_EQ (getParameter (*processor, Param::reverbMix), 70.0f);
    // Replacing the tree moves every parameter the document does not name to its default.
    for (auto index : { Param::pitch, Param::echoStyle, Param::toneOn, Param::outputGain })
        EXPECT_FLOAT_EQ (getParameter (*processor, index), parameterTable[(size_t) index].defaultValue);
    EXPECT_EQ (processor->getParameterTree().state.getType().toString(), "SomeOtherPlugin");

    // Saving and loading again keeps those values.
    const auto before = parameterValues (*processor);
    // This processor starts away from defaults, so values that match can only have come from the
    // blob.
    auto again = makeProcessorAwayFromDefaults();
    loadState (*again, saveState (*processor));
    EXPECT_EQ (parameterValues (*again), before);
}

TEST (StatePersistence, LengthBeyondTheBlobIsCutToTheData)
{
    // Both lengths exceed the blob's size; 0x7fffffff is the largest positive 32-bit value.
    for (const juce::uint32 length : { 0x7fffffffu, 100000u })
    {
        auto source = makeProcessorAwayFromDefaults();
        auto blob = saveState (*source);
        const auto expected = parameterValues (*source);
        for (int i = 0; i < 4; ++i)
            static_cast<char*> (blob.getData())[4 + i] = (char) ((length >> (8 * i)) & 0xff);

        auto processor = makeProcessor();
        loadState (*processor, blob);
        EXPECT_EQ (parameterValues (*processor), expected) << length;
    }
}

TEST (StatePersistence, LoadedValuesStayWithinTheirRanges)
{
    struct Case
    {
        const char* value;
        float expected;
    };
    // airMix runs from 0 to 100 % in steps of 0.1 with the default 100 %.
    const Case cases[] = {
        { "1000", 100.0f }, { "-5", 0.0f },    { "37.04", 37.0f }, { "junk", 0.0f },
        { "inf", 100.0f },  { "-1e39", 0.0f }, { "nan", 100.0f }, // not a number: dropped, so the default applies
        { "NaN", 100.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        // Starting away from defaults shows that the nan cases reach 100 through the default and
        // not by chance.
        auto processor = makeProcessorAwayFromDefaults();
        loadState (*processor, wrapStateText (std::string ("<PARAMETERS><PARAM id=\"airMix\" value=\"") + c.value +
                                              "\"/></PARAMETERS>"));
        // 37.04 is stepped to the float nearest 37.0; 1e-4 covers that rounding.
        EXPECT_NEAR (getParameter (*processor, Param::airMix), c.expected, 1e-4f);
    }
}

// The framework's reader calls itself once per nesting level. Whatever a document hides its
// nesting in, 256 levels are read and 257 refused; the count is exact, so the boundary shows in
// the loaded tree. Each variant nests n elements below the root, next to a drive setting.
TEST (StatePersistence, NestingIsLimitedTo256LevelsWhateverTheSyntax)
{
    struct Variant
    {
        const char* what;
        std::string open, close;
        bool insideEntityName;
    };
    const Variant variants[] = {
        { "plain elements", "<a>", "</a>", false },
        { "attributes holding tag characters", "<a x=\"/>\" y='</a>' z=\"&amp;&lt;/a>\">", "</a>", false },
        { "comments holding closing tags", "<a><!-- </a></a> -->", "</a>", false },
        { "character data holding closing tags", "<a><![CDATA[</a></a>]]>", "</a>", false },
        { "processing instructions holding closing tags", "<a><?pi </a></a> ?>", "</a>", false },
        { "text and character references", "<a>text &#x41; &#66;", "</a> ", false },
        { "white space inside tags", "<a\n\t>", "</a\n>", false },
        { "elements read out of an unknown entity's name", "<a>", "</a>", true },
    };

    for (const auto& variant : variants)
    {
        // Counting the PARAMETERS root, 255 nested elements make 256 levels and 256 make 257, the
        // first refused depth.
        for (const int nested : { 255, 256 })
        {
            SCOPED_TRACE (std::string (variant.what) + ", levels " + std::to_string (nested + 1));
            // All opens come first, then all closes, so the n elements nest one inside the next;
            // the entity variant wraps the whole chain between & and ;.
            auto chain = repeated (variant.open, nested) + repeated (variant.close, nested);
            if (variant.insideEntityName)
                chain = "&" + chain + ";";

            auto processor = makeProcessor();
            loadState (*processor, wrapStateText ("<PARAMETERS>" + driveAt40 + chain + "</PARAMETERS>"));

            if (nested + 1 <= 256)
            {
                EXPECT_FLOAT_EQ (getParameter (*processor, Param::drive), 40.0f);
                // The root plus 255 nested elements: the full chain was read into the tree.
                EXPECT_EQ (depthOf (processor->getParameterTree().state), 256);
            }
            else
            {
                // A refused document leaves the fresh processor as made: drive at its starting
                // value and the tree only two levels deep, the root and its flat PARAM children.
                EXPECT_FLOAT_EQ (getParameter (*processor, Param::drive), 0.0f);
                EXPECT_EQ (depthOf (processor->getParameterTree().state), 2);
            }
        }
    }
}

// Documents that would crash the host, hang it, or make the reader step past the end of the text
// are refused before parsing and leave everything as it was.
TEST (StatePersistence, DocumentsTheReaderCannotSurviveAreRefused)
{
    const std::string open = "<PARAMETERS>" + driveAt40;
    const std::string close = "</PARAMETERS>";
    // Pads with a comment so the text is exactly size bytes: the frame is open and close plus 7,
    // for the four characters of <!-- and the three of -->. So padTo (262144) gives 262144 bytes.
    const auto padTo = [&] (size_t size)
    {
        const auto frame = open.size() + close.size() + 7;
        return open + "<!--" + std::string (size - frame, 'x') + "-->" + close;
    };

    struct Case
    {
        const char* what;
        std::string text;
        bool accepted;
    };
    // Accepted cases pair with refused ones that differ in one point: a closed versus a cut-off
    // reference, well-formed versus broken UTF-8, a processing instruction followed by an element
    // versus by text, and a size of exactly 256 KiB versus one byte over.
    const Case cases[] = {
        { "80000 nested elements (stack overflow)", open + repeated ("<a>", 80000) + close, false },
        { "80000 nested elements in an entity name", open + "&" + repeated ("<a>", 80000) + ";" + close, false },
        { "self-referring entity (endless recursion)", "<!DOCTYPE d [<!ENTITY x \"&?x;\">]>" + open + "&x;" + close,
          false },
        { "any document type declaration", "<!DOCTYPE PARAMETERS>" + open + close, false },
        { "processing instruction followed by text (endless loop)", open + "<?pi?>text" + close, false },
        { "processing instruction followed by an element", open + "<?pi?> <a/>" + close, true },
        { "hexadecimal reference cut off by the end of the text", open + "&#x4", false },
        { "hexadecimal reference that is closed", open + "&#x41;" + close, true },
        { "malformed UTF-8", open + "<a v=\"\xff\xfe\"/>" + close, false },
        { "UTF-8 sequence cut off by the end", open + close + "\xe2\x82", false },
        { "well-formed UTF-8", open + "<a v=\"\xe2\x82\xac\"/>" + close, true },
        { "text of 256 KiB", padTo (256 * 1024), true },
        { "text of 256 KiB and one byte", padTo (256 * 1024 + 1), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto processor = makeProcessor();
        const auto before = snapshotOf (*processor);
        loadState (*processor, wrapStateText (c.text));

        // Accepted documents must apply the drive setting; refused ones must leave the snapshot
        // untouched.
        if (c.accepted)
            EXPECT_FLOAT_EQ (getParameter (*processor, Param::drive), 40.0f);
        else
            EXPECT_TRUE (snapshotOf (*processor) == before);
    }
}
