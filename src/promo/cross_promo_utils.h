// Paths of the cross-promotion cache in the data folder, and PNG loading for its images.
//   "GeneralCrossPromotion.json"   the descriptor in use, as downloaded
//   "CPVideo_" + i + ".mp4"        the video of item i
//   "CPIcon_" + i + ".png"         the icon of item i
//   "CPPromo_" + i + ".png"        the promotional image of item i
// Names (for platform/net/storage) and full paths (for the video player and PNG loading) of the same files.
#pragma once
#include <memory>
#include <string>

#include "platform/media/image.h"

namespace k9 {

enum class ImageType { Icon = 0, Promo = 1 };

class CrossPromoUtils {
 public:
  static constexpr const char* kSettingsFileName = "GeneralCrossPromotion.json";
  // Largest promotion picture, in pixels. A cached picture is decoded on the main thread when an area is
  // filled, and that must fit in a frame: 1024 × 1024 decodes in about 12 ms here (2048 × 2048 took 47 ms), and
  // is more than the largest area (640 × 480 on the 1280 × 720 canvas) needs. Downloads are checked against it.
  static constexpr long long kMaxPromoPicturePixels = 1024LL * 1024;

  static std::string GetSettingsFileName() { return kSettingsFileName; }
  static std::string GetVideoFileName(int index);
  // Empty for an image kind other than Icon or Promo.
  static std::string GetImagesFileName(int index, ImageType imageType);

  // Full paths in the data folder (empty when there is no such file name or no data folder).
  static std::string GetSettingsFilePath();
  static std::string GetVideoPath(int index);
  static std::string GetImagesPath(int index, ImageType imageType);

  // Whether "GeneralCrossPromotion.json" exists.
  static bool ConfigFileExists();
  // The file's PNG decoded into a new texture; nullptr when the file does not exist, or when it cannot be decoded
  // or is over kMaxPromoPicturePixels: then the file is deleted and that logged.
  static std::shared_ptr<RgbaImage> LoadPNG(const std::string& filePath);
  // The image of item `index` of that kind; nullptr when it is not cached.
  static std::shared_ptr<RgbaImage> GetTexture(int index, ImageType imageType);
};

}  // namespace k9
