// Loads the built VST3 and LV2 plug-ins through JUCE's own hosting code, as a DAW would, and
// checks what the host sees: identity, buses, MIDI, tail, the 58 parameters, audio at common
// rates and block sizes, the state blob's round trip, and the editor opened in the host's window.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <unistd.h>
#include <vector>

void ignoreXErrors(); // IgnoreXErrors.cpp

namespace
{
constexpr int numPluginParameters = 58;

// One row of parameters.tsv: the parameters as a host sees them.
struct ExpectedParameter
{
    juce::String id, name, kind;
    float minimum = 0.0f, maximum = 0.0f, defaultValue = 0.0f;
    juce::String defaultText;
    juce::StringArray choices;
};

const std::vector<ExpectedParameter>& expectedParameters()
{
    static const auto table = []
    {
        std::vector<ExpectedParameter> rows;
        juce::StringArray lines;
        lines.addLines (juce::File (ORVELLA_HOST_PARAMETERS_TSV).loadFileAsString());
        for (const auto& line : lines)
        {
            if (line.trim().isEmpty() || line.startsWith ("#"))
                continue;
            auto fields = juce::StringArray::fromTokens (line, "\t", "");
            while (fields.size() < 8)
                fields.add ({});
            ExpectedParameter row { fields[0],
                                    fields[1],
                                    fields[2],
                                    fields[3].getFloatValue(),
                                    fields[4].getFloatValue(),
                                    fields[5].getFloatValue(),
                                    fields[6],
                                    {} };
            if (fields[7].isNotEmpty())
                row.choices = juce::StringArray::fromTokens (fields[7], "|", "");
            rows.push_back (row);
        }
        return rows;
    }();
    return table;
}

enum class Format
{
    vst3,
    lv2
};

juce::String formatName (Format format) { return format == Format::vst3 ? "VST3" : "LV2"; }

// How GoogleTest names a format in test names and messages.
void PrintTo (Format format, std::ostream* stream) { *stream << formatName (format); }

// Owns the plug-in formats for the whole run. JUCE 7's LV2 host only searches ~/.lv2 and the
// system folders, so HOME points at a temporary folder whose .lv2 links the built bundle.
class HostEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (const auto* home = std::getenv ("HOME"))
            originalHome = home;

        // The process id keeps tests that run in parallel processes out of each other's homes.
        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("OrvellaHostTest-" + juce::String (getpid()), "", false);
        const auto lv2Folder = home.getChildFile (".lv2");
        ASSERT_TRUE (lv2Folder.createDirectory());
        ASSERT_TRUE (juce::File (ORVELLA_LV2_BUNDLE).isDirectory()) << ORVELLA_LV2_BUNDLE;
        ASSERT_TRUE (juce::File (ORVELLA_LV2_BUNDLE).createSymbolicLink (lv2Folder.getChildFile ("Orvella.lv2"), true));
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        manager = std::make_unique<juce::AudioPluginFormatManager>();
        manager->addFormat (new juce::VST3PluginFormat());
        manager->addFormat (new juce::LV2PluginFormat());
    }

    void TearDown() override
    {
        manager.reset();
        if (originalHome.isNotEmpty())
            setenv ("HOME", originalHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    static juce::AudioPluginFormat* find (Format format)
    {
        for (auto* candidate : manager->getFormats())
            if (candidate->getName() == formatName (format))
                return candidate;
        return nullptr;
    }

    static inline std::unique_ptr<juce::AudioPluginFormatManager> manager;

private:
    juce::String originalHome;
    juce::File home;
};

[[maybe_unused]] const auto* const registeredEnvironment = ::testing::AddGlobalTestEnvironment (new HostEnvironment());

juce::PluginDescription describe (Format format)
{
    auto* pluginFormat = HostEnvironment::find (format);
    if (pluginFormat == nullptr)
        return {};
    juce::OwnedArray<juce::PluginDescription> found;
    pluginFormat->findAllTypesForFile (found, format == Format::vst3 ? ORVELLA_VST3_BUNDLE : ORVELLA_LV2_URI);
    return found.size() == 1 ? *found[0] : juce::PluginDescription();
}

std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate = 48000.0, int blockSize = 512)
{
    const auto description = describe (format);
    if (description.fileOrIdentifier.isEmpty())
        return nullptr;
    juce::String error;
    auto instance = HostEnvironment::manager->createPluginInstance (description, sampleRate, blockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

// A sung-note stand-in: a 220 Hz sine with a little noise, different on the two channels.
void fillInput (juce::AudioBuffer<float>& buffer, double sampleRate, int64_t start, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = (double) (start + i) / sampleRate;
            buffer.setSample (ch, i,
                              0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * t + ch) +
                                  0.05f * (random.nextFloat() - 0.5f));
        }
}

// Pushes seconds of audio through the plug-in in blocks of up to maxBlockSize samples (sizes vary
// as they do in hosts), with a note-on at the start, and sums up the output.
struct RenderResult
{
    bool finite = true;
    double sumOfSquares = 0.0;
    int64_t samples = 0;
};

