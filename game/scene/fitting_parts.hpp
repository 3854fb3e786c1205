#pragma once
// The screen fitting of the scene "main": the camera fitter on the camera, the prepared
// backgrounds behind the field, the ratio-driven layout of the interface's edge rows, and the
// screenshot key.
#include "platform/core/world.hpp"

namespace glassfall::scene {

// Call after the camera and the screens are built: the layout list names their objects.
void buildFitting(gf::World& w, gf::Obj camera);

}  // namespace glassfall::scene
