// A non-recursive walk over an XML text that mirrors the framework's reader step by step, so that
// a saved state which would crash or hang the reader can be refused before it is parsed.
#include "XmlParseSafetyScan.h"

#include <iterator>
#include <vector>

// The walk below mirrors juce::XmlDocument of JUCE 7.0.5 step by step (juce_XmlDocument.cpp:
// parseDocumentElement's header and DOCTYPE handling, readNextElement, readChildElements,
// readQuotedString, readEntity, expandEntity), and its depth bound assumes that ValueTree::fromXml
// still recurses once per level. With another JUCE version it may pass a text that the reader
// cannot read safely. When the framework changes: diff those functions against 7.0.5, bring every
// mirrored step up to date, run StateRobustnessTest (its refusal cases and its ordinary
// documents), and only then move this check on to the new version.
static_assert (JUCE_MAJOR_VERSION == 7 && JUCE_MINOR_VERSION == 0 && JUCE_BUILDNUMBER == 5,
               "The XML safety walk mirrors JUCE 7.0.5's XML reader: re-check it against this version");

namespace
{
// The framework's XML reader and the value tree call themselves once per nesting level; a deeply
// nested document would exhaust the stack of the host's thread. Saved states are two levels deep.
constexpr int maximumElementDepth = 256;

// Walks a text exactly the way juce::XmlDocument of JUCE 7.0.5 reads it, but without recursion and
// without building anything, to learn before parsing whether the parser can read it safely:
// - its nesting stays within maximumElementDepth, counting the elements that the parser also
//   reads out of the name of an unknown entity ("&<a><b>;");
// - it has no document type declaration, whose entity definitions can make the parser call
//   itself without end or spend quadratic time expanding them;
// - no hexadecimal character reference runs into the end of the text, where the parser would
//   step past the terminating zero;
// - the parser does not get stuck: a processing instruction followed by text inside an element
//   makes it repeat the same step for ever.
// Every step below mirrors a step of the parser, which reads on (and recurses) past most of its
// own errors; where the parser gives up for good, so does the scan, and the text is safe to parse.
// Check these steps against the reader whenever the framework is updated.
class XmlParseSafetyScan
{
public:
    static bool isSafe (const juce::String& text)
    {
        XmlParseSafetyScan scan (text.getCharPointer());
        return scan.run();
    }

private:
    using CharPointer = juce::String::CharPointerType;

    enum class StartTag
    {
        noElement,   // the parser returns no element
        childless,   // an element without children read (empty tag, or a broken start tag)
        withChildren // the start tag ended with '>': the parser now reads the children
    };

    // One level of the parser's recursion: either reading the children of an element, or
    // reading elements out of an entity name's text in the middle of an element's text.
    struct Frame
    {
        bool readingEntity = false;
        bool suspendedInText = false;
        CharPointer textStart { nullptr }; // where the element's current text block began
        juce::String entityText;
        CharPointer resumeInput { nullptr };
        bool resumeOutOfData = false;
    };

    explicit XmlParseSafetyScan (CharPointer start) : input (start)
    {
        frames.reserve ((size_t) (2 * maximumElementDepth + 4));
    }

    bool run()
    {
        if (input.isEmpty() || ! parseHeader())
            return true;

        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
            return false;

        if (readStartTag() == StartTag::withChildren)
            pushElement();

        while (safe && ! frames.empty())
        {
            auto& top = frames.back();
            if (top.readingEntity)
                readNextEntityElement();
            else if (top.suspendedInText)
                continueText();
            else
                readNextChild();
        }
        return safe;
    }

    void pushElement()
    {
        frames.emplace_back();
        ++elementDepth;
    }

    void popElement()
    {
        frames.pop_back();
        --elementDepth;
    }

