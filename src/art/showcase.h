// The art showcase scene "Showcase": the four dogs, people in each pose, the props and the interface kit in one
// view, for looking at the art in one screenshot (`airport-k9 --scene Showcase`).
#pragma once

namespace k9 {
class Engine;
}

namespace k9::art {

inline constexpr const char* kShowcaseScene = "Showcase";
// Registers the "Showcase" scene and the art content types ("ArtProp", "ArtDog", "ArtPerson", "ArtAirport",
// "ArtCabin") on `engine`.
void RegisterArt(Engine& engine);

}  // namespace k9::art
