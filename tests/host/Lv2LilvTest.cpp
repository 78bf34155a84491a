// Loads the built LV2 bundle through lilv, the C library that LV2 hosts such as jalv and Ardour
// use, and checks what such a host learns at run time: every parameter's value, in its own units
// and datatype, at the first run after instantiation, activation and a state restore; nothing
// repeated in between; and no heap allocation inside run().
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One block length serves three places: the frame count passed to each run, the length of every
// audio buffer, and the maxBlockLength option that promises the plug-in no larger block.
constexpr uint32_t blockSize = 256;
constexpr double sampleRate = 48000.0;
// Each atom sequence buffer holds 64 KiB. The buffers are vectors of uint64_t, 8192 elements each,
// so their data sits on the 8-byte boundary that LV2 atoms require.
constexpr size_t sequenceBytes = 64 * 1024;

// One row of parameters.tsv, as far as this test needs it.
struct Parameter
{
    // Only columns 0 (id), 2 (kind) and 5 (default) of a row are kept; the others are ignored.
    std::string id, kind;
    float defaultValue = 0.0f;
};

// Reads parameters.tsv, skipping blank lines and lines starting with '#', and keeps rows of six or
// more tab-separated fields. If the file cannot be opened, the vector comes back empty, which
// fails the size check in SetUp. A sixth field that is not a number makes std::stof throw.
std::vector<Parameter> readParameters()
{
    std::vector<Parameter> rows;
    std::ifstream file (ORVELLA_HOST_PARAMETERS_TSV);
    for (std::string line; std::getline (file, line);)
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream stream (line);
        // Splitting with getline drops an empty trailing field, so "a\tb\t" yields two fields, not
        // three.
        for (std::string field; std::getline (stream, field, '\t');)
            fields.push_back (field);
        if (fields.size() >= 6)
            rows.push_back ({ fields[0], fields[2], std::stof (fields[5]) });
    }
    return rows;
}

// The host's URI map: an ID is the position in the list, plus one.
class UridMap
{
public:
    // Uses a linear search, and IDs start at 1, so 0 is never handed out. For example, map("a")
    // gives 1, map("b") gives 2, and map("a") again gives 1.
    LV2_URID map (const char* uri)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return (LV2_URID) (i + 1);
        uris.emplace_back (uri);
        return (LV2_URID) uris.size();
    }

    const char* unmap (LV2_URID urid) const
    {
        // ID 0, or any ID past the end of the list, unmaps to nullptr.
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }

    // The feature structs carry this object as their handle, and their lambdas capture nothing so
    // they convert to C function pointers. The map therefore must not move while any instance
    // holds these features.
    LV2_URID_Map mapFeatureData { this, [] (LV2_URID_Map_Handle h, const char* uri)
                                  { return static_cast<UridMap*> (h)->map (uri); } };
    LV2_URID_Unmap unmapFeatureData { this, [] (LV2_URID_Unmap_Handle h, LV2_URID urid)
                                      { return static_cast<UridMap*> (h)->unmap (urid); } };

private:
    std::vector<std::string> uris;
};

// A reported value: its datatype's URI and its number.
struct Reported
{
    // The URI of the value's atom type, or empty when that type was never mapped.
    std::string type;
    double value = 0.0;
};

