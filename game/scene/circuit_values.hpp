#pragma once
// Every value of the wave balls' circuit in one place. World units unless a line says "local";
// the spawner's frame sits at world y -2.1, so its local y = world y + 2.1.
//
// The road of a wave ball, from the top down:
//    3.9        spwnPoint: new balls are made here and fly to their slot in 1 s
//    3.1 .. 3.9 the stack: five lines of 16, halves at x -2 .. -0.6 and 0.6 .. 2, clear of the
//               top bar of the interface (its lower edge is at 4.12)
//    2.965      the counting zone, just under the stack: a released ball crosses it at once
//    2.3        the pipe exits at the top of the two rising channels (|x| 2.3 .. 2.8); a thrown
//               ball rises to 2.81 at most, under the counting zone
//    0.8        the ring's centre; the player turns it to bring falling balls through its gaps
//   -1.0..-1.5  the glass; its trigger inside the rim, its floor the two catchers
//   -1.42       the spawner's trigger, divider to divider, just above the catchers: a ball that
//               crosses it lands on a catcher or on the floor next and is gone
//   -2.0        the floor of the wave balls: a ball that missed the glass goes
// A collected ball lands on a catcher and comes back as a rising copy at the foot of a channel,
// the up-force zone shoots it up, and the pipe exit throws it back over the ring.
//
// The free-ball count is the number of released balls on their way from the stack to the glass
// or the floor: each crosses the counting zone once at the top and the spawner's trigger once at
// the end of its road. Between the two there is the ring and the whole field, so balls that the
// player holds in the ring keep the count up: the lines wait and, after the difficulty timer's
// limit, the ball speeds up. The pipes' throws stay under the counting zone, and only a hard
// flick of the turning ring sends a ball 0.5 back up through it (about one a minute): the spawner
// counts a ball once for each trip down, so such a ball is not counted again, and its count comes
// off at the trigger, or where it is collected or removed on the way. Nothing lifts a ball back
// out of the spawner's trigger: under it there is
// only what removes balls. The rising copies are of their own kind (a layer of their own): they
// cross neither zone, so they never touch the count, and they pass through the stack and the
// released balls, so a throw can never rest on the stack however low its lines are.
#include <cstdint>

#include "platform/core/math.hpp"

