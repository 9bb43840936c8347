// Video: an mp4 file decoded frame by frame into an RGBA image, and the VideoPlayer
// component that plays one into its target texture on the real-time clock, with prepared and end-of-clip
// notifications. Looping is the owner's choice: on the end-of-clip notification stop it and prepare it again.
// Ownership: the player owns its decoder; its target texture is shared with whoever shows it and stays valid
// (holding the last frame) after the player is gone.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/media/image.h"

namespace k9 {

// Largest video frame decoded, in pixels (width × height): 1920 × 1080.
inline constexpr long long kMaxVideoPixels = 1920LL * 1080;

// Decodes one video stream. Steady-state decoding reuses its buffers and the output image's pixels.
class VideoDecoder {
 public:
  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Wall-time bounds of one call into the demuxer, in real seconds: opening (with the stream probe), and each
  // later read or seek. A call that runs over is interrupted and fails.
  static constexpr double kOpenSeconds = 2.0;
  static constexpr double kReadSeconds = 0.5;

  // Opens `file` as mp4 (the container is forced; only the local file protocol); false with the reason in
  // `error` when it is not a readable mp4, has no decodable video stream, or its frames are larger than
  // `maxPixels` (from the stream's parameters, before decoding; a later larger frame ends decoding).
  bool Open(const std::filesystem::path& file, std::string* error, long long maxPixels = kMaxVideoPixels);
  void Close();
  bool isOpen() const;
  int width() const;
  int height() const;
  // Seconds between frames (from the stream's frame rate; 1/25 when it gives none).
  double frameSeconds() const;
  // Decodes the next frame into `out` (resized to width × height RGBA, version bumped); false at the end of the
  // stream or on a decoding error.
  bool DecodeNext(RgbaImage& out);
  // Back to the first frame; false when the file cannot seek.
  bool Rewind();

  // FFmpeg is loaded when the first video is opened. This loads it now on a thread of its own, so that the
  // first video does not wait for it; Open waits for a load that is still going.
  static void LoadLibrariesInBackground();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A clip shipped with the game (the account's own video): a file path under the game's assets.
struct VideoClip {
  std::filesystem::path file;
  std::string name;
};

enum class VideoSource { Url, Clip };

class VideoPlayer : public Component {
 public:
  VideoPlayer();
  ~VideoPlayer() override;

  // What to play: `url` (a local file path) when source is Url, `clip` when source is Clip.
  VideoSource source = VideoSource::Url;
  std::string url;
  VideoClip clip;
  // Where frames go; created with the player, replaced only by the owner.
  std::shared_ptr<RgbaImage> targetTexture;
  // Called on the main thread, in the player's Update: once prepared (first frame in the texture), and when the
  // last frame has been shown (playback has stopped at the end of the clip).
  std::vector<std::function<void(VideoPlayer&)>> prepareCompleted;
  std::vector<std::function<void(VideoPlayer&)>> loopPointReached;

  // Opens the source and decodes its first frame; prepareCompleted follows in the next Update. A source that
  // cannot be opened is logged with its path and leaves the player unprepared.
  void Prepare();
  // Plays from the current frame; prepares first when needed.
  void Play();
  // Stops playback and closes the source; the texture keeps the last frame.
  void Stop();
  bool isPrepared() const { return prepared_; }
  bool isPlaying() const { return playing_; }
  // Frames shown since the last Prepare (for tests and the trace).
  long long frameIndex() const { return frameIndex_; }
  // The path of the source now selected.
  std::filesystem::path SourcePath() const;

  void Update() override;
  void OnDestroy() override;

 private:
  VideoDecoder decoder_;
  bool prepared_ = false;
  bool announcePrepared_ = false;
  bool playing_ = false;
  bool playWhenPrepared_ = false;
  double clock_ = 0;  // real seconds into the clip
  long long frameIndex_ = 0;
};

}  // namespace k9
