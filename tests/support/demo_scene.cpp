/*
 * Builds a moving scene wholly in code, with no scene file. buildDemoScene makes the world objects
 * first and the canvas after them, then puts DemoFlight on the ball and hands it the objects it
 * changes. From there DemoFlight::update drives the scene from the world's clock: it moves the
 * ball, sets off its particles and sound, and updates the label and the timer bar, while touches
 * move the paddle. registerDemoScene stores the builder under the scene's name for the world to
 * run.
 */
#include "tests/support/demo_scene.hpp"

#include <cmath>
#include <string>

#include "platform/audio/audio_source.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/trail_renderer.hpp"
#include "platform/services/screenshot.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text_label.hpp"

namespace gf::test {

namespace {

// The ball flies a figure of eight, bursts every second and counts its laps on the label.
class DemoFlight : public Behaviour {
    GF_COMPONENT(DemoFlight)
  public:
    Obj label;
    Obj bar;
    Obj paddle;
    void update() override {
        double t = world().time();
        // y swings at twice the rate of x, which gives the eight. x stays within 2.2 of the middle
        // and y between -0.8 and 2.4, well above the paddle at -3.8. The place depends on the time
        // alone, so equal times give equal pictures whatever the frame rate.
        object().setPosition(
            {float(std::sin(t * 1.3) * 2.2), float(std::sin(t * 2.6) * 1.6 + 0.8)});
        // The cast drops the fraction, so this holds on the first frame of each new second, and
        // starting from -1 makes the very first frame count. At t = 3.4 the label reads "Score
        // 30".
        if (int(t) != lastSecond_) {
            lastSecond_ = int(t);
            if (auto* p = object().find<ParticleSystem>()) p->play();
            if (auto* a = object().find<AudioSource>()) a->playOneShot("bounce");
            if (auto* l = label.find<TextLabel>())
                l->text = "Score " + std::to_string(lastSecond_ * 10);
        }
        // C held: a numbered screenshot every frame, like the game's screenshot key.
        if (world().input().key(Key::C))
            if (auto* shots = world().service<ScreenshotService>())
                shots->saveJpeg("Demo" + std::to_string(shots_++) + ".jpeg");
        // Runs from full to empty in five seconds and starts again: at t = 6 the remainder is 1
        // and the bar is at 0.8.
        if (auto* img = bar.find<Image>()) img->fillAmount = float(1.0 - std::fmod(t, 5.0) / 5.0);
        // The paddle follows the first touch sideways, in world units.
        const InputState& in = world().input();
        if (!in.touches.empty() && paddle.alive()) {
            Vec3 p = paddle.position();
            // Touches move in pixels. On a screen 1920 high a unit is 192 pixels, so a drag of 96
            // moves the paddle by 0.5.
            p.x += in.touches[0].deltaPosition.x / pixelsPerUnit();
            p.x = std::fmax(-2.3f, std::fmin(2.3f, p.x));
            paddle.setPosition(p);
        }
    }

