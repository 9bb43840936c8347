#include "platform/media/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/opened_library.h"
#include "platform/core/time.h"
#include "platform/log/log.h"

namespace k9 {

namespace {

// FFmpeg is opened when it is first needed rather than linked: its four libraries and the hundred or so they
// pull in would otherwise all be mapped and relocated before main, about half of the game's start before its
// first frame, for a clip the player may never see. The libraries are those of the headers built against.
#define K9_AV_STR2(x) #x
#define K9_AV_STR(x) K9_AV_STR2(x)
constexpr const char* kAvLibraries[] = {
    "libavutil.so." K9_AV_STR(LIBAVUTIL_VERSION_MAJOR), "libswscale.so." K9_AV_STR(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." K9_AV_STR(LIBAVCODEC_VERSION_MAJOR), "libavformat.so." K9_AV_STR(LIBAVFORMAT_VERSION_MAJOR)};

// clang-format off
#define K9_AV_FUNCTIONS(X) \
  X(av_dict_free) X(av_dict_set) X(av_find_best_stream) X(av_find_input_format) \
  X(av_frame_alloc) X(av_frame_free) X(av_frame_unref) X(av_guess_frame_rate) \
  X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(av_read_frame) X(av_seek_frame) \
  X(avcodec_alloc_context3) X(avcodec_flush_buffers) X(avcodec_free_context) \
  X(avcodec_open2) X(avcodec_parameters_to_context) X(avcodec_receive_frame) \
  X(avcodec_send_packet) X(avformat_alloc_context) X(avformat_close_input) \
  X(avformat_find_stream_info) X(avformat_open_input) X(sws_freeContext) \
  X(sws_getCachedContext) X(sws_scale)
// clang-format on

struct AvLibrary {
  std::string error;  // empty once every function was found
#define K9_AV_POINTER(name) decltype(&::name) name = nullptr;
  K9_AV_FUNCTIONS(K9_AV_POINTER)
#undef K9_AV_POINTER
  bool ok() const { return error.empty(); }
};

AvLibrary LoadAv() {
  AvLibrary av;
  OpenedLibrary lib("FFmpeg", kAvLibraries);
#define K9_AV_FIND(name) av.name = reinterpret_cast<decltype(&::name)>(lib.Find(#name));
  K9_AV_FUNCTIONS(K9_AV_FIND)  // after a failed open each finds nothing and the error stays the first
#undef K9_AV_FIND
  av.error = lib.error();
  return av;
}

// Loaded once, by whichever thread asks first; the others wait for it.
const AvLibrary& Av() {
  static const AvLibrary av = LoadAv();
  return av;
}

// The background load's thread, waited for when the program ends.
struct AvLoader {
  std::mutex mutex;
  std::thread thread;
  ~AvLoader() {
    if (thread.joinable()) thread.join();
  }
};
AvLoader gAvLoader;

}  // namespace

void VideoDecoder::LoadLibrariesInBackground() {
  std::lock_guard<std::mutex> lock(gAvLoader.mutex);
  if (!gAvLoader.thread.joinable()) gAvLoader.thread = std::thread([] { Av(); });
}

// ---------------------------------------------------------------------------------------------------------------
// VideoDecoder

struct VideoDecoder::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* sws = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  double frameSeconds = 1.0 / 25;
  bool flushing = false;
  long long maxPixels = kMaxVideoPixels;
  // Each call into the demuxer must end by this time, or the interrupt callback stops it (see Arm).
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();

  // Gives the next demuxer call `seconds` of wall time: a file that keeps it reading (a loop of references,
  // a huge index) is stopped rather than holding the frame.
  void Arm(double seconds) {
    deadline = std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  }
  static int Interrupt(void* self) {
    return std::chrono::steady_clock::now() > static_cast<Impl*>(self)->deadline ? 1 : 0;
  }

  ~Impl() { Close(); }
  void Close() {
    // Nothing to free (and FFmpeg perhaps never loaded) until something was opened.
    if (format || codec || sws || packet || frame) {
      const AvLibrary& av = Av();
      av.sws_freeContext(sws);
      sws = nullptr;
      av.av_frame_free(&frame);
      av.av_packet_free(&packet);
      av.avcodec_free_context(&codec);
      av.avformat_close_input(&format);
    }
    stream = -1;
    flushing = false;
  }

  // The next decoded frame into `frame`; false at the end.
  bool Receive() {
    for (;;) {
      int r = Av().avcodec_receive_frame(codec, frame);
      if (r == 0) return true;
      if (r != AVERROR(EAGAIN)) return false;  // AVERROR_EOF or an error
      if (flushing) return false;
      // Feed the next packet of our stream.
      for (;;) {
        Arm(kReadSeconds);
        int read = Av().av_read_frame(format, packet);
        if (read < 0) {
          flushing = true;
          Av().avcodec_send_packet(codec, nullptr);
          break;
        }
        bool ours = packet->stream_index == stream;
        if (ours) Av().avcodec_send_packet(codec, packet);
        Av().av_packet_unref(packet);
        if (ours) break;
      }
    }
  }
};

VideoDecoder::VideoDecoder() : impl_(std::make_unique<Impl>()) {}
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Open(const std::filesystem::path& file, std::string* error, long long maxPixels) {
  Close();
  impl_->maxPixels = maxPixels;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    impl_->Close();
    return false;
  };
  Impl& d = *impl_;
  // The game's videos are mp4 files in its own folders: the container is forced rather than guessed, so a
  // playlist, a concat list or any other format that names further files is not followed, and no protocol but
  // the plain local file may be opened (also for anything the mp4 itself might reference).
  if (!Av().ok()) return fail(Av().error);
  const AVInputFormat* mp4 = Av().av_find_input_format("mp4");
  if (!mp4) return fail("this FFmpeg has no mp4 demuxer");
  d.format = Av().avformat_alloc_context();
  if (!d.format) return fail("out of memory");
  d.format->interrupt_callback = AVIOInterruptCB{&Impl::Interrupt, &d};
  AVDictionary* options = nullptr;
  Av().av_dict_set(&options, "protocol_whitelist", "file", 0);
  Av().av_dict_set(&options, "enable_drefs", "0", 0);
  d.Arm(kOpenSeconds);
  int opened = Av().avformat_open_input(&d.format, file.c_str(), mp4, &options);
  Av().av_dict_free(&options);
  if (opened < 0) {
    d.format = nullptr;  // freed by avformat_open_input on failure
    return fail("cannot open the file as mp4");
  }
  d.Arm(kOpenSeconds);
  if (Av().avformat_find_stream_info(d.format, nullptr) < 0) return fail("cannot read the stream information");
  const AVCodec* codec = nullptr;
  d.stream = Av().av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (d.stream < 0 || !codec) return fail("no decodable video stream");
  AVStream* st = d.format->streams[d.stream];
  // The size the container declares, checked before a decoder (and its frame buffers) exists.
  const int w = st->codecpar->width, h = st->codecpar->height;
  if (w <= 0 || h <= 0) return fail("the video has no size");
  if (static_cast<long long>(w) * h > d.maxPixels)
    return fail("the video is " + std::to_string(w) + "x" + std::to_string(h) + ", above the budget of " +
                std::to_string(d.maxPixels) + " pixels");
  d.codec = Av().avcodec_alloc_context3(codec);
  if (!d.codec || Av().avcodec_parameters_to_context(d.codec, st->codecpar) < 0)
    return fail("cannot set up the decoder");
  d.codec->thread_count = 1;          // promotion clips are small; keep decoding on the calling thread
  d.codec->max_pixels = d.maxPixels;  // the decoder refuses larger frames itself, whatever the stream says later
  if (Av().avcodec_open2(d.codec, codec, nullptr) < 0) return fail("cannot open the decoder");
  if (d.codec->width <= 0 || d.codec->height <= 0) return fail("the video has no size");
  AVRational rate = Av().av_guess_frame_rate(d.format, st, nullptr);
  if (rate.num > 0 && rate.den > 0) d.frameSeconds = av_q2d(av_inv_q(rate));
  d.packet = Av().av_packet_alloc();
  d.frame = Av().av_frame_alloc();
  if (!d.packet || !d.frame) return fail("out of memory");
  return true;
}

void VideoDecoder::Close() { impl_->Close(); }
bool VideoDecoder::isOpen() const { return impl_->codec != nullptr; }
int VideoDecoder::width() const { return impl_->codec ? impl_->codec->width : 0; }
int VideoDecoder::height() const { return impl_->codec ? impl_->codec->height : 0; }
double VideoDecoder::frameSeconds() const { return impl_->frameSeconds; }

bool VideoDecoder::DecodeNext(RgbaImage& out) {
  Impl& d = *impl_;
  if (!d.codec || !d.Receive()) return false;
  int w = d.frame->width, h = d.frame->height;
  if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > d.maxPixels) {
    LogError("video: a frame of " + std::to_string(w) + "x" + std::to_string(h) + " is above the budget of " +
             std::to_string(d.maxPixels) + " pixels; playback stops");
    Av().av_frame_unref(d.frame);
    return false;
  }
  d.sws = Av().sws_getCachedContext(d.sws, w, h, static_cast<AVPixelFormat>(d.frame->format), w, h, AV_PIX_FMT_RGBA,
                                    SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!d.sws) return false;
  size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  if (out.pixels.size() != bytes) out.pixels.resize(bytes);
  out.width = w;
  out.height = h;
  uint8_t* dst[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
  int dstStride[4] = {w * 4, 0, 0, 0};
  Av().sws_scale(d.sws, d.frame->data, d.frame->linesize, 0, h, dst, dstStride);
  Av().av_frame_unref(d.frame);
  ++out.version;
  return true;
}

bool VideoDecoder::Rewind() {
  Impl& d = *impl_;
  if (!d.codec) return false;
  d.Arm(kReadSeconds);
  if (Av().av_seek_frame(d.format, d.stream, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
  Av().avcodec_flush_buffers(d.codec);
  d.flushing = false;
  return true;
}

// ---------------------------------------------------------------------------------------------------------------
// VideoPlayer

VideoPlayer::VideoPlayer() : targetTexture(std::make_shared<RgbaImage>()) {}
VideoPlayer::~VideoPlayer() = default;

std::filesystem::path VideoPlayer::SourcePath() const {
  return source == VideoSource::Clip ? clip.file : std::filesystem::path(url);
}

void VideoPlayer::Prepare() {
  playing_ = false;
  prepared_ = false;
  announcePrepared_ = false;
  clock_ = 0;
  frameIndex_ = 0;
  auto path = SourcePath();
  std::string error;
  if (path.empty()) {
    LogError("VideoPlayer: no video file or clip to prepare");
    return;
  }
  if (!decoder_.Open(path, &error)) {
    LogError("VideoPlayer: " + path.string() + ": " + error);
    return;
  }
  if (!targetTexture) targetTexture = std::make_shared<RgbaImage>();
  targetTexture->source = path.string();
  if (!decoder_.DecodeNext(*targetTexture)) {
    LogError("VideoPlayer: " + path.string() + ": no frame could be decoded");
    decoder_.Close();
    return;
  }
  prepared_ = true;
  announcePrepared_ = true;
}

void VideoPlayer::Play() {
  if (!prepared_) {
    playWhenPrepared_ = true;
    if (!decoder_.isOpen()) Prepare();
    return;
  }
  playing_ = true;
}

void VideoPlayer::Stop() {
  playing_ = false;
  playWhenPrepared_ = false;
  prepared_ = false;
  announcePrepared_ = false;
  decoder_.Close();
  clock_ = 0;
}

void VideoPlayer::Update() {
  if (announcePrepared_) {
    announcePrepared_ = false;
    if (playWhenPrepared_) {
      playWhenPrepared_ = false;
      playing_ = true;
    }
    // By index: a handler may add handlers or re-prepare the player.
    for (size_t i = 0; i < prepareCompleted.size(); ++i) prepareCompleted[i](*this);
    return;  // the first frame is on screen now; advance from the next frame on
  }
  if (!playing_) return;
  clock_ += Time::unscaledDeltaTime;
  double step = decoder_.frameSeconds();
  // At most a few frames a call, so a long hitch does not decode a backlog in one frame.
  for (int n = 0; n < 3 && clock_ >= step; ++n) {
    clock_ -= step;
    if (!decoder_.DecodeNext(*targetTexture)) {
      playing_ = false;
      for (size_t i = 0; i < loopPointReached.size(); ++i) loopPointReached[i](*this);
      return;
    }
    ++frameIndex_;
  }
}

void VideoPlayer::OnDestroy() {
  decoder_.Close();
  prepareCompleted.clear();
  loopPointReached.clear();
}

}  // namespace k9
