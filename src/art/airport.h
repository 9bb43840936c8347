// The airport as one set of objects (metres, y up, the terminal's entrance hall centred near the origin):
// landside check-in hall with street exits, taxi rank and car park; the security checkpoint's four lanes;
// airside departure lounge with gates A1-A6 and shops; the arrivals baggage hall with two carousels; the apron
// with the parked airliner, stairs and baggage carts; the runway. The airliner cabin is its own area far away.
// Each area's centre is given so that missions and cameras can find their way round.
#pragma once
#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace k9::art {

namespace area {
inline constexpr Vec3 kCheckInHall{0, 0, 0};
inline constexpr Vec3 kCarPark{0, 0, -48};
inline constexpr Vec3 kSecurity{0, 0, 30};
inline constexpr Vec3 kDepartureLounge{0, 0, 52};
inline constexpr Vec3 kBaggageHall{-46, 0, 20};
inline constexpr Vec3 kApron{0, 0, 95};
inline constexpr Vec3 kRunway{0, 0, 150};
inline constexpr Vec3 kCabin{400, 0, 0};  // the airliner interior, built away from the terminal
}  // namespace area

// Builds the whole terminal, outside areas and apron under a new object "Airport" beneath `parent`.
GameObject* BuildAirport(Transform* parent);
// Builds the airliner cabin (aisle along +Z from the galley to the cockpit door) at `origin` under `parent`.
GameObject* BuildCabin(Transform* parent, Vec3 origin = area::kCabin);
// Adds the standard daylight (sun, sky, fog) to the current scene.
GameObject* AddDaylight(Transform* parent);

}  // namespace k9::art
