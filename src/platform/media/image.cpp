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

std::shared_ptr<RgbaImage> DecodePNG(std::string_view bytes, std::string* error) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
    if (error) *error = "not a PNG file";
    return nullptr;
  }
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
    if (error) *error = "the PNG file is too large";
    return nullptr;
  }
  int w = 0, h = 0, channels = 0;
  stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                        &w, &h, &channels, 4);
  if (!data) {
    if (error) *error = std::string("the PNG cannot be decoded: ") + stbi_failure_reason();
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

std::shared_ptr<RgbaImage> LoadPNGFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  auto image = DecodePNG(bytes, &error);
  if (!image) {
    LogError("PNG " + file.string() + ": " + error);
    return nullptr;
  }
  image->source = file.string();
  return image;
}

}  // namespace k9
