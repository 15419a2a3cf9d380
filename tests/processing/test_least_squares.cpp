// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "processing/least_squares.h"

namespace quorvel {
namespace {

Matrix MakeMatrix(const std::vector<std::vector<double>>& rows) {
    // Value initialisation zeroes the whole matrix, and the rows then fill its top left corner.
    // The order is not kept in the matrix, so callers pass it separately, and the rows must fit
    // the size of Matrix because nothing checks the indices.
    Matrix m{};
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j) m[i][j] = rows[i][j];
    return m;
}

TEST(LeastSquares, InverseTimesMatrixIsIdentity) {
    const std::vector<std::vector<std::vector<double>>> cases = {
        {{4, 3}, {6, 3}},
        {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}},
        {{0, 2, 1}, {1, 0, 3}, {5, 1, 0}},  // needs pivoting: zero on the diagonal
        {{1e-3, 2, 3, 4}, {5, 6e3, 7, 8}, {9, 10, 11e-2, 12}, {13, 14, 15, 16e2}},
    };
    for (const auto& rows : cases) {
        const int n = static_cast<int>(rows.size());
        const Matrix original = MakeMatrix(rows);
        // InvertMatrix overwrites its argument, so it works on a copy and the original stays
        // available for the product.
        Matrix inverse = original;
        InvertMatrix(inverse, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                double sum = 0.0;
                for (int k = 0; k < n; ++k) sum += original[i][k] * inverse[k][j];
                EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-9) << "order " << n << " at " << i << j;
            }
    }
}

TEST(LeastSquares, PivotTiesTakeTheLastRowAndSolveStillHolds) {
    // Column 0 has equal scaled weights in every row; the last row must become the pivot.
    Matrix a = MakeMatrix({{2, 1, 0}, {2, 0, 1}, {2, 1, 1}});
    PivotIndex index{};
    LuDecompose(a, 3, index);
    // index[0] records the row chosen as pivot for column 0. Each row has 2 there and 2 as its
    // largest element, so all the scaled weights are 1.
    EXPECT_EQ(index[0], 2);
    std::vector<double> b = {4, 5, 7};  // solution (1, 2, 3)
    // LuSolve needs the factors left in a and the row order in index, so LuDecompose must run
    // first. It replaces the right-hand side b with the solution; the first row checks as 2 * 1 +
    // 1 * 2 = 4.
    LuSolve(a, 3, index, b);
    EXPECT_NEAR(b[0], 1.0, 1e-12);
    EXPECT_NEAR(b[1], 2.0, 1e-12);
    EXPECT_NEAR(b[2], 3.0, 1e-12);
}

TEST(LeastSquares, SingularMatricesGiveFiniteResults) {
    // A zero row (infinite row scale) and a rank-deficient matrix: the tiny pivot stands in,
    // nothing divides by zero and no NaN appears.
    const std::vector<std::vector<std::vector<double>>> cases = {
        {{0, 0}, {1, 2}},
        {{1, 2}, {0, 0}},
        {{1, 2, 3}, {2, 4, 6}, {1, 1, 1}},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& rows : cases) {
        const int n = static_cast<int>(rows.size());
        Matrix a = MakeMatrix(rows);
        InvertMatrix(a, n);
        // A singular matrix has no inverse, so the elements have no right value to compare with
        // and only their being finite is tested.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) EXPECT_TRUE(std::isfinite(a[i][j])) << i << "," << j;
    }
}

TEST(LeastSquares, PowerOfKnowsOnlyTheFirstFourPowers) {
    struct Case {
        double x;
        int k;
        double expected;
    };
    // Exponents outside 0..4 give 1 instead of the power or an error, as the cases 5 and -1 show.
    // The equality can be exact because small powers of two have no rounding.
    for (const Case& c : {Case{2, 0, 1}, Case{2, 1, 2}, Case{2, 2, 4}, Case{-2, 3, -8},
                          Case{2, 4, 16}, Case{2, 5, 1}, Case{2, -1, 1}})
        EXPECT_EQ(PowerOf(c.x, c.k), c.expected) << c.x << "^" << c.k;
}

TEST(LeastSquares, FitPolynomialRecoversExactModels) {
    struct Case {
        std::vector<double> x;
        std::vector<double> y;
        int n;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {{1, 2, 3, 4}, {1, 5, 2, 8}, 1, {4.0}},  // mean
        {{2, 6}, {1, 9}, 2, {-3.0, 2.0}},        // line through two points
        {{-2, -1, 0, 1, 2, 3}, {-13, 0, 1, 2, 15, 52}, 4, {1, -1, 0, 2}},  // exact cubic
        {{0, 1, 2, 3, 4}, {1, 2, 17, 82, 257}, 5, {1, 0, 0, 0, 1}},        // x^4 + 1
    };
    for (const Case& c : cases) {
        // The last argument counts coefficients, not the degree: 1 is a mean, 2 a line and 4 a
        // cubic. Coefficients come lowest power first, so the line through (2, 1) and (6, 9) gives
        // -3 and then 2.
        const Coefficients got = FitPolynomial(c.x, c.y, c.n);
        for (int k = 0; k < c.n; ++k) EXPECT_NEAR(got[k], c.expected[k], 1e-8) << "n=" << c.n;
    }
    // Asking for six coefficients throws rather than returning a partial fit.
    EXPECT_THROW(FitPolynomial(cases[0].x, cases[0].y, 6), std::invalid_argument);
}

TEST(LeastSquares, ExponentialLinearisationAndFit) {
    std::vector<double> positive = {1.0, std::exp(1.0), 5.0};
    // The samples are replaced in place by their logarithms, and the return value is the offset
    // subtracted first. Positive samples need none, so it is 0.
    EXPECT_EQ(LinearizeExponential(positive), 0.0);
    EXPECT_NEAR(positive[1], 1.0, 1e-15);
    EXPECT_NEAR(positive[2], std::log(5.0), 1e-15);

    std::vector<double> negative = {-2.0, 0.0, 3.0};
    // With the offset -2.2 the samples become 0.2, 2.2 and 5.2, all positive, before their
    // logarithms are taken.
    EXPECT_NEAR(LinearizeExponential(negative), -2.2, 1e-15);
    EXPECT_NEAR(negative[0], std::log(0.2), 1e-12);
    EXPECT_NEAR(negative[2], std::log(5.2), 1e-12);

    std::vector<double> x, y;
    for (int i = 0; i < 50; ++i) {
        x.push_back(i * 4.0);
        y.push_back(3.0 * std::exp(0.01 * i * 4.0));
    }
    // y must be linearised before the fit, because FitPolynomial then only has to find the
    // straight line ln 3 + 0.01 * x.
    const double offset = LinearizeExponential(y);
    const Coefficients c = FitPolynomial(x, y, 2);
    EXPECT_EQ(offset, 0.0);
    EXPECT_NEAR(c[0], std::log(3.0), 1e-10);
    EXPECT_NEAR(c[1], 0.01, 1e-12);

    // A minimum of exactly zero is the degenerate case: no offset is applied, yet zero has no
    // logarithm. A negative minimum brings an offset that lifts the zero sample too, and a
    // positive one needs no offset.
    EXPECT_TRUE(ExponentialFitDegenerate(std::vector<double>{0.0, 1.0, 2.0}));
    EXPECT_FALSE(ExponentialFitDegenerate(std::vector<double>{-1.0, 0.0, 2.0}));
    EXPECT_FALSE(ExponentialFitDegenerate(std::vector<double>{0.5, 1.0}));
}

}  // namespace
}  // namespace quorvel
