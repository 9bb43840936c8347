// Downloaded media as a hostile server could send them: pictures and videos refused with a reason (never a
// crash), their size read and checked before any pixel is decoded, and a "video" opened only as an mp4 from the
// local file, never as a playlist or a list of other files.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/media/image.h"
#include "platform/media/video.h"
#include "support/bad_media.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void WriteFile(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

const fs::path kClip = fs::path(K9_PROMO_ASSET_DIR) / "account_video.mp4";

// One grey frame of `w` x `h` encoded as an mp4 with FFmpeg's own MPEG-4 encoder.
bool WriteOneFrameMp4(const fs::path& file, int w, int h) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  AVFormatContext* out = nullptr;
  if (!codec || avformat_alloc_output_context2(&out, nullptr, "mp4", file.c_str()) < 0) return false;
  AVStream* st = avformat_new_stream(out, nullptr);
  AVCodecContext* enc = avcodec_alloc_context3(codec);
  enc->width = w;
  enc->height = h;
  enc->pix_fmt = AV_PIX_FMT_YUV420P;
  enc->time_base = AVRational{1, 25};
  if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  bool ok = avcodec_open2(enc, codec, nullptr) >= 0 && avcodec_parameters_from_context(st->codecpar, enc) >= 0;
  st->time_base = enc->time_base;
  ok = ok && avio_open(&out->pb, file.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
  AVFrame* frame = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  frame->width = w;
  frame->height = h;
  frame->format = AV_PIX_FMT_YUV420P;
  ok = ok && av_frame_get_buffer(frame, 0) >= 0;
  if (ok) {
    for (int plane = 0; plane < 3; ++plane)
      for (int y = 0; y < (plane ? h / 2 : h); ++y)
        std::fill_n(frame->data[plane] + y * frame->linesize[plane], plane ? w / 2 : w, 128);
    frame->pts = 0;
    for (AVFrame* f : {frame, static_cast<AVFrame*>(nullptr)}) {
      avcodec_send_frame(enc, f);
      while (avcodec_receive_packet(enc, pkt) == 0) {
        av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
        pkt->stream_index = st->index;
        av_interleaved_write_frame(out, pkt);
      }
    }
    ok = av_write_trailer(out) >= 0;
  }
  av_packet_free(&pkt);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  if (out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  return ok;
}

TEST(MediaLimits, PicturesTheDecoderRefusesComeBackWithAReason) {
  const std::string icon = ReadFile(fs::path(K9_PROMO_ASSET_DIR) / "account_icon.png");
  ASSERT_FALSE(icon.empty());
  struct Case {
    const char* what;
    std::string bytes;
    long long maxPixels;
    std::string reason;
  };
  const Case cases[] = {
      {"stb gives no reason", test::PngWithoutFailureReason(), kMaxPicturePixels, "the PNG cannot be decoded: "},
      {"truncated", icon.substr(0, icon.size() / 2), kMaxPicturePixels, "the PNG cannot be decoded: "},
      {"garbage after the signature", icon.substr(0, 8) + std::string(200, 'x'), kMaxPicturePixels,
       "the PNG header cannot be read: "},
      {"a header claiming 30000x30000", test::PngClaimingHugeSize(), kMaxPicturePixels,
       "the PNG is 30000x30000, above the budget of 16777216 pixels"},
      {"a real icon over a small budget", icon, 128 * 127, "the PNG is 128x128, above the budget of 16256 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(DecodePNG(c.bytes, &error, c.maxPixels), nullptr);
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
    EXPECT_GT(error.size(), c.reason.size() - 1);
  }
  auto ok = DecodePNG(icon, nullptr, 128 * 128);
  ASSERT_TRUE(ok) << "exactly at the budget is allowed";
  EXPECT_EQ(ok->width, 128);
}

TEST(MediaLimits, AVideoIsOpenedOnlyAsALocalMp4WithinTheFrameBudget) {
  test::TempDir dir;
  ASSERT_TRUE(fs::exists(kClip));
  fs::copy_file(kClip, dir / "clip.mp4");  // a file next to the cached one that a list could name
  ASSERT_TRUE(WriteOneFrameMp4(dir / "big.mp4", 2000, 1100));
  struct Case {
    const char* what;
    std::string text;  // written as the cached video; empty: the file is big.mp4
    std::string reason;
  };
  const Case cases[] = {
      {"a playlist naming a file outside the data folder",
       "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" + kClip.string() + "\n#EXT-X-ENDLIST\n",
       "cannot open the file as mp4"},
      {"a concat list naming another file", "ffconcat version 1.0\nfile 'clip.mp4'\n", "cannot open the file as mp4"},
      {"a concat list naming itself", "ffconcat version 1.0\nfile 'CPVideo_0.mp4'\nfile 'CPVideo_0.mp4'\n",
       "cannot open the file as mp4"},
      {"frames of 2000x1100", "", "the video is 2000x1100, above the budget of 2073600 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path file = dir / "CPVideo_0.mp4";
    if (c.text.empty())
      file = dir / "big.mp4";
    else
      WriteFile(file, c.text);
    VideoDecoder decoder;
    std::string error;
    EXPECT_FALSE(decoder.Open(file, &error));
    EXPECT_EQ(error, c.reason);
    EXPECT_FALSE(decoder.isOpen());
  }
  // The same large file opens within a budget that allows it; the real clip opens and decodes.
  VideoDecoder large;
  std::string error;
  EXPECT_TRUE(large.Open(dir / "big.mp4", &error, 2000LL * 1100)) << error;
  VideoDecoder clip;
  ASSERT_TRUE(clip.Open(dir / "clip.mp4", &error)) << error;
  RgbaImage frame;
  EXPECT_TRUE(clip.DecodeNext(frame));
  EXPECT_EQ(frame.width, 320);
}

}  // namespace
}  // namespace k9