    // The parser's readNextElement up to the point where it would read the children.
    StartTag readStartTag()
    {
        skipNextWhiteSpace();
        if (outOfData || *input != '<')
            return StartTag::noElement;

        ++input;
        auto endOfToken = findEndOfToken (input);
        if (endOfToken == input)
        {
            skipNextWhiteSpace();
            endOfToken = findEndOfToken (input);
            if (endOfToken == input)
                return StartTag::noElement;
        }

        // The parser takes any run of its name characters as a tag name; the framework asserts
        // on one that is not an XML name ("<1a>"), so such a document is not taken.
        if (! isXmlName (input, endOfToken))
        {
            safe = false;
            return StartTag::noElement;
        }

        // The parser creates the element here, one level below the elements being read.
        if (elementDepth + 1 > maximumElementDepth)
        {
            safe = false;
            return StartTag::noElement;
        }

        input = endOfToken;
        for (;;)
        {
            skipNextWhiteSpace();
            const auto c = *input;

            if (c == '/' && input[1] == '>')
            {
                input += 2;
                return StartTag::childless;
            }

            if (c == '>')
            {
                ++input;
                return StartTag::withChildren;
            }

            if (isIdentifierChar (c))
            {
                const auto attributeNameEnd = findEndOfToken (input);
                if (attributeNameEnd != input)
                {
                    if (! isXmlName (input, attributeNameEnd))
                    {
                        safe = false;
                        return StartTag::childless;
                    }
                    input = attributeNameEnd;
                    skipNextWhiteSpace();

                    if (readNextChar() != '=')
                        return StartTag::childless;

                    skipNextWhiteSpace();
                    const auto quote = *input;
                    if (quote == '"' || quote == '\'')
                    {
                        readQuotedString();
                        if (! safe)
                            return StartTag::childless;
                        continue;
                    }
                }
            }
            return StartTag::childless;
        }
    }

    void openChildIfAny (StartTag tag)
    {
        if (tag == StartTag::withChildren && safe)
            pushElement();
    }

    // One turn of the parser's readChildElements loop.
    void readNextChild()
    {
        const auto beforeWhiteSpace = input;
        skipNextWhiteSpace();

        if (outOfData)
            return popElement();

        if (*input == '<')
        {
            const auto c1 = input[1];
            if (c1 == '/')
            {
                const auto closeTag = input.indexOf ((juce::juce_wchar) '>');
                if (closeTag >= 0)
                    input += closeTag + 1;
                return popElement();
            }

            if (c1 == '!' &&
                juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
            {
                input += 9;
                for (;;)
                {
                    const auto c0 = *input;
                    if (c0 == 0)
                    {
                        outOfData = true;
                        return;
                    }
                    if (c0 == ']' && input[1] == ']' && input[2] == '>')
                    {
                        input += 3;
                        return;
                    }
                    ++input;
                }
            }

            const auto tag = readStartTag();
            if (tag == StartTag::noElement)
                return popElement();
            return openChildIfAny (tag);
        }

        // A block of text, re-read from before the white space.
        input = beforeWhiteSpace;
        frames.back().textStart = input;
        frames.back().suspendedInText = true;
        continueText();
    }

    // The parser's character-block loop; it may hand over to an entity's text and come back.
    void continueText()
    {
        for (;;)
        {
            const auto c = *input;

            if (c == '<')
            {
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;
                    const auto closeComment = input.indexOf (juce::CharPointer_ASCII ("-->"));
                    if (closeComment < 0)
                    {
                        outOfData = true;
                        return popElement();
                    }
                    input += closeComment + 3;
                    continue;
                }

                // The block ends. If it read nothing at all, the next turn starts exactly where
                // this one did and the parser would loop for ever.
                frames.back().suspendedInText = false;
                if (input == frames.back().textStart)
                    safe = false;
                return;
            }

            if (c == 0)
            {
                outOfData = true;
                return popElement();
            }

            if (c == '&')
            {
                juce::String entity;
                readEntity (entity);
                if (! safe)
                    return;

                if (entity.startsWithChar ('<') && entity[1] != 0)
                {
                    Frame reading;
                    reading.readingEntity = true;
                    reading.entityText = entity;
                    reading.resumeInput = input;
                    reading.resumeOutOfData = outOfData;
                    frames.push_back (std::move (reading));
                    input = frames.back().entityText.getCharPointer();
                    outOfData = false;
                    return;
                }
                continue;
            }

            for (;; ++input)
            {
                auto next = *input;
                if (next == '\r')
                {
                    next = '\n';
                    if (input[1] == '\n')
                        continue;
                }
                if (next == '<' || next == '&')
                    break;
                if (next == 0)
                {
                    outOfData = true;
                    return popElement();
                }
            }
        }
    }

    // One turn of the parser's loop over the elements in an entity name's text.
    void readNextEntityElement()
    {
        const auto tag = readStartTag();
        if (tag == StartTag::noElement)
        {
            input = frames.back().resumeInput;
            outOfData = frames.back().resumeOutOfData;
            frames.pop_back();
            frames.back().textStart = CharPointer (nullptr); // the text block has moved on
            return;
        }
        openChildIfAny (tag);
    }

