#include "platform/media/image.h"

#include <cstring>
#include <fstream>

#include "platform/log/log.h"

// Static functions: another module may compile its own copy of stb_image without the symbols clashing.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace k9 {
namespace {
// stb leaves no reason on some refusals (an IDAT chunk whose length overflows, for one), and a reason left by an
// earlier failure may still be there: never build a message from a null pointer.
const char* FailureReason() {
  const char* reason = stbi_failure_reason();
  return reason ? reason : "corrupt data";
}
}  // namespace

std::shared_ptr<RgbaImage> DecodePNG(std::string_view bytes, std::string* error, long long maxPixels) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
    if (error) *error = "not a PNG file";
    return nullptr;
  }
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
    if (error) *error = "the PNG file is too large";
    return nullptr;
  }
  // The size first, from the header alone: a picture over the budget is refused before any pixel memory is taken.
  const auto* data8 = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data8, size, &w, &h, &channels)) {
    if (error) *error = std::string("the PNG header cannot be read: ") + FailureReason();
    return nullptr;
  }
  if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > maxPixels) {
    if (error)
      *error = "the PNG is " + std::to_string(w) + "x" + std::to_string(h) + ", above the budget of " +
               std::to_string(maxPixels) + " pixels";
    return nullptr;
  }
  // stb makes room for a chunk's declared length before it reads the chunk: a 108-byte file that declares a 2 GB
  // data chunk takes 2 GB. Every chunk must fit in the bytes there are.
  for (size_t at = 8; at + 8 <= bytes.size();) {
    const auto* c = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    const size_t length = (size_t{c[0]} << 24) | (size_t{c[1]} << 16) | (size_t{c[2]} << 8) | c[3];
    if (length > bytes.size() - at - 8) {
      if (error) *error = "the PNG cannot be decoded: a chunk is longer than the file";
      return nullptr;
    }
    if (std::memcmp(c + 4, "IEND", 4) == 0) break;
    at += 12 + length;  // length, type, data, checksum
  }
  stbi_uc* data = stbi_load_from_memory(data8, size, &w, &h, &channels, 4);
  if (!data) {
    if (error) *error = std::string("the PNG cannot be decoded: ") + FailureReason();
    return nullptr;
  }
  auto image = std::make_shared<RgbaImage>();
  image->width = w;
  image->height = h;
  image->pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  image->version = 1;
  stbi_image_free(data);
  return image;
}

std::shared_ptr<RgbaImage> LoadPNGFile(const std::filesystem::path& file, long long maxPixels, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  auto image = DecodePNG(bytes, &why, maxPixels);
  if (error) *error = why;
  if (!image) {
    LogError("PNG " + file.string() + ": " + why);
    return nullptr;
  }
  image->source = file.string();
  return image;
}

}  // namespace k9