// One plug-in instance with its ports connected, as a minimal host keeps it.
class Instance
{
public:
    // If lilv cannot instantiate the plug-in, the constructor stops early with instance left null.
    // loaded() then reports false, and no port is connected.
    Instance (const LilvPlugin* pluginIn, UridMap& urisIn, const LV2_Feature* const* features)
        : plugin (pluginIn), uris (urisIn)
    {
        instance = lilv_plugin_instantiate (plugin, sampleRate, features);
        if (instance == nullptr)
            return;

        // Four audio buffers: indices 0 and 1 are inputs, 2 and 3 are outputs.
        for (auto& channel : audio)
            channel.assign (blockSize, 0.0f);
        for (auto* sequence : { &input, &output })
            sequence->assign (sequenceBytes / sizeof (uint64_t), 0);
        clearInput();

        for (uint32_t index = 0; index < lilv_plugin_get_num_ports (plugin); ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, index);
            const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
            void* data = nullptr;
            // Character 6 is 'i' in "audio_in_" and 'o' in "audio_out_". The last digit picks the
            // channel, so audio_out_2 maps to buffer 2 + 1 = 3. This only works for suffixes 1 and
            // 2.
            if (symbol.rfind ("audio_in_", 0) == 0 || symbol.rfind ("audio_out_", 0) == 0)
                data = audio[(symbol[6] == 'o' ? 2u : 0u) + (uint32_t) (symbol.back() - '1')].data();
            else if (symbol == "in")
                data = input.data();
            else if (symbol == "out")
                data = output.data();
            else if (symbol == "latency")
                data = &latency;
            else if (symbol == "freeWheeling")
                data = &freeWheeling;
            else if (symbol == "enabled")
                data = &enabled;
            // Every port must match a buffer. An unknown symbol fails the test, but the port is
            // still connected, with null.
            EXPECT_NE (data, nullptr) << "unknown port " << symbol;
            lilv_instance_connect_port (instance, index, data);
        }
        // Activation happens here, so the first run() after construction is also the first run
        // after activation.
        lilv_instance_activate (instance);
    }

    ~Instance()
    {
        // A live instance is deactivated before it is freed, matching the activation in the
        // constructor.
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    bool loaded() const { return instance != nullptr; }
    LilvInstance* get() const { return instance; }

    // Queues patch:Set messages for the next run, the way a host's generic controls send them.
    void queueFloat (const std::string& property, float value)
    {
        // Queued values are stored as doubles. writeInput converts each one back to the atom type
        // recorded with it.
        pending.push_back ({ property, LV2_ATOM__Float, value });
    }
    void queueInt (const std::string& property, int32_t value)
    {
        pending.push_back ({ property, LV2_ATOM__Int, (double) value });
    }
    void queueBool (const std::string& property, bool value)
    {
        pending.push_back ({ property, LV2_ATOM__Bool, value ? 1.0 : 0.0 });
    }

    // Runs one block of silence and returns the values the plug-in reported, by property URI.
    std::map<std::string, Reported> run()
    {
        // The order matters: queued sets go into the input, one block runs, and only then is the
        // output read.
        writeInput();
        runQuietly();
        return readOutput();
    }

    // One block without reading the output: the input holds no events but what was written last.
    void runQuietly() noexcept
    {
        // Before each run, the host marks the output as a Chunk whose size is the free space after
        // the atom header. The plug-in writes its sequence over it and must not exceed that size.
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (output.data());
        out->atom.type = chunkType;
        out->atom.size = (uint32_t) (sequenceBytes - sizeof (LV2_Atom));
        lilv_instance_run (instance, blockSize);
        // Emptying the input after each run means a queued set reaches the plug-in exactly once;
        // later blocks see an empty sequence.
        clearInput();
    }

private:
    struct PendingSet
    {
        std::string property, type;
        double value;
    };

    // A sequence whose size covers only its body header (unit and pad) has no events. Unit 0 means
    // event times are in frames.
    void clearInput() noexcept
    {
        auto* in = reinterpret_cast<LV2_Atom_Sequence*> (input.data());
        in->atom.type = sequenceType;
        in->atom.size = sizeof (LV2_Atom_Sequence_Body);
        in->body.unit = 0;
        in->body.pad = 0;
    }

    // Forges the queued patch:Set messages into the input buffer, all at frame 0. With nothing
    // queued, the input stays the empty sequence.
    void writeInput()
    {
        clearInput();
        if (pending.empty())
            return;
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &uris.mapFeatureData);
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (input.data()), sequenceBytes);
        LV2_Atom_Forge_Frame sequenceFrame;
        lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
        for (const auto& set : pending)
        {
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame objectFrame;
            // Each message is an object of type patch:Set with id 0. Its patch:property is the
            // parameter's URID and its patch:value is a typed atom.
            lv2_atom_forge_object (&forge, &objectFrame, 0, uris.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, uris.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, uris.map (set.property.c_str()));
            lv2_atom_forge_key (&forge, uris.map (LV2_PATCH__value));
            if (set.type == LV2_ATOM__Int)
                lv2_atom_forge_int (&forge, (int32_t) set.value);
            else if (set.type == LV2_ATOM__Bool)
                lv2_atom_forge_bool (&forge, set.value != 0.0 ? 1 : 0);
            else
                lv2_atom_forge_float (&forge, (float) set.value);
            lv2_atom_forge_pop (&forge, &objectFrame);
        }
        // Popping the sequence frame fixes the sequence's final size. Clearing pending means the
        // same values are not sent again on the next run.
        lv2_atom_forge_pop (&forge, &sequenceFrame);
        pending.clear();
    }

    // Collects every patch:Set event whose property is a URID and that has a value. Other events
    // are skipped. A later event for the same property overwrites an earlier one in the map.
    std::map<std::string, Reported> readOutput()
    {
        std::map<std::string, Reported> reported;
        const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (output.data());
        // Fails the test if the plug-in did not replace the Chunk with a Sequence.
        EXPECT_EQ (sequence->atom.type, uris.map (LV2_ATOM__Sequence));
        LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
        {
            if (event->body.type != uris.map (LV2_ATOM__Object))
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != uris.map (LV2_PATCH__Set))
                continue;
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, uris.map (LV2_PATCH__property), &property, uris.map (LV2_PATCH__value), &value,
                                 0);
            if (property == nullptr || value == nullptr || property->type != uris.map (LV2_ATOM__URID))
                continue;
            // The value starts as NaN, so a datatype other than Float, Int or Bool fails the
            // EXPECT_NEAR in expectAllValues.
            Reported entry { uris.unmap (value->type) != nullptr ? uris.unmap (value->type) : "", std::nan ("") };
            if (value->type == uris.map (LV2_ATOM__Float))
                entry.value = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
            else if (value->type == uris.map (LV2_ATOM__Int))
                entry.value = reinterpret_cast<const LV2_Atom_Int*> (value)->body;
            else if (value->type == uris.map (LV2_ATOM__Bool))
                entry.value = reinterpret_cast<const LV2_Atom_Bool*> (value)->body;
            const auto* uri = uris.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
            // A property URID that cannot be unmapped is filed under "?", which no parameter URI
            // equals.
            reported[uri != nullptr ? uri : "?"] = entry;
        }
        return reported;
    }

    const LilvPlugin* plugin;
    UridMap& uris;
    LilvInstance* instance = nullptr;
    std::vector<float> audio[4];
    std::vector<uint64_t> input, output;
    std::vector<PendingSet> pending;
    // These members are initialised after uris because they are declared after it; moving them
    // above uris would map through an unbound reference.
    const LV2_URID chunkType = uris.map (LV2_ATOM__Chunk), sequenceType = uris.map (LV2_ATOM__Sequence);
    // The control ports start with enabled at 1 and freeWheeling at 0. The plug-in writes its
    // latency report into latency.
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
};

