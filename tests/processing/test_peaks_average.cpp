// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "processing/averaging.h"
#include "processing/peak_search.h"
#include "processing/processing_fixtures.h"

namespace quorvel {
namespace {

using test::TestCurve;

TEST(PeakSearch, GaussianPeakIsOneMaximumAtItsCentre) {
    std::vector<double> y(300);
    for (int i = 0; i < 300; ++i) y[i] = 2.0 * std::exp(-std::pow((i - 100) / 30.0, 2));
    TestCurve curve(y);
    // The reported potential is derived from these two slots, not from the potentials stored with
    // the points. Index 100 of 300 gives -600 + 100 * 600 / 300 = -400, with the point count as
    // divisor, not the number of intervals.
    curve.SetParam(slot::StartPotential, -600);
    curve.SetParam(slot::EndPotential, 0);
    const std::vector<Extremum> found = SearchPeaks(curve);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].index, 100);
    EXPECT_TRUE(found[0].maximum);
    EXPECT_DOUBLE_EQ(found[0].potential, -600 + 100 * 600.0 / 300);
    // The current is read from the original samples; smoothing would have lowered the top of the
    // peak below 2.
    EXPECT_EQ(found[0].current, y[100]);
    const std::vector<std::string> captions = PeakCaptions(found[0], 5);
    EXPECT_EQ(captions[0], " U:-400.0 mV");
    EXPECT_EQ(captions[1], " I:2.0000 µA");
    EXPECT_EQ(captions[2], " NR:100 ");
    EXPECT_EQ(curve.CopyCurrents(), y);  // the search smooths a copy
}

// Values with sharp maxima at the given points over a zero base (plus a falling tail so no
// extremum hides at the margins).
std::vector<double> Bumps(int n, const std::vector<int>& peaks) {
    std::vector<double> s(n, 0.0);
    for (int p : peaks) {
        // Taking the larger value keeps the flanks of a neighbouring peak when two bumps overlap.
        // Nothing checks the indices, so each peak must lie in 2..n - 3.
        s[p - 2] = std::max(s[p - 2], 0.5);
        s[p - 1] = std::max(s[p - 1], 1.0);
        s[p] = 2.0;
        s[p + 1] = std::max(s[p + 1], 1.0);
        s[p + 2] = std::max(s[p + 2], 0.5);
    }
    return s;
}

TEST(PeakSearch, ExtremaRules) {
    struct Case {
        std::vector<double> s;
        std::vector<int> expected;
    };
    std::vector<double> plateau = Bumps(40, {20});
    // Raising the neighbour to the same height gives the peak a flat top of two samples, 20 and
    // 21.
    plateau[21] = 2.0;
    const std::vector<Case> cases = {
        {Bumps(40, {20, 24}), {20}},      // four apart: the second is skipped
        {Bumps(40, {20, 25}), {20, 25}},  // five apart: both
        {plateau, {}},                    // s[i] == s[i+1] is no extremum
        {Bumps(40, {4, 35}), {}},         // inside the margins
        {Bumps(40, {6, 33}), {6, 33}},    // at the margins
    };
    for (const Case& c : cases) {
        std::vector<int> got;
        // With a margin of 6 on 40 samples, the examined indices run from 6 to 33, since 40 - 1 -
        // 6 = 33. That is why the peaks at 6 and 33 are found and those at 4 and 35 are not.
        for (const Extremum& x : FindExtrema(c.s, 6)) {
            EXPECT_TRUE(x.maximum);
            got.push_back(x.index);
        }
        EXPECT_EQ(got, c.expected);
    }
    // A minimum is the mirror image.
    std::vector<double> valley = Bumps(40, {20});
    for (double& v : valley) v = -v;
    const std::vector<Extremum> minimum = FindExtrema(valley, 6);
    ASSERT_EQ(minimum.size(), 1u);
    EXPECT_FALSE(minimum[0].maximum);

    std::vector<double> wave(2000);
    // One period takes 24 samples, so an extremum falls every 12: maxima at 6, 30 and so on,
    // minima at 18, 42 and so on. That makes well over a hundred in 2000 samples, while the search
    // returns 64.
    for (int i = 0; i < 2000; ++i) wave[i] = std::sin(i * 2 * 3.14159265 / 24.0);
    const std::vector<Extremum> many = SearchPeaks(TestCurve(wave));
    ASSERT_EQ(many.size(), 64u);
    for (size_t k = 1; k < many.size(); ++k) EXPECT_GT(many[k].index, many[k - 1].index);
    // Above 200 points the margin is 8: the maximum at 6 is not examined, the minimum at 18 is.
    EXPECT_EQ(many[0].index, 18);
    EXPECT_FALSE(many[0].maximum);
}

TEST(PeakSearch, ShortCurvesAreHandled) {
    for (int n : {0, 1, 2, 5, 12}) {
        std::vector<double> y(n);
        // Every non-empty curve has a spike in its middle, so an empty result comes from the
        // shortness of the curve and not from flat data.
        for (int i = 0; i < n; ++i) y[i] = (i == n / 2) ? 1.0 : 0.0;
        EXPECT_TRUE(SearchPeaks(TestCurve(y)).empty()) << n;
    }
}

