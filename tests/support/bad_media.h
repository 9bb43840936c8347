// Hostile downloads made in memory: PNGs that stb refuses (one without a failure reason), a PNG whose header
// claims a huge picture, and text files that FFmpeg would take for a playlist or a concat list.
#pragma once
#include <cstdint>
#include <string>

namespace k9::test {

// One PNG chunk; stb does not check the CRC, so it is left zero.
inline std::string PngChunk(const char* type, const std::string& data, uint32_t length) {
  std::string out;
  for (int shift : {24, 16, 8, 0}) out += static_cast<char>((length >> shift) & 0xff);
  out += std::string(type, 4) + data + std::string(4, '\0');
  return out;
}
inline std::string PngChunk(const char* type, const std::string& data) {
  return PngChunk(type, data, static_cast<uint32_t>(data.size()));
}
inline std::string PngHeader(uint32_t width, uint32_t height, char colorType = 6) {
  std::string ihdr;
  for (uint32_t v : {width, height})
    for (int shift : {24, 16, 8, 0}) ihdr += static_cast<char>((v >> shift) & 0xff);
  ihdr += std::string("\x08", 1) + colorType + std::string(3, '\0');  // 8 bits, no interlace
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr);
}
// A 1x1 PNG whose IDAT length overflows: stb refuses it without setting any failure reason.
inline std::string PngWithoutFailureReason() { return PngHeader(1, 1) + PngChunk("IDAT", "\x78\x9c", 0x80000000u); }
// A grey PNG whose header claims 30000 x 30000 pixels (3.6 GB once decoded to RGBA; stb's own limit lets a
// one-channel picture of that size through), with a token of data.
inline std::string PngClaimingHugeSize() {
  return PngHeader(30000, 30000, 0) + PngChunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
         PngChunk("IEND", "");
}

}  // namespace k9::test
