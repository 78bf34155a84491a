/*
 * Turns the renderer's argument list into a RenderOptions value and throws UsageError for any
 * argument or combination it cannot accept. parseArguments walks the list once through an
 * ArgumentReader, which keeps the read position and hands out option values, either attached after
 * '=' or taken from the following argument. Small parsers check the format, block size and tempo
 * texts. After the loop, help and parameter listing return at once; otherwise the inputs and
 * outputs are checked against each other. parseNumber is shared by the numeric parsers, and
 * helpText holds the usage text.
 */
#include "Arguments.h"
#include "RenderError.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

std::optional<double> parseNumber (const juce::String& text)
{
    // Surrounding whitespace is removed first, so ' 512 ' counts as 512.
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    // errno is cleared because strtod only sets it on error, such as ERANGE for '1e999'. end must
    // reach the end of the string, so '12abc' fails, and isfinite rejects the 'inf' and 'nan' that
    // strtod accepts.
    errno = 0;
    const double value = std::strtod (utf8.c_str(), &end);
    if (errno != 0 || end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

namespace
{
// The reader holds a reference to the caller's array, so it must not outlive it; its position only
// moves forward.
class ArgumentReader
{
public:
    explicit ArgumentReader (const juce::StringArray& args) : arguments (args) {}

    bool atEnd() const noexcept { return position >= arguments.size(); }
    // next does not check the position, so callers test atEnd before calling it.
    juce::String next() { return arguments[position++]; }

    // The value of an option, given either as "--option=value" or as the next argument.
    juce::String valueFor (const juce::String& option, const std::optional<juce::String>& attached)
    {
        if (attached)
            return *attached;
        // A value-taking option given last, such as '--bpm' alone, is a usage error rather than
        // taking nothing.
        if (atEnd())
            throw UsageError (option.toStdString() + " needs a value");
        return next();
    }

private:
    const juce::StringArray& arguments;
    int position = 0;
};

SampleFormat parseSampleFormat (const juce::String& text)
{
    // Only the exact text '24' selects integers, while 'float' matches in any case, so 'FLOAT' is
    // accepted.
    if (text == "24")
        return SampleFormat::int24;
    if (text.equalsIgnoreCase ("float"))
        return SampleFormat::float32;
    throw UsageError ("--format takes 24 or float, not '" + text.toStdString() + "'");
}

int parseBlockSize (const juce::String& text)
{
    const auto value = parseNumber (text);
    // The value must be whole and within 1..65536: '512.0' passes as 512 and '1e3' as 1000, while
    // '512.5' and '0' fail.
    if (! value || *value != std::floor (*value) || *value < minimumBlockSize || *value > maximumBlockSize)
        throw UsageError ("--block takes a whole number of samples from " + std::to_string (minimumBlockSize) + " to " +
                          std::to_string (maximumBlockSize) + ", not '" + text.toStdString() + "'");
    return (int) *value;
}

double parseBpm (const juce::String& text)
{
    const auto value = parseNumber (text);
    // Any finite positive tempo is taken, such as '0.5' or '1e-3'; '0' and negative values fail.
    if (! value || *value <= 0.0)
        throw UsageError ("--bpm takes a tempo in beats per minute above 0, not '" + text.toStdString() + "'");
    return *value;
}
} // namespace

RenderOptions parseArguments (const juce::StringArray& arguments)
{
    RenderOptions options;
    ArgumentReader reader (arguments);
    bool optionsEnded = false;

    while (! reader.atEnd())
    {
        const auto argument = reader.next();
        // The optionsEnded test comes first, so after '--' even '-x' or a second '--' is an input.
        // A lone '-' is always an input.
        if (optionsEnded || ! argument.startsWith ("-") || argument == "-")
        {
            options.inputs.add (argument);
            continue;
        }
        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }

        auto option = argument;
        std::optional<juce::String> attached;
        // Only long options split at '=', and only at the first one: '--set=echoMix=45' gives the
        // option '--set' and the value 'echoMix=45'. A short form like '-o=x' stays whole and is
        // reported as unknown.
        if (argument.startsWith ("--") && argument.containsChar ('='))
        {
            option = argument.upToFirstOccurrenceOf ("=", false, false);
            attached = argument.fromFirstOccurrenceOf ("=", false, false);
        }
        // The lambda is lazy, so only options that take a value consume one, and switches never
        // swallow the next argument.
        const auto value = [&] { return reader.valueFor (option, attached); };
        const bool isSwitch = option == "-h" || option == "--help" || option == "--list-parameters" || option == "-f" ||
                              option == "--force";
        // '--force=yes' is refused rather than ignored.
        if (isSwitch && attached)
            throw UsageError (option.toStdString() + " takes no value");

        if (option == "-h" || option == "--help")
            options.showHelp = true;
        else if (option == "--list-parameters")
            options.listParameters = true;
        else if (option == "-f" || option == "--force")
            options.force = true;
        else if (option == "-o" || option == "--output")
            options.outputFile = value();
        else if (option == "-d" || option == "--out-dir")
            options.outputFolder = value();
        else if (option == "--format")
            options.sampleFormat = parseSampleFormat (value());
        else if (option == "--set")
            options.assignments.add (value());
        else if (option == "--state")
            options.stateFile = value();
        else if (option == "--save-state")
            options.saveStateFile = value();
        else if (option == "--midi")
            options.midiFile = value();
        else if (option == "--bpm")
            options.bpm = parseBpm (value());
        else if (option == "--block")
            options.blockSize = parseBlockSize (value());
        else
            throw UsageError ("unknown option '" + option.toStdString() + "' (see --help)");
    }

    // Help and listing skip the input and output checks, so '--help' alone is valid.
    if (options.showHelp || options.listParameters)
        return options;

    if (options.outputFile.isNotEmpty() && options.outputFolder.isNotEmpty())
        throw UsageError ("give either -o FILE or --out-dir DIR, not both");
    // With no input, saving a state is the only job, so '--save-state' is required and no output
    // may be named.
    if (options.inputs.isEmpty())
    {
        if (options.saveStateFile.isEmpty())
            throw UsageError ("no input file (see --help)");
        if (options.outputFile.isNotEmpty() || options.outputFolder.isNotEmpty())
            throw UsageError ("an output was given but no input file");
    }
    else if (options.outputFile.isEmpty() && options.outputFolder.isEmpty())
        throw UsageError ("say where the output goes: -o FILE for one input, or --out-dir DIR");
    else if (options.outputFile.isNotEmpty() && options.inputs.size() > 1)
        throw UsageError ("-o takes one input file; use --out-dir DIR for " + std::to_string (options.inputs.size()) +
                          " inputs");

    return options;
}

juce::String helpText()
{
    // A raw string literal, so the text is returned with its line breaks exactly as laid out.
    return R"(Usage:
  orvella-render [options] -o OUT IN
  orvella-render [options] --out-dir DIR IN...
  orvella-render [--state FILE] [--set ID=VALUE]... --save-state FILE

Runs audio files through the Orvella processor and writes the results. Reads WAV, AIFF and
FLAC (mono or stereo) and writes the format that the output name's extension asks for
(.wav, .aif/.aiff, .flac), at the input's sample rate and channel count. With --out-dir every
output keeps its input's file name.

Options:
  -o, --output FILE     the output file (one input only)
  -d, --out-dir DIR     the folder for the outputs (made if missing)
  --format 24|float     24-bit integer (default) or 32-bit float; float needs .wav
  --set ID=VALUE        sets a parameter in its own units: --set echoMix=45 --set reverbType=Hall;
                        choices by name or index, switches on/off/1/0; repeatable, applied after --state
  --state FILE          loads a saved Orvella state (as the Standalone app saves it)
  --save-state FILE     saves the state after --state and --set; with no input only that
  --midi FILE           a standard MIDI file for the robot's note target and learned controllers;
                        each event takes effect at the start of the block it falls in
  --bpm N               the host tempo reported to the processor (default: none, the processor uses 120)
  --block N             samples per processBlock call, 1 to 65536 (default 512)
  -f, --force           replaces outputs (and a --save-state file) that are write-protected;
                        without it they are left alone and reported, as cp does
  --list-parameters     lists every parameter id with its range, choices and default
  -h, --help            shows this text

The tail: after the input ends the renderer goes on feeding silence. The output ends right after
the last sample at or above -90 dBFS; rendering stops once 3 seconds below that level have
followed (an echo repeat can come up to 3 s after the sound it repeats), and the tail is never
longer than the processor's reported tail of 12 seconds.

Every output is written under a temporary name in its folder and renamed when it is complete.
Input files are checked before they are read: a header that declares more than the file holds,
or a sample rate outside 8000 to 768000 Hz, is reported as a damaged file. An output that is one
of the inputs (under any path, through links too) is refused.
Exit status: 0 done, 1 a file could not be read or written, 2 a mistake in the command line,
130 interrupted.
)";
}