  private:
    // Takes the view to be 10 units high, like the background sprite. With a camera of another
    // height the paddle would no longer keep pace with the finger.
    float pixelsPerUnit() const { return world().screenSize().y / 10.0f; }
    int lastSecond_ = -1;
    int shots_ = 0;
};

// The 5 must match the number of colours, and i must not be negative, since the remainder would be
// negative too.
Color waveColor(int i) {
    static const Color colors[] = {Color::rgba8(255, 94, 98), Color::rgba8(255, 196, 61),
                                   Color::rgba8(80, 220, 140), Color::rgba8(64, 170, 255),
                                   Color::rgba8(190, 110, 255)};
    return colors[i % 5];
}

// Positions are relative to the parent: the button at -80 in a panel at -520 lies at -600 on the
// canvas.
Obj uiRect(World& w, const char* name, Obj parent, Vec2 pos, Vec2 size) {
    Obj o = w.create(name, parent);
    o.setLocalPosition({pos.x, pos.y, 0});
    w.add<RectTransform>(o).sizeDelta = size;
    return o;
}

}  // namespace

void buildDemoScene(World& w, const DemoOptions& options) {
    Obj cam = w.create("Main Camera");
    w.add<Camera>(cam).background = Color::rgba8(18, 22, 40);

    Obj back = w.create("Background");
    auto& bs = w.add<SpriteRenderer>(back);
    bs.sprite = "bg_main";
    bs.size = {5.625f, 10.0f};
    bs.sortingLayer = -1;

    // Lines of 16 wave balls from the top down.
    const float ball = 0.34f;
    for (int i = 0; i < options.waveBalls; ++i) {
        // The default 250 balls fill 15 rows and put 10 in the last.
        int row = i / 16, col = i % 16;
        Obj b = w.create("WaveBall", {});
        // Taking 7.5 from the column centres the row, with its outer balls at -2.55 and 2.55. Rows
        // are 0.306 apart, so the sixteenth lies at about 0.
        b.setPosition({(col - 7.5f) * ball, 4.6f - row * ball * 0.9f, 0});
        auto& s = w.add<SpriteRenderer>(b);
        s.sprite = "circle";
        s.size = {ball * 0.95f, ball * 0.95f};
        // Bands of four balls share a colour, and each row shifts the bands by one.
        s.color = waveColor(row + col / 4);
    }

    Obj paddle = w.create("Paddle");
    paddle.setPosition({0, -3.8f, 0});
    auto& ps = w.add<SpriteRenderer>(paddle);
    ps.sprite = "bar";
    ps.size = {1.6f, 0.3f};
    ps.color = Color::rgba8(240, 240, 255);

    Obj ballObj = w.create("Ball");
    auto& bsr = w.add<SpriteRenderer>(ballObj);
    bsr.sprite = "circle";
    bsr.size = {0.36f, 0.36f};
    // The ball's path crosses the rows of wave balls, so it needs a higher order to be drawn over
    // them.
    bsr.order = 5;
    auto& trail = w.add<TrailRenderer>(ballObj);
    trail.time = 0.35f;
    trail.startWidth = 0.3f;
    trail.startColor = Color::rgba8(120, 220, 255, 220);
    // Nearly the start colour with no alpha (0.47 * 255 is about 120), so the tail fades without
    // changing hue.
    trail.endColor = {0.47f, 0.86f, 1, 0};
    auto& burst = w.add<ParticleSystem>(ballObj);
    burst.startColor = Color::rgba8(255, 220, 120);
    burst.count = 20;
    w.add<AudioSource>(ballObj);

    Obj caption = w.create("Caption");
    caption.setPosition({0, -2.6f, 0});
    auto& wt = w.add<WorldText>(caption);
    wt.text = "GLASSFALL";
    wt.size = 0.5f;
    wt.color = Color::rgba8(255, 255, 255, 160);

    // The interface.
    Obj canvas = w.create("Canvas");
    w.add<Canvas>(canvas);
    Obj score = uiRect(w, "Score", canvas, {0, 860}, {900, 120});
    auto& sl = w.add<TextLabel>(score);
    sl.text = "Score 0";
    sl.fontSize = 72;
    sl.bold = true;
    Obj best = uiRect(w, "Best", canvas, {0, 780}, {900, 60});
    auto& bl = w.add<TextLabel>(best);
    bl.text = "Best 1200";
    bl.fontSize = 40;
    bl.align = TextLabel::Align::Left;
    bl.color = Color::rgba8(200, 210, 255);

    // Lies at the same place and size as the bar made next, so it shows wherever that one has
    // emptied.
    Obj barBack = uiRect(w, "TimerBack", canvas, {0, 700}, {700, 36});
    auto& bbi = w.add<Image>(barBack);
    bbi.sprite = "bar";
    bbi.color = Color::rgba8(60, 60, 90);
    Obj bar = uiRect(w, "TimerBar", canvas, {0, 700}, {700, 36});
    auto& bi = w.add<Image>(bar);
    bi.sprite = "bar";
    bi.fill = Image::Fill::Horizontal;
    bi.color = Color::rgba8(255, 200, 60);

    Obj panel = uiRect(w, "Panel", canvas, {0, -520}, {860, 420});
    w.add<CanvasGroup>(panel).alpha = 0.85f;
    auto& pi = w.add<Image>(panel);
    pi.sprite = "panel";
    pi.color = Color::rgba8(40, 48, 90);
    Obj title = uiRect(w, "PanelTitle", panel, {0, 120}, {800, 80});
    auto& tl = w.add<TextLabel>(title);
    tl.text = "Tap to throw";
    tl.fontSize = 56;
    Obj button = uiRect(w, "PlayButton", panel, {0, -80}, {420, 140});
    auto& bimg = w.add<Image>(button);
    bimg.sprite = "button";
    bimg.color = Color::rgba8(90, 200, 120);
    w.add<Button>(button);
    Obj blabel = uiRect(w, "PlayLabel", button, {0, 0}, {420, 140});
    auto& bt = w.add<TextLabel>(blabel);
    bt.text = "PLAY";
    bt.fontSize = 60;
    bt.bold = true;
    Obj ring = uiRect(w, "Clock", canvas, {400, 860}, {100, 100});
    auto& ri = w.add<Image>(ring);
    ri.sprite = "circle_flat";
    ri.fill = Image::Fill::Radial;
    ri.fillAmount = 0.7f;
    ri.color = Color::rgba8(120, 220, 255);

    // Comes last because it needs the label, the bar and the paddle. It must sit on the ball,
    // since it moves its own object and looks there for the particles and the sound.
    auto& flight = w.add<DemoFlight>(ballObj);
    flight.label = score;
    flight.bar = bar;
    flight.paddle = paddle;
}

void registerDemoScene(World& world, const DemoOptions& options) {
    // The options are captured by value, because the world may run the builder after the caller's
    // own are gone.
    world.registerScene(kDemoScene, [options](World& w) { buildDemoScene(w, options); });
}

}  // namespace gf::test