RenderResult renderThrough (juce::AudioPluginInstance& plugin, double sampleRate, int maxBlockSize, double seconds)
{
    RenderResult result;
    juce::Random random (42);
    juce::AudioBuffer<float> buffer (2, maxBlockSize);
    const int sizes[] = { maxBlockSize, 1, maxBlockSize / 2 + 1, maxBlockSize, 7 };
    int64_t position = 0;
    const auto total = (int64_t) (seconds * sampleRate);
    for (int block = 0; position < total; ++block)
    {
        const int size = juce::jlimit (1, maxBlockSize, sizes[block % 5]);
        buffer.setSize (2, size, false, false, true);
        fillInput (buffer, sampleRate, position, random);
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
        plugin.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < size; ++i)
            {
                const auto x = buffer.getSample (ch, i);
                result.finite = result.finite && std::isfinite (x);
                result.sumOfSquares += (double) x * x;
            }
        position += size;
        result.samples += size;
    }
    return result;
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
}

class HostedPlugin : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        plugin = load (GetParam());
        ASSERT_NE (plugin, nullptr) << "could not load the built " << formatName (GetParam());
    }

    // The hosted parameter that stands for row `index` of the table. A VST3 host lists the
    // plug-in's parameters in the plug-in's order; JUCE's LV2 host lists them by URI, and names
    // each after its URI, so there the parameter is found by its ID.
    juce::AudioProcessorParameter* hostedParameter (int index) const
    {
        if (GetParam() == Format::vst3)
            return plugin->getParameters()[index];

        const auto id = "des:" + juce::String (ORVELLA_LV2_URI) + ":" + expectedParameters()[(size_t) index].id;
        for (auto* p : plugin->getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
                if (hosted->getParameterID() == id)
                    return p;
        return nullptr;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

std::string nameOf (const ::testing::TestParamInfo<Format>& info) { return formatName (info.param).toStdString(); }

TEST_P (HostedPlugin, DescribesItselfAsAStereoEffectWithMidiInput)
{
    const auto description = describe (GetParam());
    EXPECT_EQ (description.name, "Orvella");
    EXPECT_EQ (description.manufacturerName, "Veltrane Audio");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (plugin->getName(), "Orvella");

    ASSERT_EQ (plugin->getBusCount (true), 1);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
}

// LV2 has no way to report a tail (JUCE's LV2 host always says 0), so only VST3 can show it.
TEST (HostedVst3, ReportsATwelveSecondTail)
{
    auto plugin = load (Format::vst3, 44100.0, 256);
    ASSERT_NE (plugin, nullptr);
    // VST3 reports the tail in whole samples: 12 s at 44.1 kHz is exactly 529200.
    plugin->prepareToPlay (44100.0, 256);
    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), 12.0);
    plugin->releaseResources();
}

