/*
 * Renders one input file through a freshly built processor, block by block, and writes the result.
 * The input is read and processed in whole blocks, with each block's MIDI events moved to
 * positions inside it and the play head moved to the block's start. Output up to the input's
 * length goes straight to the file. Output after the input's end goes to a TailRule until the tail
 * is complete, and only its kept part is written before the file is committed. Peaks and NaN or
 * infinite counts are gathered into the summary along the way.
 */
#include "Renderer.h"
#include "FileIO.h"
#include "RenderError.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
// The largest magnitude of the finite samples; the others are counted, so a report cannot pass
// over a NaN or an infinity the way a plain maximum does.
float peakOf (const juce::AudioBuffer<float>& buffer, int start, int numSamples, juce::int64& nonFinite)
{
    // Starting at zero means a range with no finite samples reports 0, which decibelsText shows as
    // -inf dBFS.
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const float* samples = buffer.getReadPointer (ch);
        for (int i = start; i < start + numSamples; ++i)
        {
            if (std::isfinite (samples[i]))
                peak = std::max (peak, std::abs (samples[i]));
            else
                ++nonFinite;
        }
    }
    return peak;
}

// The block's events, moved to positions inside the block. The cursor walks the whole render's
// events once, so the cost grows with their number, not with their number times the blocks.
void takeBlockEvents (juce::MidiBufferIterator& cursor, const juce::MidiBufferIterator& end, juce::int64 blockStart,
                      int blockSize, juce::MidiBuffer& block)
{
    // Cleared first so events from the previous block are not delivered twice.
    block.clear();
    for (; cursor != end; ++cursor)
    {
        const auto event = *cursor;
        // The buffer is ordered by position, so the first event at or past the block's end stops
        // the walk, and the cursor stays on it for the next call. Example: blockStart 512,
        // blockSize 512, an event at 700 lands at 188, and one at 1024 waits.
        if ((juce::int64) event.samplePosition >= blockStart + blockSize)
            break;
        appendMidiEvent (block, event.data, event.numBytes, (int) (event.samplePosition - blockStart));
    }
}
} // namespace

RenderPlayHead::RenderPlayHead (double beatsPerMinute, double rate) : bpm (beatsPerMinute), sampleRate (rate) {}

juce::Optional<juce::AudioPlayHead::PositionInfo> RenderPlayHead::getPosition() const
{
    PositionInfo info;
    // Example: position 96000 at 48000 Hz is 2 s, which at 120 bpm is ppq 4.
    const double seconds = (double) position / sampleRate;
    info.setBpm (bpm);
    info.setTimeInSamples (position);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (seconds * bpm / 60.0);
    info.setIsPlaying (true);
    return info;
}

std::unique_ptr<OrvellaAudioProcessor> makeRenderProcessor (const ProcessorSettings& settings, double sampleRate,
                                                            int numChannels, int blockSize,
                                                            juce::AudioPlayHead* playHead)
{
    auto processor = std::make_unique<OrvellaAudioProcessor>();
    // Any count other than 1 asks for stereo, and a refused layout throws.
    const auto channelSet = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);
    if (! processor->setBusesLayout (layout))
        throw RenderError ("the processor does not take " + std::to_string (numChannels) + " channels");

    // Settings go in before prepareToPlay, so preparation already sees the assigned values.
    applySettings (*processor, settings);
    processor->setPlayHead (playHead);
    processor->setNonRealtime (true);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

TailRule::TailRule (double sampleRate, int numChannels, double maximumSeconds)
    : capacity ((int) std::lround (std::max (0.0, maximumSeconds) * sampleRate)),
      hold ((int) std::lround (holdSeconds * sampleRate))
{
    tail.setSize (numChannels, capacity);
    tail.clear();
}

void TailRule::append (const juce::AudioBuffer<float>& block, int start, int numSamples)
{
    // Samples past the capacity are dropped, and count can be 0.
    const int count = std::min (numSamples, capacity - collected);
    for (int i = 0; i < count; ++i)
    {
        bool loud = false;
        for (int ch = 0; ch < tail.getNumChannels(); ++ch)
        {
            const float sample = block.getSample (ch, start + i);
            tail.setSample (ch, collected, sample);
            // kept moves to just after each loud frame, so the quiet frames after it are collected
            // but are not part of length().
            loud = loud || std::abs (sample) >= quietLevel;
        }
        ++collected;
        if (loud)
            kept = collected;
    }
}

