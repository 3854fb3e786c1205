#pragma once
// What a front end provides, in one place. The engine and the game run the same on every front
// end; a front end hands the world these, and nothing else differs:
//
//   frame presentation  the finished picture shown. The software rasteriser (platform/raster)
//                       draws every frame into a plain pixel buffer; the front end shows it.
//   input events        an InputSource: touches and keys sampled once a frame, in pixels of the
//                       1080 x 1920 reference screen, on a grid of eighths of a pixel.
//   audio output        an AudioBackend.
//   storage location    the data folder and the stored Settings in it (SQLite): the leaderboard
//                       and the analytics file live beside them.
//   device services     Vibrator, Network, AdService (the video overlay), LeaderboardService,
//                       AnalyticsService, ScreenshotService.
//   clock               when frames of 1/60 s run: World::step() is the only way time passes.
//
//                      desktop window         headless               browser page
//                      (platform/sdl,         (platform/headless,    (platform/web,
//                       app/run_window.cpp)    app/run_headless.cpp)  app/web/web_main.cpp)
//   presentation       SDL window surface     none; screenshots      PageCanvas: the canvas at
//                      (or SDL's OpenGL)      drawn offscreen        the screen's density
//   input              SdlInput               ScriptedInput, the     SdlInput (SDL's page
//                                             bot                    events), the bot
//   audio              SdlAudio               RecordingAudio         SdlAudio (WebAudio)
//   storage            the per-user folder    --data-dir or memory   /data in IndexedDB,
//                                                                    FlushedSettings
//   device services    WindowServices,        ScriptedServices       WindowServices,
//                      SdlVibrator                                   PageVibrator, downloads
//   clock              real time, an          as fast as it goes     the browser's animation
//                      accumulator                                   frames, the same
//                                                                    accumulator
//
// The window and the page share WindowGame (app/window_game.hpp): a front end of that
// kind fills in a WindowFrontEnd with the parts it does its own way.
#include "platform/audio/audio_backend.hpp"
#include "platform/core/input.hpp"
#include "platform/core/settings.hpp"
#include "platform/services/ad_service.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/device.hpp"
#include "platform/services/leaderboard.hpp"
#include "platform/services/screenshot.hpp"
