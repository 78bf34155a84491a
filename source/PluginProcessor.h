#pragma once

#include "ParameterLayout.h"
#include "dsp/Air.h"
#include "dsp/DeEsser.h"
#include "dsp/Drive.h"
#include "dsp/Echo.h"
#include "dsp/Formant.h"
#include "dsp/GainStaging.h"
#include "dsp/PitchCorrection.h"
#include "dsp/PitchShift.h"
#include "dsp/PitchTracker.h"
#include "dsp/Reverb.h"
#include "dsp/Robot.h"
#include "dsp/Tone.h"
#include "dsp/VocalCompressor.h"
#include "editor/UpdateCheckLifetime.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

// The one audio processor: parameters, the per-block frame and the per-sample chain.
// Every signal memory is a fixed-size member, so nothing is allocated after construction.
class OrvellaAudioProcessor : public juce::AudioProcessor
{
public:
    OrvellaAudioProcessor();
    ~OrvellaAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "Orvella"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 12.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // One program; hosts list it by this name (an empty name reads as a fault in validators).
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }

    // Read-outs shared with the editor, each one atomic word.
    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> outputLevel { 0.0f };
    std::atomic<int> lastMidiCC { -1 };
    std::array<std::atomic<int>, numParameters> midiLearnCC;

    // The input level that a NaN or infinite input sample shows on the meter: a full bar.
    static constexpr float nonFiniteInputLevel = 1.0f;

    // Robot target, owned by the audio thread.
    int midiTargetNote = -1;
    float midiTargetFrequency = 440.0f;