class Lv2Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        world = lilv_world_new();
        // lilv expects a bundle URI to end with a slash, hence the "/" appended to the path.
        auto* bundle = lilv_new_file_uri (world, nullptr, (std::string (ORVELLA_LV2_BUNDLE) + "/").c_str());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);

        auto* uri = lilv_new_uri (world, ORVELLA_LV2_URI);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs with a
        // null plugin.
        ASSERT_NE (plugin, nullptr) << "the bundle " << ORVELLA_LV2_BUNDLE << " does not declare " << ORVELLA_LV2_URI;

        // Both block-length options are 32-bit Ints: the maximum equals blockSize and the minimum
        // is 1.
        options[0] = { LV2_OPTIONS_INSTANCE,     0,        uris.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                       uris.map (LV2_ATOM__Int), &maxBlock };
        options[1] = { LV2_OPTIONS_INSTANCE,     0,        uris.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t),
                       uris.map (LV2_ATOM__Int), &minBlock };
        // The all-zero entry ends the options array.
        options[2] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

        parameters = readParameters();
        // The count must match the parameter table; every test compares reports against these 58
        // rows.
        ASSERT_EQ (parameters.size(), 58u);
    }

    void TearDown() override { lilv_world_free (world); }

    // Returns null when instantiation failed, so a test can assert on the pointer alone.
    std::unique_ptr<Instance> instantiate()
    {
        auto instance = std::make_unique<Instance> (plugin, uris, features);
        return instance->loaded() ? std::move (instance) : nullptr;
    }

    // Property URIs are the plug-in URI, a colon, then the id; for example, "pitch" becomes
    // ORVELLA_LV2_URI ":pitch".
    std::string uriOf (const std::string& id) const { return std::string (ORVELLA_LV2_URI) + ":" + id; }

    // Checks that `reported` holds all 58 parameters in their datatypes, with the values of
    // `expected` where it names the parameter and the defaults elsewhere.
    void expectAllValues (const std::map<std::string, Reported>& reported,
                          const std::map<std::string, double>& expected = {}) const
    {
        // Requiring equal sizes rules out reports of properties not in the table, as well as
        // missing ones.
        EXPECT_EQ (reported.size(), parameters.size());
        for (const auto& p : parameters)
        {
            SCOPED_TRACE (p.id);
            const auto found = reported.find (uriOf (p.id));
            ASSERT_NE (found, reported.end()) << "not reported";
            // A "switch" is expected as a Bool, a "choice" as an Int, and every other kind as a
            // Float.
            const auto type = p.kind == "switch"   ? LV2_ATOM__Bool
                              : p.kind == "choice" ? LV2_ATOM__Int
                                                   : LV2_ATOM__Float;
            EXPECT_EQ (found->second.type, type);
            const auto named = expected.find (p.id);
            // With the tolerance below, 9000 may differ by 0.009, while 0.6 or -3.5 get a floor of
            // about 1e-6 scaled to at least 1.
            const auto value = named != expected.end() ? named->second : (double) p.defaultValue;
            // A float travels as a single-precision number: one part in 10^6 covers its rounding.
            EXPECT_NEAR (found->second.value, value, 1.0e-6 * std::max (1.0, std::abs (value)));
        }
    }

    UridMap uris;
    int32_t maxBlock = (int32_t) blockSize, minBlock = 1;
    // The options and features live in the fixture, so they outlive every instance the tests
    // create from them.
    LV2_Options_Option options[3] {};
    LV2_Feature mapFeature { LV2_URID__map, &uris.mapFeatureData };
    LV2_Feature unmapFeature { LV2_URID__unmap, &uris.unmapFeatureData };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    // The feature list ends with nullptr, as lilv requires.
    const LV2_Feature* features[5] { &mapFeature, &unmapFeature, &boundedFeature, &optionsFeature, nullptr };

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    std::vector<Parameter> parameters;
};

