// Reading and writing the clip files: 16-bit PCM WAV (the short effects, read by SDL without a decoder) and
// Ogg Vorbis (the music and the ambience beds, which would be tens of megabytes as WAV).
#pragma once
#include <filesystem>
#include <optional>

#include "loudness.h"

namespace k9::sound {

// Writes 16-bit PCM with the plain 44-byte header; samples are clamped to -1..1. False when it cannot be written.
bool WriteWav(const std::filesystem::path& file, const Clip& clip);
// Writes Ogg Vorbis at VBR `quality` (-0.1..1; 0.5 is about 160 kbit/s for stereo). The stream's last granule
// position is the exact frame count, so a decoder gives back exactly the frames written (loops stay seamless).
bool WriteOgg(const std::filesystem::path& file, const Clip& clip, float quality = 0.5f);
// Reads a 16-bit PCM WAV or an Ogg Vorbis file (by its extension); nothing when it cannot be read.
std::optional<Clip> ReadClip(const std::filesystem::path& file);

}  // namespace k9::sound
