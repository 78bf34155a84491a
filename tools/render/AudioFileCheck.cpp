#include "AudioFileCheck.h"
#include "RenderError.h"

#include <FLAC/stream_decoder.h>

#include <array>
#include <optional>

namespace
{
std::string quoted (const juce::File& file) { return "'" + file.getFullPathName().toStdString() + "'"; }

[[noreturn]] void damaged (const juce::File& file, const std::string& reason)
{
    throw RenderError ("cannot read " + quoted (file) + ": the file is damaged (" + reason + ")");
}

std::string chunkName (const std::array<char, 4>& id)
{
    std::string name;
    for (const char c : id)
        name += (c >= 32 && c < 127) ? c : '?';
    return "'" + name + "'";
}

struct Chunk
{
    std::array<char, 4> id {};
    juce::uint64 size = 0;  // as declared
    juce::int64 dataAt = 0; // file offset of its first data byte
    bool is (const char* name) const noexcept { return std::equal (id.begin(), id.end(), name); }
};

// Reads the chunk headers of a RIFF or IFF file from offset 12 on and checks that each chunk's
// declared size fits in the file. `sizeOfData` may replace a size (RF64 keeps its data length in
// the ds64 chunk). A final few bytes that cannot hold a chunk header are ignored.
template <typename ReadSize, typename OnChunk>
void walkChunks (juce::InputStream& in, const juce::File& file, ReadSize readSize, OnChunk onChunk)
{
    const juce::int64 fileSize = in.getTotalLength();
    juce::int64 position = 12;
    while (position + 8 <= fileSize)
    {
        Chunk chunk;
        in.setPosition (position);
        if (in.read (chunk.id.data(), 4) != 4)
            break;
        chunk.size = readSize (in, chunk);
        chunk.dataAt = position + 8;
        const auto available = (juce::uint64) (fileSize - chunk.dataAt);
        if (chunk.size > available)
            damaged (file, "its " + chunkName (chunk.id) + " chunk declares " + std::to_string (chunk.size) +
                               " bytes, but only " + std::to_string (available) + " follow");
        onChunk (in, chunk);
        position = chunk.dataAt + (juce::int64) chunk.size + (juce::int64) (chunk.size & 1); // padded to even
    }
}

void checkWave (juce::InputStream& in, const juce::File& file, bool isRf64)
{
    std::optional<juce::uint64> rf64DataSize;
    bool hasData = false;
    const auto readSize = [&] (juce::InputStream& stream, const Chunk& chunk) -> juce::uint64
    {
        const auto size = (juce::uint64) (juce::uint32) stream.readInt();
        if (isRf64 && chunk.is ("data") && size == 0xffffffffu && rf64DataSize)
            return *rf64DataSize;
        return size;
    };
    walkChunks (in, file, readSize,
                [&] (juce::InputStream& stream, const Chunk& chunk)
                {
                    if (chunk.is ("ds64") && chunk.size >= 16)
                    {
                        stream.readInt64(); // the RIFF size
                        rf64DataSize = (juce::uint64) stream.readInt64();
                    }
                    hasData = hasData || chunk.is ("data");
                });
    if (! hasData)
        damaged (file, "it has no 'data' chunk");
}

void checkAiff (juce::InputStream& in, const juce::File& file)
{
    std::optional<juce::uint64> frameBytes; // from COMM: frames times bytes per frame
    std::optional<juce::uint64> soundBytes; // from SSND: the bytes after its offset
    std::string frameSizeFault;             // from COMM: frames that fill less than a byte
    walkChunks (
        in, file,
        [] (juce::InputStream& stream, const Chunk&)
        { return (juce::uint64) (juce::uint32) stream.readIntBigEndian(); },
        [&] (juce::InputStream& stream, const Chunk& chunk)
        {
            if (chunk.is ("COMM") && chunk.size >= 8)
            {
                const auto channels = (juce::uint64) (juce::uint16) stream.readShortBigEndian();
                const auto frames = (juce::uint64) (juce::uint32) stream.readIntBigEndian();
                const auto bits = (juce::uint64) (juce::uint16) stream.readShortBigEndian();
                frameBytes = frames * channels * ((bits + 7) / 8);
                // The framework's reader steps through the sound by whole bytes per frame (and
                // divides by that size): a frame of less than one byte cannot be read at all.
                if (frames > 0 && channels * bits < 8)
                    frameSizeFault =
                        "its sample frames are " + std::to_string (channels * bits) + " bits, less than a byte";
            }
            else if (chunk.is ("SSND") && chunk.size >= 8)
            {
                const auto offset = (juce::uint64) (juce::uint32) stream.readIntBigEndian();
                soundBytes = offset <= chunk.size - 8 ? chunk.size - 8 - offset : 0;
            }
        });
    if (! frameSizeFault.empty())
        damaged (file, frameSizeFault);
    if (frameBytes && *frameBytes > 0 && (! soundBytes || *frameBytes > *soundBytes))
        damaged (file, "its header declares " + std::to_string (*frameBytes) + " bytes of sound, but only " +
                           std::to_string (soundBytes.value_or (0)) + " are there");
}

} // namespace

// Decodes the whole stream once, counting samples; libFLAC reports lost sync, damaged frames and,
// when the stream carries one, a checksum that does not match.
void checkFlacStream (const juce::File& file)
{
    struct Decoding
    {
        juce::uint64 declared = 0;
        juce::uint64 decoded = 0;
        bool error = false;
    } decoding;

    const auto write = [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[],
                           void* context) -> FLAC__StreamDecoderWriteStatus
    {
        static_cast<Decoding*> (context)->decoded += frame->header.blocksize;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    const auto metadata = [] (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* context)
    {
        if (block->type == FLAC__METADATA_TYPE_STREAMINFO)
            static_cast<Decoding*> (context)->declared = block->data.stream_info.total_samples;
    };
    const auto error = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* context)
    { static_cast<Decoding*> (context)->error = true; };

    auto* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        throw RenderError ("cannot read " + quoted (file) + ": out of memory");
    FLAC__stream_decoder_set_md5_checking (decoder, true);
    bool finished = false;
    if (FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(), write, metadata, error,
                                        &decoding) == FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        const bool ran = FLAC__stream_decoder_process_until_end_of_stream (decoder);
        finished = FLAC__stream_decoder_finish (decoder) && ran; // finish() checks the checksum
    }
    FLAC__stream_decoder_delete (decoder);

    if (decoding.declared > 0 && decoding.decoded < decoding.declared)
        damaged (file, "its header declares " + std::to_string (decoding.declared) + " samples, but only " +
                           std::to_string (decoding.decoded) + " are there");
    if (decoding.error || ! finished)
        damaged (file, "a FLAC frame does not decode");
}

void checkAudioFileContents (const juce::File& file)
{
    std::array<char, 12> head {};
    {
        juce::FileInputStream in (file);
        if (! in.openedOk())
            throw RenderError ("cannot read " + quoted (file) + ": " + in.getStatus().getErrorMessage().toStdString());
        if (in.read (head.data(), (int) head.size()) != (int) head.size())
            return; // too short for any of these formats: the readers refuse it

        const auto tagIs = [&head] (int at, const char* tag) { return std::equal (tag, tag + 4, head.begin() + at); };
        if ((tagIs (0, "RIFF") || tagIs (0, "RF64")) && tagIs (8, "WAVE"))
            return checkWave (in, file, tagIs (0, "RF64"));
        if (tagIs (0, "FORM") && (tagIs (8, "AIFF") || tagIs (8, "AIFC")))
            return checkAiff (in, file);
    }
}