private:
    // Lets the test suite look at per-block values and stage memories that have no public read-out.
    template <typename>
    friend struct ProcessorInspector;

    // Values taken once per block and shared by the stages.
    struct BlockValues
    {
        float sampleRate = 44100.0f;
        float smoothingCoefficient = 0.0f; // 20 ms one-pole
        float secondsPerBeat = 0.5f;       // host tempo, 120 BPM when unknown
        float dcPole = 0.0f;               // output DC blocker, about 3.2 Hz
        int keyIndex = 0;                  // 0-11 root, 12 automatic
        int scaleIndex = 0;                // Chromatic, Major, Minor, Auto
        int echoStyle = 0;
        int echoStereo = 0;
        bool deEsserListen = false;
        int reverbType = 1; // the reverb type, taken as it is for the whole block
    };

    // The chain runs a chunk of up to chunkLength frames at a time, stage after stage: each stage
    // goes through the chunk's frames in order, both channels of a frame together, each frame with
    // its own sample's controls. A stage's result thus never depends on where a block or a chunk
    // begins, and a stage can hand a whole chunk of independent values to the vector math at once.
    static constexpr int chunkLength = 64;

    struct Chunk
    {
        int length = 0;
        int numChannels = 0;
        std::array<std::array<float, chunkLength>, 2> signal {}; // the running signal, stage by stage
        std::array<std::array<float, chunkLength>, 2> dry {};    // after the input gain
    };

    // The smoothed controls and shared phases as they stand at one frame of the chunk.
    struct FrameControls
    {
        std::array<float, numParameters> smoothed {};
        float echoLfoSlow = 0.0f;
        float echoLfoFast = 0.0f;
    };

    void advanceControlsOverChunk() noexcept;
    void processChunk() noexcept;
    // Whether smoothed control k has one value on every frame of the chunk: it has settled where
    // one more smoothing step leaves its bits as they are, so every later step does too.
    bool heldOverChunk (int k) const noexcept { return chunkHeld[(size_t) k]; }
    // Control k's value at frame i of the chunk.
    float controlAt (int i, int k) const noexcept { return chunkControls[(size_t) i].smoothed[(size_t) k]; }
    template <typename Stage>
    void forEachFrame (Stage&& stage) noexcept;

    // Silence: every sample of the chunk's running signal holds the bits of +0, which is what a
    // host's silence is. A stage whose memories are at rest (they hold what running it on such a
    // chunk leaves in them) passes the chunk on untouched and only moves its positions, phases and
    // generators on, exactly as running it would have: the same bits either way, and a silent track
    // costs next to nothing once its tails have died away.
    bool chunkIsSilent() const noexcept;
    bool restsOnSilence() const noexcept { return skipStagesAtRest && chunkIsSilent(); }
    // The stages that passed the last chunk on at rest, one bit each (tests read them).
    enum RestingStage : std::uint32_t
    {
        pitchShiftRests = 1u << 0,
        formantRests = 1u << 1,
        pitchCorrectionRests = 1u << 2,
        robotRests = 1u << 3,
        driveRests = 1u << 4,
        airRests = 1u << 5,
        toneRests = 1u << 6,
        vocalCompressorRests = 1u << 7,
        deEsserRests = 1u << 8,
        echoRests = 1u << 9,
        reverbRests = 1u << 10,
        outputGainRests = 1u << 11
    };
    void markResting (RestingStage stage) noexcept { stagesAtRest |= stage; }
    void enterFrame (int index) noexcept
    {
        frame = &chunkControls[(size_t) index];
        controls = frame->smoothed.data();
    }

    void readParameters() noexcept;
    void readTempo() noexcept;
    void setSmoothedControlsToTargets() noexcept;
    struct SharedPhases
    {
        float slow, fast;
    };
    void advance (SharedPhases& phases) const noexcept; // one sample on
    void resetStageMemories() noexcept;
    void clearSignalMemories() noexcept;

    // MIDI: note target and controller learn.
    void handleMidi (const juce::MidiBuffer& midi) noexcept;

    // The chain, one function per stage, each defined in its own file under dsp/.
    // Every stage applies its own gate and passes the sample through while switched off.
    void applyInputGain() noexcept;
    float applyInputGain (float x, float gain) noexcept;
    void processPitchShift() noexcept;
    void processFormant() noexcept;
    void processPitchCorrection() noexcept;
    bool trackPitch (float x, int ch, float& estimate) noexcept;
    void processRobot() noexcept;
    void processDrive() noexcept;
    void processAir() noexcept;
    void processAlter() noexcept;
    void processTone() noexcept;
    void processVocalCompressor() noexcept;
    void processDeEsser() noexcept;
    void processEcho() noexcept;
    void processEchoRun (int begin, int end) noexcept;
    void processReverb() noexcept;
    void applyOutputGain() noexcept;
    float applyOutputGain (float x, float gain, int ch) noexcept;
    void publishLevels (int numSamples) noexcept;

    juce::AudioProcessorValueTreeState parameters;

    // The parameter tree's value cells, in Param order; a missing ID reads a fixed fallback.
    std::array<std::atomic<float>*, numParameters> rawValues {};
    std::array<std::atomic<float>, numParameters> fallbackValues;

    double currentSampleRate = 44100.0;
    int maximumBlockSize = 512;

    // Smoothed controls in Param order, in the units each stage uses (fractions, linear gains,
    // 0-1 switches). Key, scale, echo style, echo stereo and listen are read per block instead.
    std::array<float, numParameters> smoothed {};
    std::array<float, numParameters> smoothedTarget {};

    Chunk chunk;
    std::array<FrameControls, chunkLength> chunkControls {};
    // The controls that hold one value over the whole chunk (their rows are all filled with it),
    // and the others, which advanceControlsOverChunk steps frame by frame.
    std::array<bool, numParameters> chunkHeld {};
    std::array<int, numParameters> movingControls {};
    int numMovingControls = 0;
    // The frame a stage is at, and its smoothed controls in Param order (what the stages read).
    const FrameControls* frame = &chunkControls[0];
    const float* controls = chunkControls[0].smoothed.data();

    BlockValues block;

    // Off only in tests, which run a chain both ways and compare the bits.
    bool skipStagesAtRest = true;
    std::uint32_t stagesAtRest = 0; // RestingStage bits of the last chunk

    // Phases in [0, 1) shared by the echo's modulation: 0.5 Hz and 5 Hz.
    float echoLfoSlow = 0.0f;
    float echoLfoFast = 0.0f;
    float echoLfoSlowIncrement = 0.0f;
    float echoLfoFastIncrement = 0.0f;

    GainStagingMemory gainStaging;
    // The output stage's results, kept back until they are known to be finite.
    std::array<std::array<float, chunkLength>, 2> outputValues {};
    PitchShiftMemory pitchShiftMemory;
    FormantMemory formantMemory;
    PitchTrackerMemory trackerMemory;
    PitchCorrectionMemory correctionMemory;
    RobotMemory robotMemory;
    DriveMemory driveMemory;
    AirMemory airMemory;
    // Per-chunk work arrays of drive and air: the saturators' arguments, gathered frame by frame,
    // then handed to the vector math in one call, and what the later passes need of each frame.
    std::array<float, 4 * chunkLength> saturatorValues {};
    std::array<float, 2 * chunkLength> bandLow {}, bandHigh {}, bandGainLow {}, bandGainHigh {};
    ToneMemory toneMemory;
    VocalCompressorMemory compressorMemory;
    DeEsserMemory deEsserMemory;
    EchoMemory echoMemory;
    ReverbMemory reverbMemory;

    // The editor's update checks end before the last processor does (the library may be unloaded).
    UpdateCheckLifetime updateCheckLifetime;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvellaAudioProcessor)
};