TEST_F (Lv2Host, ReportsEveryDefaultAtTheFirstRunAndNothingTwice)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    expectAllValues (instance->run());
    // A second block with no change must produce no events at all.
    EXPECT_TRUE (instance->run().empty()) << "values that did not change are not sent again";

    // A host that deactivates and activates again (Ardour does so on a transport or engine
    // change) learns every value anew.
    lilv_instance_deactivate (instance->get());
    // After reactivation, the next run must report all 58 values again.
    lilv_instance_activate (instance->get());
    expectAllValues (instance->run());
}

TEST_F (Lv2Host, ReportsTheRestoredValuesAfterAStateRestore)
{
    // These expected values mirror the seven sets queued below, with choices and switches written
    // as numbers.
    const std::map<std::string, double> settings { { "reverbType", 2 },    { "echoStyle", 5 },  { "airOn", 0 },
                                                   { "echoSyncOn", 1 },    { "echoTime", 0.6 }, { "pitch", -3.5 },
                                                   { "deEsserFreq", 9000 } };
    LilvState* state = nullptr;
    {
        auto source = instantiate();
        ASSERT_NE (source, nullptr);
        source->run();
        source->queueInt (uriOf ("reverbType"), 2);
        source->queueInt (uriOf ("echoStyle"), 5);
        source->queueBool (uriOf ("airOn"), false);
        source->queueBool (uriOf ("echoSyncOn"), true);
        source->queueFloat (uriOf ("echoTime"), 0.6f);
        source->queueFloat (uriOf ("pitch"), -3.5f);
        source->queueFloat (uriOf ("deEsserFreq"), 9000.0f);
        // The first run already drained the default reports, so any event here would be an echo of
        // the host's own sets.
        EXPECT_TRUE (source->run().empty()) << "values set by the host are not echoed back";
        // lilv reads the source's state through the plug-in's state interface, before source goes
        // out of scope and is freed.
        state = lilv_state_new_from_instance (plugin, source->get(), &uris.mapFeatureData, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                              features);
        ASSERT_NE (state, nullptr);
    }

    // The restoring instance has already run once, so what it reports next comes from the restore.
    auto target = instantiate();
    ASSERT_NE (target, nullptr);
    // This first run drains the defaults, so the reports after the restore come from the restore
    // alone.
    expectAllValues (target->run());
    lilv_state_restore (state, target->get(), nullptr, nullptr, 0, features);
    lilv_state_free (state);
    // Parameters not named in settings must still report their defaults.
    expectAllValues (target->run(), settings);
}

TEST_F (Lv2Host, RunAllocatesNothing)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    instance->run(); // the first run reports every value

    // A parameter change from the host and the reports that follow it, then plain blocks.
    instance->queueInt (uriOf ("reverbType"), 0);
    // The run that takes the change, and any reports that follow it, happen before counting
    // starts.
    instance->run();
    // Counting starts here, so only the 200 quiet runs below are measured.
    AllocationCounter counter;
    for (int block = 0; block < 200; ++block)
        instance->runQuietly();
    EXPECT_EQ (counter.allocations(), 0u);
}
} // namespace
