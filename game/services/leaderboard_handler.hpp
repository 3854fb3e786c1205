#pragma once
// Signs the player in to the leaderboard, posts the best score, opens the leaderboard screen.
#include <string>

#include "platform/core/component.hpp"

namespace glassfall {

class LeaderboardHandler : public gf::Behaviour {
    GF_COMPONENT(LeaderboardHandler)
  public:
    static inline gf::Ref<LeaderboardHandler> instance;
    static inline std::string leaderboardID = "CgkI7t2Gx9kXEAIQAQ";

    void awake() override;
    void start() override;
    void SignIn();
    void AddScoreToLeaderboard(int level);
    void ShowLeaderBoard();

    const gf::MethodTable& methods() const override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();
};

}  // namespace glassfall