TEST(Heights, PeakAndWaveBetweenMarkers) {
    std::vector<double> rising(80, 0.0);
    // The ramp climbs 0.1 per point from 0 at index 10 to 4.0 at index 50 and is level on both
    // sides. The falling curve is its mirror image, which brings out the sign of the wave height.
    for (int i = 0; i < 80; ++i) rising[i] = i < 10 ? 0.0 : i > 50 ? 4.0 : (i - 10) * 0.1;
    std::vector<double> falling = rising;
    for (double& v : falling) v = 4.0 - v;
    const TestCurve up(rising);
    const TestCurve down(falling);
    struct Case {
        const Curve* curve;
        int from, to, shape;
        double expected;
    };
    // Shape 0 gives the peak height, which is never negative here; the other shapes give the wave
    // height, which keeps its sign. The wave height spans one ramp step less, 3.9 against 4.0, so
    // the neighbours 20 and 21 give 0. Swapped markers give the same result, and equal markers
    // give the sample itself.
    const Case cases[] = {
        {&up, 10, 50, 0, 4.0},   {&up, 50, 10, 0, 4.0},    {&up, 10, 50, 1, 3.9},
        {&up, 50, 10, 2, 3.9},   {&down, 10, 50, 1, -3.9}, {&down, 10, 50, 0, 4.0},
        {&down, 20, 20, 1, 3.0}, {&down, 20, 21, 3, 0.0},  {&up, 20, 20, 0, 1.0},
        {&up, -5, 500, 0, 4.0},  // markers outside the curve are held within it
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CurveHeight(*c.curve, c.from, c.to, c.shape), c.expected, 1e-12)
            << c.from << ".." << c.to << " shape " << c.shape;
    // With both markers on one negative sample the two measures differ: the peak height is its
    // absolute value, the wave height the sample as it is.
    const TestCurve negative({-2.0, 1.0});
    EXPECT_EQ(PeakHeight(negative, 0, 0), 2.0);
    EXPECT_EQ(WaveHeight(negative, 0, 0), -2.0);
    EXPECT_EQ(PeakHeight(TestCurve(std::vector<double>{}), 0, 3), 0.0);
}

TEST(Averaging, MeanIntoTheFirstCurve) {
    CurveStore store;
    for (double level : {1.0, 2.0, 6.0}) {
        const TestCurve flat(std::vector<double>(200, level));
        auto curve = std::make_unique<Curve>(flat);
        curve->SetName("c" + std::to_string(static_cast<int>(level)));
        store.AddExisting(std::move(curve));
    }
    // One differing sample shows that the mean is taken point by point: index 7 gives (1 + 2 + 9)
    // / 3 = 4, while the others give (1 + 2 + 6) / 3 = 3.
    store.At(2)->SetCurrent(7, 9.0);
    // Copied before the call, because averaging writes its result into this first curve and the
    // potentials must come through unchanged.
    const std::vector<double> potentials = store.At(0)->CopyPotentials();
    EXPECT_EQ(AverageCurves(store), 3);
    ASSERT_EQ(store.Count(), 1);
    EXPECT_EQ(store.CurrentIndex(), 0);
    const Curve& mean = *store.At(0);
    EXPECT_EQ(mean.GetCurrent(0), 3.0);
    EXPECT_EQ(mean.GetCurrent(7), 4.0);
    EXPECT_EQ(mean.GetParam(slot::Averaging), 3);
    EXPECT_EQ(mean.GetFileName(), "(nie zapisano w pliku)");
    EXPECT_EQ(mean.GetName(), "c1");
    EXPECT_EQ(mean.CopyPotentials(), potentials);

    // One curve: unchanged currents, Averaging 1.
    EXPECT_EQ(AverageCurves(store), 1);
    EXPECT_EQ(store.At(0)->GetCurrent(7), 4.0);
    EXPECT_EQ(store.At(0)->GetParam(slot::Averaging), 1);

    // Different point counts: nothing happens.
    const TestCurve longer(std::vector<double>(201, 1.0));
    store.AddExisting(std::make_unique<Curve>(longer));
    // A return value of 0 reports that nothing was averaged, so both curves are still in the store
    // with their currents as before.
    EXPECT_EQ(AverageCurves(store), 0);
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(store.At(0)->GetCurrent(7), 4.0);
    CurveStore empty;
    EXPECT_EQ(AverageCurves(empty), 0);
}

TEST(Averaging, HandsTheRemovedCurvesOverInTheirOrder) {
    CurveStore store;
    for (double level : {1.0, 2.0, 6.0}) {
        const TestCurve flat(std::vector<double>(50, level));
        auto curve = std::make_unique<Curve>(flat);
        curve->SetName("c" + std::to_string(static_cast<int>(level)));
        store.AddExisting(std::move(curve));
    }
    std::vector<std::unique_ptr<Curve>> removed;
    // With the optional second argument the curves taken out of the store pass to the caller, who
    // then owns them. The first curve is not among them, since it stays in the store and holds the
    // mean.
    EXPECT_EQ(AverageCurves(store, &removed), 3);
    ASSERT_EQ(store.Count(), 1);
    EXPECT_EQ(store.At(0)->GetCurrent(49), 3.0);
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0]->GetName(), "c2");
    EXPECT_EQ(removed[1]->GetName(), "c6");
    // The removed curves keep their own samples, so the caller still has the data from before the
    // averaging.
    EXPECT_EQ(removed[1]->GetCurrent(0), 6.0);
}

}  // namespace
}  // namespace quorvel
