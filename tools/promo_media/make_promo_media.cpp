// Makes the publishing account's own promotion media at build time, so that no binary asset is downloaded or
// checked in: the account icon (PNG), its promotional image (PNG), a short looping video (mp4) and a 480p clip
// for the decoding benchmark. Everything is drawn from code: a police-blue badge with a paw print.
//
//   make_promo_media OUTPUT_DIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace {

struct Canvas {
  int w, h;
  std::vector<uint8_t> rgba;
  Canvas(int width, int height) : w(width), h(height), rgba(static_cast<size_t>(width) * height * 4, 255) {}
  void Set(int x, int y, float r, float g, float b) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    p[0] = static_cast<uint8_t>(std::clamp(r, 0.f, 1.f) * 255);
    p[1] = static_cast<uint8_t>(std::clamp(g, 0.f, 1.f) * 255);
    p[2] = static_cast<uint8_t>(std::clamp(b, 0.f, 1.f) * 255);
    p[3] = 255;
  }
};

// The account's look at time `t` (seconds): a night-blue gradient, a gold badge ring and a paw print, with a
// sweeping searchlight band so that the video visibly moves.
void Draw(Canvas& c, double t) {
  float cx = c.w * 0.5f, cy = c.h * 0.5f, unit = std::min(c.w, c.h) * 0.5f;
  float sweep = static_cast<float>(std::fmod(t * 0.5, 1.0)) * 2.4f - 0.7f;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      float u = static_cast<float>(x) / c.w, v = static_cast<float>(y) / c.h;
      float r = 0.05f + 0.10f * v, g = 0.12f + 0.15f * v, b = 0.35f + 0.35f * (1 - v);
      float band = std::exp(-std::pow((u + 0.3f * v - sweep) * 6.f, 2.f));
      r += 0.35f * band, g += 0.35f * band, b += 0.25f * band;
      float dx = (x - cx) / unit, dy = (y - cy) / unit, d = std::sqrt(dx * dx + dy * dy);
      if (d > 0.72f && d < 0.82f) r = 0.95f, g = 0.76f, b = 0.20f;  // badge ring
      auto pad = [&](float px, float py, float rad) {
        float ex = dx - px, ey = dy - py;
        return ex * ex + ey * ey < rad * rad;
      };
      bool paw = pad(0, 0.18f, 0.28f) || pad(-0.34f, -0.18f, 0.12f) || pad(-0.12f, -0.36f, 0.12f) ||
                 pad(0.12f, -0.36f, 0.12f) || pad(0.34f, -0.18f, 0.12f);
      if (paw) r = 0.97f, g = 0.97f, b = 0.95f;
      c.Set(x, y, r, g, b);
    }
}

bool WritePng(const std::filesystem::path& file, int w, int h) {
  Canvas c(w, h);
  Draw(c, 0.4);
  if (!stbi_write_png(file.c_str(), w, h, 4, c.rgba.data(), w * 4)) {
    std::fprintf(stderr, "make_promo_media: cannot write %s\n", file.c_str());
    return false;
  }
  return true;
}

// Encodes `seconds` of the animated badge at `fps` into an mp4 with FFmpeg's own MPEG-4 Part 2 encoder, which
// every Debian build of libavcodec has.
bool WriteMp4(const std::filesystem::path& file, int w, int h, int fps, double seconds) {
  AVFormatContext* fmt = nullptr;
  if (avformat_alloc_output_context2(&fmt, nullptr, "mp4", file.c_str()) < 0 || !fmt) return false;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) {
    std::fprintf(stderr, "make_promo_media: this libavcodec has no MPEG-4 encoder\n");
    return false;
  }
  AVStream* st = avformat_new_stream(fmt, nullptr);
  AVCodecContext* enc = avcodec_alloc_context3(codec);
  enc->width = w;
  enc->height = h;
  enc->pix_fmt = AV_PIX_FMT_YUV420P;
  enc->time_base = AVRational{1, fps};
  enc->framerate = AVRational{fps, 1};
  enc->gop_size = fps;
  enc->bit_rate = static_cast<int64_t>(w) * h * fps / 8;
  if (fmt->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(enc, codec, nullptr) < 0) return false;
  avcodec_parameters_from_context(st->codecpar, enc);
  st->time_base = enc->time_base;
  if (avio_open(&fmt->pb, file.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(fmt, nullptr) < 0) return false;

  AVFrame* frame = av_frame_alloc();
  frame->format = enc->pix_fmt;
  frame->width = w;
  frame->height = h;
  av_frame_get_buffer(frame, 0);
  SwsContext* sws =
      sws_getContext(w, h, AV_PIX_FMT_RGBA, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  AVPacket* pkt = av_packet_alloc();
  auto drain = [&]() {
    while (avcodec_receive_packet(enc, pkt) == 0) {
      av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
      pkt->stream_index = st->index;
      av_interleaved_write_frame(fmt, pkt);
    }
  };
  Canvas c(w, h);
  int frames = static_cast<int>(seconds * fps);
  for (int i = 0; i < frames; ++i) {
    Draw(c, static_cast<double>(i) / fps);
    av_frame_make_writable(frame);
    const uint8_t* src[1] = {c.rgba.data()};
    int srcStride[1] = {w * 4};
    sws_scale(sws, src, srcStride, 0, h, frame->data, frame->linesize);
    frame->pts = i;
    avcodec_send_frame(enc, frame);
    drain();
  }
  avcodec_send_frame(enc, nullptr);
  drain();
  av_write_trailer(fmt);
  avio_closep(&fmt->pb);
  av_packet_free(&pkt);
  sws_freeContext(sws);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  avformat_free_context(fmt);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_promo_media OUTPUT_DIR\n");
    return 2;
  }
  std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  bool ok = WritePng(out / "account_icon.png", 128, 128) && WritePng(out / "account_promo.png", 640, 360) &&
            WriteMp4(out / "account_video.mp4", 320, 180, 25, 2.0) &&
            WriteMp4(out / "bench_480p.mp4", 854, 480, 30, 2.0);
  if (!ok) std::fprintf(stderr, "make_promo_media: failed\n");
  return ok ? 0 : 1;
}