namespace glassfall::scene {

// ---- who meets whom (collider category bits). The player's ball and the wave balls never meet;
// walls, ceiling and ring are shared; the zones of the circuit feel wave balls only.
inline constexpr uint16_t kLayerDefault = 0x0001;   // everything else: paddle, doors, stars ...
inline constexpr uint16_t kLayerPlayer = 0x0002;    // the player's balls
inline constexpr uint16_t kLayerWave = 0x0004;      // wave balls
inline constexpr uint16_t kLayerWaveZone = 0x0008;  // the circuit's zones and walls
inline constexpr uint16_t kLayerShared = 0x0020;    // walls, ceiling and ring
inline constexpr uint16_t kLayerCopy = 0x0040;      // rising copies and what the pipes throw
inline constexpr uint16_t kPlayerMask = 0xFFFF & ~(kLayerWave | kLayerWaveZone | kLayerCopy);
// Released and queued balls meet each other, the field and the zones, but not the copies.
inline constexpr uint16_t kWaveMask = kLayerWave | kLayerWaveZone | kLayerShared;
// Copies meet each other, the field and the zones, but not the stack or the released balls.
inline constexpr uint16_t kCopyMask = kLayerCopy | kLayerWaveZone | kLayerShared;

// ---- wave balls: slots are 0.2 apart, so a ball of 0.16 leaves a hair between neighbours.
inline constexpr float kWaveRadius = 0.08f;
inline constexpr float kWaveGravityScale = 1;
// Barely springy and slippery: balls slide off the ring and the glass's rim rather than dance.
inline constexpr float kWaveBounciness = 0.05f;
inline constexpr float kWaveFriction = 0;
// Template colour of the first build, then the two refill colours (four lines each in turn).
inline constexpr gf::Color kWaveFirstColour = gf::Color::rgba8(255, 236, 130);
inline constexpr gf::Color kWaveRefillA = gf::Color::rgba8(255, 140, 70);
inline constexpr gf::Color kWaveRefillB = gf::Color::rgba8(90, 215, 255);
inline constexpr float kWaveTrailSeconds = 0.14f;  // a short comet tail at falling speeds
inline constexpr float kWaveTrailWidth = 0.11f;

// ---- the spawner (local to its frame)
inline constexpr float kStackLeftX = -2.0f;  // slot 0 of every line
inline constexpr float kStackRightX = 2.6f;  // minus 2: slot 8, so the halves mirror
inline constexpr float kStackMarkerY = 5.2f;
// The middle of the top line: new balls are dealt out sideways from there.
inline constexpr gf::Vec3 kSpwnPointLocal{0, 6.0f, 0};
// Seconds without a release before the ball speeds up: long enough to steer the ring a while.
inline constexpr int kTimerLimit = 10;
// The spawner's trigger (local to the spawner), divider to divider just above the catchers
// (their top is at world -1.475 with the small glass, -1.50 at rest, -1.55 with the big one)
// and under the glass's own trigger (-1.36 .. -1.08): a ball is collected first, then counted
// out, then it lands and goes. It leaves out the channels, where copies rise.
inline constexpr gf::Vec2 kSpawnerTriggerOffset{0, 0.68f};  // world y -1.42
// Thick enough that a ball falling at the glass's gravity overlaps it for a step.
inline constexpr gf::Vec2 kSpawnerTriggerSize{4.5f, 0.08f};
// The counting zone: one piece under each half of the stack, where its balls fall (slots at
// |x| 0.6 .. 2.0). World y 2.94 .. 2.99, a hair under the lowest line's balls (3.1, bottom
// 3.02), so a released ball is counted at once; high over the ring (2.36), so that a ball the
// turning ring flicks up must rise 0.5 to be counted again; and over the pipes' throws (top at
// most 2.89). The middle is left out: balls flicked up off the ring's crown rise there.
inline constexpr gf::Vec2 kCountingZoneSize{1.75f, 0.05f};  // |x| 0.45 .. 2.2
inline constexpr float kCountingZoneX = 1.325f;
inline constexpr gf::Vec3 kCountingZoneLocal{0, 5.065f, 0};  // world y 2.965

// ---- rising channels, pipe exits and up-force zones (world)
inline constexpr float kChannelX = 2.55f;
inline constexpr float kDividerX = 2.28f;
inline constexpr float kDividerBottomY = -2.0f;
// A ball thrown from the lowest point of the exit (y 2.0) clears the divider's top by 0.07.
inline constexpr float kDividerTopY = 1.95f;
// The exit (y 2.075 .. 2.525): tall enough that a copy at 16 units/s overlaps it for a step, low
// enough that a ball it throws, from wherever in it, stays under the counting zone.
inline constexpr float kPipeY = 2.3f;
inline constexpr gf::Vec2 kPipeSize{0.5f, 0.45f};
inline constexpr float kRiseStartY = -1.75f;  // just above the wave floor
inline constexpr float kUpForceY = -1.65f;
inline constexpr gf::Vec2 kUpForceSize{0.45f, 0.5f};
inline constexpr float kWaveFloorY = -2.0f;

// ---- the glass (its holder stands at world y -4.8; its pieces hang at local y 3.2187)
inline constexpr float kCupFootX = 0.85f;               // the side walls' feet
inline constexpr gf::Vec2 kCupWallSize{0.06f, 0.6f};    // each wall rises from its foot
inline constexpr gf::Vec2 kCupSpriteSize{2.05f, 0.7f};  // world; drawn over walls and floor
inline constexpr float kCupSpriteRise = 0.33f;          // its centre above the feet
// The collecting trigger, inside the rim (local to the holder).
inline constexpr gf::Vec2 kGlassTriggerOffset{0, 3.2187f + 0.36f};
inline constexpr gf::Vec2 kGlassTriggerSize{1.7f, 0.28f};
inline constexpr float kCatcherHalf = 0.42f;   // each catcher covers half the floor (world)
inline constexpr float kCatcherThick = 0.08f;  // world
inline constexpr gf::Vec3 kGlassBurstPos{0, -1.15f, 0};
inline constexpr gf::Vec3 kGainPopupPos{0, -2.45f, 0};  // under the glass, in the player's half
inline constexpr float kGainPopupSize = 0.5f;
// The glass's palette: a bright sky blue first (the rest blue is too dark for a ball on the
// night sky), then pink, green and gold.
inline constexpr gf::Color kGlassSky = gf::Color::rgba8(80, 170, 255);
inline constexpr gf::Color kGlassPink = gf::Color::rgba8(238, 70, 120);
inline constexpr gf::Color kGlassGreen = gf::Color::rgba8(70, 220, 140);
inline constexpr gf::Color kGlassGold = gf::Color::rgba8(250, 190, 60);

// ---- stars: in the player's half between the wave floor and the paddle (world)
inline constexpr float kStarLeft = -2.1f, kStarRight = 2.1f;
inline constexpr float kStarTop = -2.35f, kStarBottom = -3.4f;
inline constexpr float kStarSize = 0.55f;    // sprite at scale 1; stars grow to 0.7 of it
inline constexpr float kStarRadius = 0.26f;  // pickup trigger at scale 1

// ---- doors: in the side strips under the ring, where the ball and the gun's bullets reach
inline constexpr float kDoorX = 1.92f;
inline constexpr float kDoorY = -0.6f;
inline constexpr float kDoorHalf = 0.34f;
inline constexpr float kDoorThick = 0.1f;  // the door and its partner edge, one above the other
// Degrees the doors lean, high on the wall side: a ball that falls on a door straight down (a
// second ball launched with a throw's (0, 3)) is sent off towards the ring; on a level door it
// bounced between the door and the ceiling for ever, out of the paddle's reach.
inline constexpr float kDoorTilt = 12.0f;
inline constexpr gf::Color kDoorColour = gf::Color::rgba8(255, 205, 80);

}  // namespace glassfall::scene
