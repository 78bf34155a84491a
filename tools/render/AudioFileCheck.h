#pragma once

// What an audio file really holds, checked before the framework's readers see it: they trust the
// lengths a header declares, pad a short file with silence and allocate whatever a chunk claims.
#include <juce_core/juce_core.h>

#include <string>

// Throws RenderError naming the file when it is damaged: a WAV or AIFF chunk that declares more
// bytes than the file holds, or sample frames beyond the sound data. Files of other formats pass
// unchecked.
void checkAudioFileContents (const juce::File& file);

// Throws RenderError naming the file when its FLAC stream does not decode completely: fewer
// samples than its header declares, a damaged frame, a wrong checksum. Asked for every file the
// framework opens as FLAC, since libFLAC finds a stream after leading bytes of anything else.
void checkFlacStream (const juce::File& file);

// The sample rates the renderer takes.
constexpr double lowestSampleRate = 8000.0;
constexpr double highestSampleRate = 768000.0;
