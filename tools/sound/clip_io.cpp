/*
 * Stores sound clips as 16-bit PCM WAV or Ogg Vorbis files and loads both back into float samples.
 * Samples in a Clip are interleaved, one value per channel for each frame, while the Vorbis
 * library keeps a separate array per channel, so the Ogg functions convert between the two
 * layouts. ReadClip picks the reader by file extension. Failures come back as false or an empty
 * optional, with no message.
 */
#include "clip_io.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace k9::sound {

bool WriteWav(const std::filesystem::path& file, const Clip& clip) {
  std::ofstream out(file, std::ios::binary);
  if (!out) return false;
  auto u32 = [&](uint32_t v) {
    out.put(char(v & 255)), out.put(char((v >> 8) & 255)), out.put(char((v >> 16) & 255)), out.put(char(v >> 24));
  };
  auto u16 = [&](uint32_t v) { out.put(char(v & 255)), out.put(char((v >> 8) & 255)); };
  uint32_t ch = static_cast<uint32_t>(clip.channels), rate = static_cast<uint32_t>(clip.rate);
  uint32_t bytes = static_cast<uint32_t>(clip.samples.size() * 2);
  // The 36 covers what follows the size field before the samples: 4 bytes of "WAVE", 24 of format
  // chunk and 8 of data header. 2000 samples are 4000 bytes and give 4036.
  out.write("RIFF", 4), u32(36 + bytes), out.write("WAVE", 4);
  out.write("fmt ", 4), u32(16), u16(1), u16(ch), u32(rate), u32(rate * ch * 2), u16(ch * 2), u16(16);
  out.write("data", 4), u32(bytes);
  for (float s : clip.samples) {
    // Clamping comes first, since a louder sample would overflow 16 bits and wrap to the opposite
    // sign.
    long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  // A stream that has failed stays failed, so this one test covers the writes above.
  return static_cast<bool>(out);
}

bool WriteOgg(const std::filesystem::path& file, const Clip& clip, float quality) {
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  bool ok = vorbis_encode_init_vbr(&vi, clip.channels, clip.rate, quality) == 0;
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  ogg_stream_state os;
  ogg_page og;
  ogg_packet op;
  // After one failed write `ok` stays false and later pages are skipped, but encoding runs on to
  // the end so that the clean-up is reached.
  auto writePage = [&] {
    ok = ok &&
         std::fwrite(og.header, 1, static_cast<size_t>(og.header_len), out) == static_cast<size_t>(og.header_len) &&
         std::fwrite(og.body, 1, static_cast<size_t>(og.body_len), out) == static_cast<size_t>(og.body_len);
  };
  if (ok) {
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_init(&os, 0x4b39);  // any serial: one stream a file
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    // The three header packets go first, and the flush below closes their page, because Vorbis
    // audio has to begin on a fresh one.
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    while (ogg_stream_flush(&os, &og) != 0) writePage();
    const size_t frames = clip.frames(), ch = static_cast<size_t>(clip.channels), chunk = 4096;
    // Ends only after a pass with n = 0, which tells the encoder to release its last blocks. 5000
    // frames go in as 4096, 904 and 0.
    for (size_t at = 0;; at += chunk) {
      size_t n = at < frames ? std::min(chunk, frames - at) : 0;
      if (n > 0) {
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i)
          for (size_t c = 0; c < ch; ++c) buffer[c][i] = clip.samples[(at + i) * ch + c];
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));  // 0: the end of the stream
      while (vorbis_analysis_blockout(&vd, &vb) == 1) {
        vorbis_analysis(&vb, nullptr);
        vorbis_bitrate_addblock(&vb);
        while (vorbis_bitrate_flushpacket(&vd, &op)) {
          ogg_stream_packetin(&os, &op);
          while (ogg_stream_pageout(&os, &og) != 0) writePage();
        }
      }
      if (n == 0) break;
    }
    while (ogg_stream_flush(&os, &og) != 0) writePage();
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
  }
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  // Closing comes before the test of `ok`, so the file is closed on failure too, and an error
  // while flushing counts.
  return std::fclose(out) == 0 && ok;
}

namespace {

std::optional<Clip> ReadWav(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(b[at] | (b[at + 1] << 8)); };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;
  Clip clip;
  bool pcm16 = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t size = u32(at + 4);
    // Cut to the real file size, so a data chunk that claims more than is there yields the samples
    // present.
    size_t body = at + 8, end = std::min(b.size(), body + size);
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
      pcm16 = u16(body) == 1 && u16(body + 14) == 16;
      clip.channels = static_cast<int>(u16(body + 2));
      clip.rate = static_cast<int>(u32(body + 4));
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      // The format chunk has to come before the data, and only 16-bit PCM is accepted.
      if (!pcm16 || clip.channels <= 0) return std::nullopt;
      for (size_t i = body; i + 1 < end; i += 2)
        clip.samples.push_back(static_cast<float>(static_cast<int16_t>(u16(i))) / 32768.0f);
      return clip;
    }
    // Chunks are padded to an even length: one of 5 bytes is followed by a pad byte, so the next
    // header is 8 + 6 bytes on.
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

std::optional<Clip> ReadOgg(const std::filesystem::path& file) {
  OggVorbis_File vf;
  if (ov_fopen(file.c_str(), &vf) != 0) return std::nullopt;
  Clip clip;
  vorbis_info* vi = ov_info(&vf, -1);
  clip.rate = static_cast<int>(vi->rate);
  clip.channels = vi->channels;
  ogg_int64_t total = ov_pcm_total(&vf, -1);
  // The total only sizes the buffer in advance; the loop below decides how much is read.
  if (total > 0) clip.samples.reserve(static_cast<size_t>(total) * static_cast<size_t>(clip.channels));
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    // Returns the number of frames, which may be fewer than asked for; 0 is the end. A negative
    // value, such as for a gap in the data, rejects the whole file.
    long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n < 0) {
      ov_clear(&vf);
      return std::nullopt;
    }
    if (n == 0) break;
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < clip.channels; ++c) clip.samples.push_back(pcm[c][i]);
  }
  ov_clear(&vf);
  return clip;
}

}  // namespace

std::optional<Clip> ReadClip(const std::filesystem::path& file) {
  // The comparison is case-sensitive, and any other extension is read as WAV, where the RIFF check
  // decides.
  if (file.extension() == ".ogg") return ReadOgg(file);
  return ReadWav(file);
}

}  // namespace k9::sound
