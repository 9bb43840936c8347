/*
 * Maps item indexes to cache file names and full paths, and loads cached pictures. The index is
 * the sole link between a file and its game, so a file is meaningful just for the list it was
 * downloaded with.
 */
#include "promo/cross_promo_utils.h"

#include <filesystem>
#include <system_error>

#include "platform/log/log.h"
#include "platform/net/storage.h"

namespace k9 {

namespace {
// Both an empty name and a storage layer without a path give an empty string, which LoadPNG takes
// as "no picture".
std::string FullPath(const std::string& name) {
  if (name.empty()) return {};
  auto path = Storage::PathOf(name);
  return path ? path->string() : std::string();
}
}  // namespace

std::string CrossPromoUtils::GetVideoFileName(int index) { return "CPVideo_" + std::to_string(index) + ".mp4"; }

std::string CrossPromoUtils::GetImagesFileName(int index, ImageType imageType) {
  switch (imageType) {
    case ImageType::Icon:
      return "CPIcon_" + std::to_string(index) + ".png";
    case ImageType::Promo:
      return "CPPromo_" + std::to_string(index) + ".png";
  }
  // Reached when the value is neither Icon nor Promo, for example after a cast from an integer;
  // the empty name then yields an empty path.
  return {};
}

std::string CrossPromoUtils::GetSettingsFilePath() { return FullPath(kSettingsFileName); }
std::string CrossPromoUtils::GetVideoPath(int index) { return FullPath(GetVideoFileName(index)); }
std::string CrossPromoUtils::GetImagesPath(int index, ImageType imageType) {
  return FullPath(GetImagesFileName(index, imageType));
}

bool CrossPromoUtils::ConfigFileExists() { return Storage::Exists(kSettingsFileName); }

std::shared_ptr<RgbaImage> CrossPromoUtils::LoadPNG(const std::string& filePath) {
  if (filePath.empty()) return nullptr;
  std::string error;
  auto image = LoadPNGFile(filePath, kMaxPromoPicturePixels, &error);
  // The error text separates the two kinds of null: without a message nothing is deleted or
  // logged, with one the file was refused.
  if (!image && !error.empty()) {
    // A cached picture that cannot be shown would be refused again at every start: it goes, and the item is
    // fetched again at the next start (or shown without it meanwhile).
    std::error_code ec;
    // The error_code overload does not throw, so a file that cannot be removed does not stop the
    // area from being filled.
    std::filesystem::remove(filePath, ec);
    LogError("SelfCrossPromo: " + filePath + " is not a usable picture (" + error + "); the cached file is deleted");
  }
  return image;
}

std::shared_ptr<RgbaImage> CrossPromoUtils::GetTexture(int index, ImageType imageType) {
  return LoadPNG(GetImagesPath(index, imageType));
}

}  // namespace k9
