// Every sprite and clip that the scene "main" names exists in our art and sound catalogues, so
// nothing in the game draws as a blank or plays nothing.
#include <gtest/gtest.h>

#include "game/powerups/progressbar_manage.hpp"
#include "game/scene/install_game.hpp"
#include "platform/art/sprites.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/synth.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/image.hpp"

TEST(SceneArt, EverySpriteAndClipTheSceneNamesIsInTheCatalogues) {
    gf::World w;
    w.log().setCapturing(true);
    glassfall::installGame(w, {});
    ASSERT_TRUE(w.loadSceneNow("main"));
    std::vector<std::string> missing;
    for (auto* s : w.all<gf::SpriteRenderer>())
        if (!gf::art::findSprite(s->sprite))
            missing.push_back(s->object().name() + ": " + s->sprite);
    for (auto* i : w.all<gf::Image>())
        if (!gf::art::findSprite(i->sprite))
            missing.push_back(i->object().name() + ": " + i->sprite);
    for (auto* a : w.all<gf::AudioSource>())
        if (!a->clip.empty() && !gf::audio::findClip(a->clip))
            missing.push_back(a->object().name() + ": clip " + a->clip);
    // The timer bar's skins are sprite names held by the bar's skin chooser.
    for (auto* bar : w.all<glassfall::ProgressbarManage>())
        for (const auto& skin : bar->setprogressbar)
            for (const std::string* name :
                 {&skin.Backprogressbar, &skin.TopProgressbar, &skin.CenterIcon})
                if (!gf::art::findSprite(*name)) missing.push_back("timer bar skin: " + *name);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
    EXPECT_GT(w.all<gf::Image>().size(), 10u);
}
