// Decoded pictures: an RGBA image in memory (8 bits a channel, rows top to bottom) that the renderer uploads as a
// texture, and PNG decoding into one (stb_image). A video player writes its frames into such an image too and
// bumps `version`, so that the renderer knows to upload it again.
// Ownership: images are shared (std::shared_ptr); whoever shows one keeps it alive.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace k9 {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes
  uint64_t version = 0;         // changes whenever the pixels change
  // Where the picture came from (a file path or a label), for logs and tests.
  std::string source;
};

// Largest picture decoded, in pixels (width × height): 4096 × 4096, 64 MB once decoded to RGBA.
inline constexpr long long kMaxPicturePixels = 4096LL * 4096;

// The PNG in `bytes` decoded to RGBA; nullptr, with the reason in `error`, when it is not a readable PNG or its
// header gives more than `maxPixels` pixels (read from the header, before any decoding).
std::shared_ptr<RgbaImage> DecodePNG(std::string_view bytes, std::string* error = nullptr,
                                     long long maxPixels = kMaxPicturePixels);
// The PNG file at `file` decoded to RGBA; nullptr when it does not exist or cannot be decoded (the latter logged,
// and its reason in `error`; `error` stays empty for a missing file).
std::shared_ptr<RgbaImage> LoadPNGFile(const std::filesystem::path& file, long long maxPixels = kMaxPicturePixels,
                                       std::string* error = nullptr);

}  // namespace k9
