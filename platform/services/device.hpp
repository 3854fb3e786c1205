#pragma once
// The device: vibration and internet reachability.
namespace gf {

class Vibrator {
  public:
    virtual ~Vibrator() = default;
    virtual void vibrate(int milliseconds) = 0;
};

enum class Reachability { NotReachable, ViaCarrierData, ViaLocalAreaNetwork };

class Network {
  public:
    virtual ~Network() = default;
    virtual Reachability reachability() const = 0;
};

}  // namespace gf
