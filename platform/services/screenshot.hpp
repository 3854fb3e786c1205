#pragma once
// Saves the current frame as a JPEG. The front end provides it, windowed or offscreen.
#include <string>

namespace gf {

class ScreenshotService {
  public:
    virtual ~ScreenshotService() = default;
    // Draws the current frame if needed and writes it; answers false (after one error line) when
    // the file cannot be written.
    virtual bool saveJpeg(const std::string& path) = 0;
};

}  // namespace gf