TEST (HostedVst3, TakesMonoOrStereoWithTheSameLayoutOnBothSides)
{
    auto plugin = load (Format::vst3);
    ASSERT_NE (plugin, nullptr);
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    struct Case
    {
        juce::AudioChannelSet in, out;
        bool accepted;
    };
    for (const auto& c : { Case { mono, mono, true }, Case { stereo, stereo, true }, Case { mono, stereo, false },
                           Case { stereo, mono, false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " in, " << c.out.getDescription() << " out";
    }
}

TEST_P (HostedPlugin, ShowsTheFiftyEightParametersWithTheirNamesAndDefaults)
{
    const auto& expected = expectedParameters();
    ASSERT_EQ ((int) expected.size(), numPluginParameters);
    ASSERT_GE (plugin->getParameters().size(), numPluginParameters);

    for (int i = 0; i < numPluginParameters; ++i)
    {
        const auto& row = expected[(size_t) i];
        SCOPED_TRACE (row.id.toStdString());
        auto* hosted = hostedParameter (i);
        ASSERT_NE (hosted, nullptr) << "not among the host's parameters";
        auto& p = *hosted;

        EXPECT_EQ (p.getName (1024), row.name);
        EXPECT_TRUE (p.isAutomatable());
        EXPECT_EQ (p.getCurrentValueAsText(), p.getText (p.getDefaultValue(), 1024)) << "starts at its default";

        if (row.kind == "choice")
        {
            EXPECT_TRUE (p.isDiscrete());
            ASSERT_EQ (p.getNumSteps(), row.choices.size());
            for (int c = 0; c < row.choices.size(); ++c)
                EXPECT_EQ (p.getText ((float) c / (float) (row.choices.size() - 1), 1024), row.choices[c]);
            EXPECT_EQ (p.getText (p.getDefaultValue(), 1024), row.defaultText);
        }
        else if (row.kind == "switch")
        {
            EXPECT_TRUE (p.isDiscrete());
            EXPECT_EQ (p.getNumSteps(), 2);
            EXPECT_EQ (p.getText (0.0f, 1024), "Off");
            EXPECT_EQ (p.getText (1.0f, 1024), "On");
            EXPECT_EQ (p.getText (p.getDefaultValue(), 1024), row.defaultText);
        }
        else if (GetParam() == Format::vst3)
        {
            // The plug-in formats the text itself.
            EXPECT_FALSE (p.isDiscrete());
            EXPECT_EQ (p.getText (p.getDefaultValue(), 1024), row.defaultText);
        }
        else
        {
            // An LV2 host knows the range and default from dsp.ttl and prints plain numbers.
            // The description keeps six significant digits: compare to that precision.
            EXPECT_FALSE (p.isDiscrete());
            const auto near = [] (const juce::String& text, float value)
            { return std::abs (text.getFloatValue() - value) <= 1.0e-5f * std::max (1.0f, std::abs (value)); };
            EXPECT_PRED2 (near, p.getText (p.getDefaultValue(), 1024), row.defaultValue);
            EXPECT_PRED2 (near, p.getText (0.0f, 1024), row.minimum);
            EXPECT_PRED2 (near, p.getText (1.0f, 1024), row.maximum);
        }
    }
}

TEST_P (HostedPlugin, AddsNothingButTheFormatsOwnParameters)
{
    std::set<juce::AudioProcessorParameter*> ours;
    for (int i = 0; i < numPluginParameters; ++i)
        ours.insert (hostedParameter (i));
    ours.erase (nullptr);
    ASSERT_EQ ((int) ours.size(), numPluginParameters);

    int bypass = 0, controllers = 0;
    for (auto* p : plugin->getParameters())
    {
        if (ours.count (p) != 0)
            continue;
        if (p == plugin->getBypassParameter())
        {
            ++bypass;
            continue;
        }
        // With MIDI controllers emulated by parameters, a VST3 host sees one parameter per
        // channel and controller (128 controllers, aftertouch and pitch bend); they are not
        // for automation.
        EXPECT_EQ (GetParam(), Format::vst3) << "unexpected parameter " << p->getName (100);
        EXPECT_TRUE (p->getName (100).startsWith ("MIDI CC ")) << p->getName (100);
        EXPECT_FALSE (p->isAutomatable()) << p->getName (100);
        ++controllers;
    }
    EXPECT_EQ (bypass, 1) << "the format's own bypass switch";
    EXPECT_EQ (controllers, GetParam() == Format::vst3 ? 16 * 130 : 0);
}

TEST_P (HostedPlugin, ProcessesFiniteAudioAtCommonRatesAndBlockSizes)
{
    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const auto blockSize : { 32, 128, 512, 1024 })
        {
            SCOPED_TRACE (juce::String (sampleRate) + " Hz, blocks of " + juce::String (blockSize));
            plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
            plugin->prepareToPlay (sampleRate, blockSize);
            const auto result = renderThrough (*plugin, sampleRate, blockSize, 0.25);
            plugin->releaseResources();
            EXPECT_TRUE (result.finite);
            // The defaults pass the voice through: the output cannot be silent.
            EXPECT_GT (result.sumOfSquares / (double) result.samples, 1.0e-4);
        }
}

TEST_P (HostedPlugin, RestoresItsStateByteForByte)
{
    const auto& expected = expectedParameters();
    plugin->prepareToPlay (48000.0, 256);
    const auto defaultState = stateOf (*plugin);

    // Move a spread of parameters off their defaults, as a user would.
    for (int i = 0; i < numPluginParameters; i += 3)
    {
        auto* p = hostedParameter (i);
        ASSERT_NE (p, nullptr);
        p->setValueNotifyingHost (expected[(size_t) i].kind == "float" ? 0.8f : (p->getValue() < 0.5f ? 1.0f : 0.0f));
    }
    // Parameter changes reach the plug-in's processor with the next block.
    renderThrough (*plugin, 48000.0, 256, 0.01);
    const auto changedState = stateOf (*plugin);
    ASSERT_NE (changedState, defaultState) << "the changes did not reach the state";

    auto second = load (GetParam());
    ASSERT_NE (second, nullptr);
    second->prepareToPlay (48000.0, 256);
    second->setStateInformation (changedState.getData(), (int) changedState.getSize());
    renderThrough (*second, 48000.0, 256, 0.01);
    const auto restoredState = stateOf (*second);

    EXPECT_EQ (restoredState.getSize(), changedState.getSize());
    EXPECT_TRUE (restoredState == changedState);
    // What a DAW shows for the restored instance matches the saved one.
    const auto firstParameters = plugin->getParameters();
    const auto secondParameters = second->getParameters();
    ASSERT_EQ (firstParameters.size(), secondParameters.size());
    for (int i = 0; i < firstParameters.size(); ++i)
        EXPECT_EQ (secondParameters[i]->getCurrentValueAsText(), firstParameters[i]->getCurrentValueAsText())
            << firstParameters[i]->getName (100);

    second->releaseResources();
    plugin->releaseResources();
}

// The hosted editor lives in a window of the host: the plug-in's view must open at its fixed size
// and refuse to be resized. Needs an X display (the suite runs this one test under Xvfb).
TEST_P (HostedPlugin, OpensItsEditorAtItsFixedSize)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    ignoreXErrors();
    ASSERT_TRUE (plugin->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 400);
    EXPECT_FALSE (editor->isResizable());
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::Values (Format::vst3, Format::lv2), nameOf);
} // namespace