    void skipNextWhiteSpace()
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();

            if (input.isEmpty())
            {
                outOfData = true;
                break;
            }

            if (*input == '<')
            {
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;
                    const auto closeComment = input.indexOf (juce::CharPointer_ASCII ("-->"));
                    if (closeComment < 0)
                    {
                        outOfData = true;
                        break;
                    }
                    input += closeComment + 3;
                    continue;
                }

                if (input[1] == '?')
                {
                    input += 2;
                    const auto closeBracket = input.indexOf (juce::CharPointer_ASCII ("?>"));
                    if (closeBracket < 0)
                    {
                        outOfData = true;
                        break;
                    }
                    input += closeBracket + 2;
                    continue;
                }
            }
            break;
        }
    }

    bool parseHeader()
    {
        skipNextWhiteSpace();
        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
        {
            const auto headerEnd = juce::CharacterFunctions::find (input, juce::CharPointer_ASCII ("?>"));
            if (headerEnd.isEmpty())
                return false;
            input = headerEnd + 2;
            skipNextWhiteSpace();
        }
        return true;
    }

    juce::juce_wchar readNextChar() noexcept
    {
        const auto c = input.getAndAdvance();
        if (c == 0)
        {
            outOfData = true;
            --input;
        }
        return c;
    }

    void readQuotedString()
    {
        const auto quote = readNextChar();

        while (! outOfData)
        {
            const auto c = readNextChar();
            if (c == quote)
                break;

            --input;

            if (c == '&')
            {
                juce::String ignored;
                readEntity (ignored);
                if (! safe)
                    return;
                continue;
            }

            for (;;)
            {
                const auto character = *input;
                if (character == quote)
                {
                    ++input;
                    return;
                }
                if (character == '&')
                    break;
                if (character == 0)
                {
                    outOfData = true;
                    break;
                }
                ++input;
            }
        }
    }

    // Moves over an entity as the parser does. Only an unknown named entity can yield more than
    // one character: the parser then hands back the name itself, which is all this keeps.
    void readEntity (juce::String& name)
    {
        ++input;

        if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("amp;"), 4) == 0)
            input += 4;
        else if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("quot;"), 5) == 0 ||
                 input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("apos;"), 5) == 0)
            input += 5;
        else if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("lt;"), 3) == 0 ||
                 input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("gt;"), 3) == 0)
            input += 3;
        else if (*input == '#')
        {
            ++input;

            if (*input == 'x' || *input == 'X')
            {
                ++input;
                int numChars = 0;
                while (input[0] != ';')
                {
                    if (juce::CharacterFunctions::getHexDigitValue (input[0]) < 0 || ++numChars > 8)
                        break;
                    ++input;
                }

                if (*input == 0)
                {
                    safe = false;
                    return;
                }
                ++input;
            }
            else if (input[0] >= '0' && input[0] <= '9')
            {
                int numChars = 0;
                for (;;)
                {
                    const auto firstChar = input[0];
                    if (firstChar == 0)
                        return;
                    if (firstChar == ';')
                        break;
                    if (++numChars > 12)
                        break;
                    ++input;
                }
                ++input;
            }
        }
        else
        {
            const auto nameStart = input;
            const auto closingSemiColon = input.indexOf ((juce::juce_wchar) ';');

            if (closingSemiColon < 0)
            {
                outOfData = true;
                return;
            }

            input += closingSemiColon + 1;
            name = juce::String (nameStart, (size_t) closingSemiColon);
        }
    }

    // The parser's own rule for name characters.
    static bool isIdentifierChar (juce::juce_wchar c) noexcept
    {
        static constexpr juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

        if ((int) c < (int) std::size (legalChars) * 32)
            return (legalChars[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0;

        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    static bool isXmlName (CharPointer start, CharPointer end)
    {
        return juce::XmlElement::isValidXmlName (juce::String (start, end));
    }

    static CharPointer findEndOfToken (CharPointer p) noexcept
    {
        while (isIdentifierChar (*p))
            ++p;
        return p;
    }

    CharPointer input;
    bool outOfData = false;
    bool safe = true;
    int elementDepth = 0;
    std::vector<Frame> frames;
};
} // namespace

bool xmlTextIsSafeToParse (const juce::String& text) { return XmlParseSafetyScan::isSafe (text); }