RenderSummary renderFile (const RenderJob& job, const RenderSettings& settings, const BlockCallback& onBlock)
{
    const auto startTime = juce::Time::getMillisecondCounterHiRes();
    const auto reader = openAudioInput (job.input);
    checkReplaceable (job.output, settings.force);

    RenderSummary summary;
    summary.sampleRate = reader->sampleRate;
    summary.numChannels = (int) reader->numChannels;
    summary.inputSamples = reader->lengthInSamples;
    const int blockSize = settings.blockSize;

    // The play head always exists, but it is attached only when a tempo was given, so the 120
    // default is never reported.
    RenderPlayHead playHead (settings.bpm.value_or (120.0), summary.sampleRate);
    const auto processor = makeRenderProcessor (settings.processor, summary.sampleRate, summary.numChannels, blockSize,
                                                settings.bpm ? &playHead : nullptr);
    const auto midi = settings.midi ? placeMidiEvents (*settings.midi, summary.sampleRate) : juce::MidiBuffer();

    AudioOutputFile output (job.output, settings.sampleFormat, summary.sampleRate, summary.numChannels);

    TailRule tail (summary.sampleRate, summary.numChannels, processor->getTailLengthSeconds());

    // The input followed by silence is one stream, cut into whole blocks from its first sample.
    juce::AudioBuffer<float> block (summary.numChannels, blockSize);
    juce::MidiBuffer blockMidi;
    auto midiCursor = midi.cbegin();
    const auto midiEnd = midi.cend();
    for (juce::int64 start = 0;; start += blockSize)
    {
        // Example: 1000 input samples with 512-sample blocks gives 512, then 488, then 0 from
        // start 1024 on, where the processor is fed silence.
        const int inputCount = (int) juce::jlimit<juce::int64> (0, blockSize, summary.inputSamples - start);
        block.clear();
        if (inputCount > 0)
        {
            if (! reader->read (&block, 0, inputCount, start, true, true))
                throw RenderError ("cannot read '" + job.input.getFullPathName().toStdString() + "' past sample " +
                                   std::to_string (start) + ": the file is damaged");
            // Measured before processBlock, which overwrites the block in place.
            summary.inputPeak =
                std::max (summary.inputPeak, peakOf (block, 0, inputCount, summary.nonFiniteInputSamples));
        }

        takeBlockEvents (midiCursor, midiEnd, start, blockSize, blockMidi);
        // Moved before processing, so a position query during processBlock reports this block's
        // first sample.
        playHead.moveTo (start);
        processor->processBlock (block, blockMidi);

        if (inputCount > 0)
        {
            // Only the part of the block that lines up with the input goes straight to the file.
            output.write (block, 0, inputCount);
            summary.outputPeak =
                std::max (summary.outputPeak, peakOf (block, 0, inputCount, summary.nonFiniteOutputSamples));
        }
        // The rest of the block is tail, starting at offset inputCount. For a full input block
        // this appends nothing.
        tail.append (block, inputCount, blockSize - inputCount);
        // Counts whole blocks, including the quiet end that the tail discards.
        summary.renderedSamples = start + blockSize;

        // The throw skips commit, so nothing is put in place.
        if (onBlock && ! onBlock (summary))
            throw InterruptedError ("interrupted; '" + job.output.getFullPathName().toStdString() +
                                    "' was not written");
        // The loop can end only once the input is used up. When the input length is a multiple of
        // the block size, one all-silence block still runs first.
        if (inputCount < blockSize && tail.isComplete())
            break;
    }

    // Only the kept part is written, so the quiet end after the last loud sample is dropped.
    output.write (tail.samples(), 0, tail.length());
    summary.outputPeak =
        std::max (summary.outputPeak, peakOf (tail.samples(), 0, tail.length(), summary.nonFiniteOutputSamples));
    summary.outputSamples = summary.inputSamples + tail.length();
    // Every write, the tail included, happens before the commit.
    output.commit();

    // Covers opening, processing and writing, not only processBlock.
    summary.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - startTime) / 1000.0;
    return summary;
}
