// The ring scheme's sine gives the very float std::sin gives, for every
// argument the scheme can make: each distance of the 256 x 64 canvas from
// its centre, at every rotation the scheme steps through, for its three
// waves; and for a spread of other arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "services/audio/Visualizer.h"

namespace {

bool SameFloat(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST(VisualizerSine, GivesStdSinForEveryArgumentTheRingsMake)
{
    // The distances, as the scheme works them out.
    std::set<int> squares;
    std::vector<float> radii;
    const float maxRadius = std::sqrt(17408.0f);
    for (int y = 0; y < Visualizer::kHeight; ++y)
        for (int x = 0; x < Visualizer::kWidth; ++x) {
            const float dx = float(x - 128), dy = float(y - 32);
            if (squares.insert((x - 128) * (x - 128) + (y - 32) * (y - 32)).second)
                radii.push_back(std::sqrt(dx * dx + dy * dy) / maxRadius);
        }
    ASSERT_GT(radii.size(), 3000u);
    const float toRad = 3.14159f / 180.0f;
    long compared = 0, wrong = 0;
    float rotation = 0.0f;
    do {
        rotation += 0.05f;
        if (rotation >= 360.0f) rotation = 0.0f;
        const float T = rotation;
        for (float r : radii) {
            const float arguments[3] = {(240.0f * r + 4.0f * T) * toRad,
                                        (120.0f * r + 2.0f * T) * toRad,
                                        (480.0f * r + 8.0f * T) * toRad};
            for (float a : arguments) {
                ++compared;
                if (!SameFloat(Visualizer::Sine(a), std::sin(a)) && ++wrong <= 5)
                    ADD_FAILURE() << "sine of " << a << " at rotation " << T;
            }
        }
    } while (rotation != 0.0f);
    EXPECT_EQ(0, wrong);
    EXPECT_GT(compared, 60000000L);
}

TEST(VisualizerSine, GivesStdSinElsewhereToo)
{
    long wrong = 0;
    for (int i = -2000000; i <= 2000000; ++i) {
        const float a = float(i) * 0.0004f + float(i % 7) * 1e-7f;
        if (!SameFloat(Visualizer::Sine(a), std::sin(a))) ++wrong;
    }
    for (float a : {0.0f, -0.0f, 1e-30f, 1500.0f, -3000.5f, 1e20f, INFINITY, -INFINITY, NAN})
        if (!SameFloat(Visualizer::Sine(a), std::sin(a)) && !(std::isnan(a))) ++wrong;
    EXPECT_EQ(0, wrong);
}
