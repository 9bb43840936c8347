// The game's colours, one place: a clean, bright, slightly warm airport. sRGB 0..1; every model and interface
// colour comes from here so that the game reads as one style.
#pragma once
#include "platform/core/math.h"

namespace k9::art {

constexpr Vec4 Hex(unsigned rgb, float a = 1.0f) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}

namespace pal {
// Building
inline constexpr Vec4 floorLight = Hex(0xE9E4DA);
inline constexpr Vec4 floorGrout = Hex(0xCFC8BB);
inline constexpr Vec4 wall = Hex(0xF4F1EA);
inline constexpr Vec4 wallAccent = Hex(0x2F6FB0);  // the airport's brand blue
inline constexpr Vec4 steel = Hex(0xB8C0C8);
inline constexpr Vec4 darkSteel = Hex(0x5B6570);
inline constexpr Vec4 glass = Hex(0x9ED3F0, 0.32f);
inline constexpr Vec4 wood = Hex(0xC89B6A);
inline constexpr Vec4 rubber = Hex(0x2B2E33);
inline constexpr Vec4 signYellow = Hex(0xF6C445);
inline constexpr Vec4 signGreen = Hex(0x3DAA6B);
inline constexpr Vec4 red = Hex(0xE0523F);
inline constexpr Vec4 orange = Hex(0xF08A3C);
inline constexpr Vec4 seatBlue = Hex(0x3A7BC8);
inline constexpr Vec4 seatTeal = Hex(0x2FA6A0);
inline constexpr Vec4 plantGreen = Hex(0x5FAE4E);
inline constexpr Vec4 asphalt = Hex(0x5E6166);
inline constexpr Vec4 asphaltDark = Hex(0x4B4E53);
inline constexpr Vec4 grass = Hex(0x8CC063);
inline constexpr Vec4 grassDark = Hex(0x77AD52);
inline constexpr Vec4 marking = Hex(0xF7F4EC);
inline constexpr Vec4 markingYellow = Hex(0xF2C230);
inline constexpr Vec4 screenBlue = Hex(0x1D3557);
// Guidance: the arrow and the scent trail must read on every floor (beige tiles, asphalt, the cabin's blue
// carpet), so each has a bright core and a dark edge.
inline constexpr Vec4 arrowYellow = Hex(0xFFD23F);
inline constexpr Vec4 arrowRim = Hex(0x2A1E0C);
inline constexpr Vec4 scent = Hex(0x6BFFD0);
inline constexpr Vec4 scentRim = Hex(0x0B5C4E);
// Airliner
inline constexpr Vec4 fuselage = Hex(0xF7F8FA);
inline constexpr Vec4 livery = Hex(0x2F6FB0);
inline constexpr Vec4 window = Hex(0x23303F);
inline constexpr Vec4 cabinSeat = Hex(0x35507A);
inline constexpr Vec4 cabinCarpet = Hex(0x54607A);
// Dogs
inline constexpr Vec4 tan = Hex(0xC98A4B);
inline constexpr Vec4 tanLight = Hex(0xE2B57E);
inline constexpr Vec4 black = Hex(0x26221F);
inline constexpr Vec4 fawn = Hex(0xB9824A);
inline constexpr Vec4 rust = Hex(0xA8552A);
inline constexpr Vec4 huskyGrey = Hex(0x8A9098);
inline constexpr Vec4 snow = Hex(0xF2F2EE);
inline constexpr Vec4 nose = Hex(0x1A1716);
inline constexpr Vec4 eye = Hex(0x2A1B10);
inline constexpr Vec4 iceEye = Hex(0x7EC8F0);
inline constexpr Vec4 tongue = Hex(0xE07A80);
inline constexpr Vec4 harness = Hex(0x1F3B66);
// People
inline constexpr Vec4 skinLight = Hex(0xF1C8A5);
inline constexpr Vec4 skinMid = Hex(0xD39A6E);
inline constexpr Vec4 skinDark = Hex(0x8E5B3E);
inline constexpr Vec4 hoodie = Hex(0x30343B);
inline constexpr Vec4 jeans = Hex(0x3E5579);
inline constexpr Vec4 uniform = Hex(0x1E3354);
inline constexpr Vec4 uniformShirt = Hex(0x6F95C6);
inline constexpr Vec4 vest = Hex(0xD8F04A);
inline constexpr Vec4 hairDark = Hex(0x2E2119);
inline constexpr Vec4 hairBrown = Hex(0x6B4427);
inline constexpr Vec4 hairBlond = Hex(0xD9B56E);
inline constexpr Vec4 shoe = Hex(0x25262A);
}  // namespace pal

}  // namespace k9::art
