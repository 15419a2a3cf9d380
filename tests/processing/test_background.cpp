// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "processing/background.h"
#include "processing/interpretation_settings.h"
#include "processing/processing_fixtures.h"

namespace quorvel {
namespace {

using test::TestCurve;

// A peak on a quadratic background: the background is exact outside 30..70.
TestCurve PeakOnBackground(int n = 100) {
    std::vector<double> y(n);
    // With these coefficients a quadratic fit should return 3.0, -0.1 and 0.002, lowest power
    // first, and the tests compare against exactly those numbers.
    for (int i = 0; i < n; ++i) {
        y[i] = 0.002 * i * i - 0.1 * i + 3.0;
        // Half a sine period spans 30 to 70, so the bump starts and ends at zero and reaches its
        // full 5.0 at i = 50, where the argument is 20 * pi / 40 = pi / 2.
        if (i > 30 && i < 70) y[i] += 5.0 * std::sin((i - 30) * 3.14159265 / 40.0);
    }
    return TestCurve(y);
}

TEST(Background, MarkerOrderDoesNotMatterAndTheModelIsTheFit) {
    const TestCurve curve = PeakOnBackground();
    BackgroundModel reference;
    // Both marked stretches, 5..25 and 75..95, keep clear of the peak at 30..70. The fit therefore
    // sees pure quadratic samples, which is what allows the tight tolerances on the coefficients
    // below.
    ASSERT_EQ(GenerateBackground(reference, curve, 5, 25, 75, 95, background_type::Quadratic, 0),
              BackgroundResult::Ok);
    EXPECT_EQ(reference.markerIndices, (std::array<int, 4>{5, 25, 75, 95}));
    EXPECT_NEAR(reference.coefficients[0], 3.0, 1e-9);
    EXPECT_NEAR(reference.coefficients[1], -0.1, 1e-10);
    EXPECT_NEAR(reference.coefficients[2], 0.002, 1e-12);
    EXPECT_TRUE(reference.backgroundShown);
    EXPECT_EQ(reference.backgroundState, background_state::None);  // generation alone
    ASSERT_EQ(reference.backgroundLength, 100);
    // Step 0 (the usual measured curve): the index is the abscissa, 0.001 stands in at 0.
    EXPECT_NEAR(reference.backgroundY[40], 0.002 * 1600 - 4.0 + 3.0, 1e-9);
    // A tolerance of 0.0 demands exact equality: the stored sample has to be the very value the
    // model gives at the substitute abscissa.
    EXPECT_NEAR(reference.backgroundY[0], reference.EvaluateModel(0.001), 0.0);

    std::array<int, 4> order = {95, 5, 75, 25};
    // next_permutation stops after the last order in sequence, so the loop has to start from the
    // sorted one to cover all 24. Starting at {95, 5, 75, 25} would visit only 5 of them.
    std::sort(order.begin(), order.end());
    do {
        BackgroundModel model;
        GenerateBackground(model, curve, order[0], order[1], order[2], order[3],
                           background_type::Quadratic, 0);
        // Whole vectors are compared without a tolerance, so the order of the markers may not
        // change even the last bit of the result. Each pass uses a new model, so nothing is
        // carried over from the previous order.
        ASSERT_EQ(model.backgroundY, reference.backgroundY);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(Background, AbscissaFollowsTheXRangeSlotsAndTheAxisMode) {
    TestCurve curve(std::vector<double>(100, 1.0));
    curve.SetParam(slot::XRangeStart, -500);
    curve.SetParam(slot::XRangeEnd, 500);
    // Mode 0 divides the range by the number of points, 1000 / 100, while modes 1 and 2 divide by
    // the number of intervals, 99. Only the latter puts the last point exactly on the end of the
    // range.
    EXPECT_EQ(ModelStep(curve, 0), 10.0);
    EXPECT_DOUBLE_EQ(ModelStep(curve, 1), 1000.0 / 99.0);
    EXPECT_DOUBLE_EQ(ModelStep(curve, 2), 1000.0 / 99.0);
    BackgroundModel model;
    GenerateBackground(model, curve, 0, 10, 80, 99, background_type::Linear, 0);
    // Index 3 lies three steps of 10 above the start: -500 + 30 = -470.
    EXPECT_EQ(model.backgroundX[3], -470.0);
    GenerateBackground(model, curve, 0, 10, 80, 99, background_type::Linear, 1);
    EXPECT_DOUBLE_EQ(model.backgroundX[99], 500.0);
    TestCurve single({2.0});
    EXPECT_EQ(ModelStep(single, 1), 0.0);  // no division by PointCount - 1 = 0
}

TEST(Background, OnePointStretchesGiveTheLineThroughThem) {
    TestCurve curve({0, 0, 4, 0, 0, 0, 0, 10, 0, 0});
    curve.SetParam(slot::XRangeStart, 100);
    curve.SetParam(slot::XRangeEnd, 200);  // step 10 on the potential axis
    BackgroundModel model;
    // Sorted, the markers become 2, 2, 7, 7, so each stretch holds a single sample. Two distinct
    // points are just enough for the two coefficients of a line.
    ASSERT_EQ(GenerateBackground(model, curve, 7, 2, 2, 7, background_type::Linear, 0),
              BackgroundResult::Ok);
    // Through (120, 4) and (170, 10).
    EXPECT_NEAR(model.EvaluateModel(120), 4.0, 1e-9);
    EXPECT_NEAR(model.EvaluateModel(170), 10.0, 1e-9);
}

TEST(Background, UnderdeterminedOrLogarithmOfZeroIsRefused) {
    struct Case {
        std::vector<double> y;
        std::array<int, 4> markers;
        int type;
    };
    // The first three cases mark fewer distinct samples than the model has coefficients: two for
    // the three of a quadratic, one for the two of a line, three for the four of a cubic. The last
    // has enough samples, but the stretch 0..2 contains a zero, which has no logarithm.
    const std::vector<Case> cases = {
        {{1, 2, 3, 4, 5, 6}, {1, 1, 4, 4}, background_type::Quadratic},
        {{1, 2, 3, 4, 5, 6}, {2, 2, 2, 2}, background_type::Linear},
        {{1, 2, 3, 4, 5, 6}, {0, 1, 4, 4}, background_type::Cubic},
        {{1, 0, 3, 4, 5, 6}, {0, 2, 4, 5}, background_type::Exponential},
    };
    for (const Case& c : cases) {
        BackgroundModel model;
        const TestCurve earlier({7, 7, 7});
        // The model first gets a valid background from another curve. In a new model, a refusal
        // that cleared the old data would look the same as one that left it alone.
        GenerateBackground(model, earlier, 0, 0, 2, 2, background_type::Linear, 0);
        const BackgroundModel before = model;
        EXPECT_EQ(GenerateBackground(model, TestCurve(c.y), c.markers[0], c.markers[1],
                                     c.markers[2], c.markers[3], c.type, 0),
                  BackgroundResult::InvalidData)
            << "type " << c.type;
        EXPECT_EQ(model.backgroundY, before.backgroundY);
        EXPECT_EQ(model.coefficients, before.coefficients);
    }
}

TEST(Background, ExponentialModelCarriesItsOffset) {
    std::vector<double> y(60);
    // The logarithm of this curve is the line ln 3 + 0.01 * i, so the coefficients are those of
    // the logarithm and the first one is ln 3 rather than 3.
    for (int i = 0; i < 60; ++i) y[i] = 3.0 * std::exp(0.01 * i);
    BackgroundModel model;
    ASSERT_EQ(
        GenerateBackground(model, TestCurve(y), 0, 20, 40, 59, background_type::Exponential, 0),
        BackgroundResult::Ok);
    EXPECT_NEAR(model.coefficients[0], std::log(3.0), 1e-10);
    EXPECT_NEAR(model.coefficients[1], 0.01, 1e-12);
    EXPECT_EQ(model.exponentialOffset, 0.0);

    // Samples down to -2: the offset -2.2 is subtracted before the logarithm and added back.
    std::vector<double> shifted(60);
    for (int i = 0; i < 60; ++i) shifted[i] = std::exp(0.05 * i) - 3.0;  // minimum -2
    ASSERT_EQ(GenerateBackground(model, TestCurve(shifted), 0, 20, 40, 59,
                                 background_type::Exponential, 0),
              BackgroundResult::Ok);
    EXPECT_NEAR(model.exponentialOffset, -2.2, 1e-12);
    // After the offset is removed the samples are exp(0.05 * i) - 0.8, which is not a pure
    // exponential. The test therefore checks how the value is put together from the coefficients
    // and the offset, not particular coefficients.
    EXPECT_NEAR(model.EvaluateModel(30),
                std::exp(model.coefficients[0] + model.coefficients[1] * 30) - 2.2, 1e-12);
}

TEST(Background, SubtractionOfModelAndStoredCurve) {
    const TestCurve curve = PeakOnBackground();
    BackgroundModel model;
    GenerateBackground(model, curve, 0, 25, 75, 99, background_type::Quadratic, 0);
    Curve target = curve;
    SubtractBackgroundModel(model, target, 0);
    EXPECT_EQ(model.backgroundState, background_state::Model);
    EXPECT_EQ(target.GetParam(slot::BackgroundSubtractedFlag), 1);
    // All these points lie outside the peak. Index 0 is left out because the model is evaluated
    // there at 0.001, which leaves a residue of about 0.0001, far above the tolerance.
    for (int i : {1, 10, 28, 80, 99}) EXPECT_NEAR(target.GetCurrent(i), 0.0, 1e-9) << i;
    EXPECT_NEAR(target.GetCurrent(50), 5.0, 1e-6);

    // The stored background: the same curve minus itself is zero everywhere; the flag is not
    // set by this path.
    Curve other = curve;
    RememberBackground(model, curve);
    EXPECT_EQ(model.backgroundState, background_state::Stored);
    SubtractStoredBackground(model, other);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(other.GetCurrent(i), 0.0) << i;
    EXPECT_EQ(other.GetParam(slot::BackgroundSubtractedFlag), 0);

    // A shorter stored background leaves the extra points as they were.
    RememberBackground(model, TestCurve({1, 1, 1}));
    TestCurve longer({5, 6, 7, 8, 9});
    SubtractStoredBackground(model, longer);
    // Only the first three points have a stored counterpart to subtract; 8 and 9 stay.
    EXPECT_EQ(longer.CopyCurrents(), (std::vector<double>{4, 5, 6, 8, 9}));
}

}  // namespace
}  // namespace quorvel
