// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/cell_batch.h"

#include <algorithm>
#include <cstring>

namespace quorvel::sim {

namespace {

constexpr int kW = CellBatch::kMaxLanes;
// A microelectrode's pieces take five time steps (1/8 to 1 ms), all kept factored.
constexpr int kCachedSteps = 6;

// Two lanes in one register. Written as plain arrays, the lanes' values went through the stack
// between the vector arithmetic and the per-lane loads and stores, and the forwarding of those
// stores cost more than the interleaving gained; a vector type keeps them in registers. Its
// operations are the lanes' own IEEE multiplications and additions, element by element.
typedef double Pair __attribute__((vector_size(16)));
constexpr int kPairs = kW / 2;  // the unroll pragmas below name this count
static_assert(kPairs == 4);

Pair LoadPair(const double* at) {
    Pair v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Stored as doubles: a byte-wise store could alias the pointers of the loop, which would then
// be loaded anew on every element.
void StorePair(double* at, Pair v) {
    at[0] = v[0];
    at[1] = v[1];
}

}  // namespace

void CellBatch::Step(std::span<CellModel* const> models, double potential,
                     std::span<double> currents) {
    pieces_.resize(models.size());
    for (size_t i = 0; i < models.size(); ++i) pieces_[i] = models[i]->BeginStep(potential);
    std::array<double, kMaxLanes> faradaic{};
    for (size_t start = 0; start < models.size(); start += kMaxLanes) {
        const size_t count = std::min<size_t>(kMaxLanes, models.size() - start);
        const auto lanes = models.subspan(start, count);
        const int pieces = pieces_[start];
        const bool together =
            count >= 2 && std::all_of(pieces_.begin() + static_cast<std::ptrdiff_t>(start),
                                      pieces_.begin() + static_cast<std::ptrdiff_t>(start + count),
                                      [&](int p) { return p == pieces; });
        if (together && InStep(lanes, pieces)) {
            Together(lanes, potential, pieces, std::span<double>(faradaic.data(), count));
        } else {
            for (size_t l = 0; l < count; ++l) {
                faradaic[l] = lanes[l]->StepPieces(potential, pieces_[start + l]);
            }
        }
        for (size_t l = 0; l < count; ++l) {
            currents[start + l] = lanes[l]->FinishStep(potential, faradaic[l]);
        }
    }
}

// The lanes share the shape of the solve: the electrode kind, the grid size and the couples'
// columns. Their grids, radii and concentrations may differ.
bool CellBatch::InStep(std::span<CellModel* const> models, int pieces) {
    if (pieces < 1) return false;
    CellModel& first = *models[0];
    for (CellModel* m : models.subspan(1)) {
        if (m->Kind() != first.Kind() || m->Intervals() != first.Intervals() ||
            m->Couples().size() != first.Couples().size()) {
            return false;
        }
        for (size_t j = 0; j < first.Couples().size(); ++j) {
            if (m->Couples()[j].SingleColumn() != first.Couples()[j].SingleColumn()) return false;
        }
    }
    return true;
}

void CellBatch::Together(std::span<CellModel* const> models, double potential, int pieces,
                         std::span<double> faradaic) {
    const size_t count = models.size();
    std::fill(faradaic.begin(), faradaic.end(), 0.0);
    std::array<CellModel::Piece, kMaxLanes> piece{};
    LaneValues dt{}, flux{};
    PrepareGroups(models[0]->Couples().size(), models[0]->Intervals());
    for (int k = 0; k < pieces; ++k) {
        for (size_t l = 0; l < count; ++l) {
            piece[l] = models[l]->PreparePiece(k, pieces);
            dt[l] = piece[l].dt;
        }
        for (size_t j = 0; j < models[0]->Couples().size(); ++j) {
            StepCouple(models, j, potential, dt, flux);
            for (size_t l = 0; l < count; ++l) {
                const int electrons = models[l]->Couples()[j].Electrons();
                faradaic[l] += CellModel::Contribution(electrons, flux[l], piece[l], pieces);
            }
        }
    }
}

// CoupleSolver::Step for couple j of every lane.
void CellBatch::StepCouple(std::span<CellModel* const> models, size_t couple, double potential,
                           const LaneValues& dt, LaneValues& flux) {
    const int count = static_cast<int>(models.size());
    std::array<CoupleSolver*, kMaxLanes> solver{};
    LaneValues logTheta{}, aOx{}, bOx{}, aRed{}, bRed{}, cOx{}, cRed{};
    Lanes ox{{}, count}, red{{}, count};
    for (int l = 0; l < count; ++l) {
        solver[l] = &models[l]->Couples()[couple];
        logTheta[l] = solver[l]->LogTheta(potential);
        ox.columns[l] = &solver[l]->Ox();
        red.columns[l] = &solver[l]->Red();
    }
    ColumnGroup& oxGroup = groups_[2 * couple];
    Eliminate(oxGroup, ox, dt, aOx, bOx);
    if (solver[0]->SingleColumn()) {
        for (int l = 0; l < count; ++l) cOx[l] = solver[l]->SingleSurface(logTheta[l]);
        BackSubstitute(oxGroup, ox, cOx);
        for (int l = 0; l < count; ++l) flux[l] = (aOx[l] - cOx[l]) / bOx[l];
        return;
    }
    ColumnGroup& redGroup = groups_[2 * couple + 1];
    Eliminate(redGroup, red, dt, aRed, bRed);
    for (int l = 0; l < count; ++l) {
        flux[l] = solver[l]->SurfaceFlux(logTheta[l], aOx[l], bOx[l], aRed[l], bRed[l]);
        cOx[l] = std::max(0.0, aOx[l] - bOx[l] * flux[l]);
        cRed[l] = std::max(0.0, aRed[l] + bRed[l] * flux[l]);
    }
    BackSubstitute(oxGroup, ox, cOx);
    BackSubstitute(redGroup, red, cRed);
}

void CellBatch::PrepareGroups(size_t couples, int intervals) {
    if (intervals != intervals_) {
        groups_.clear();  // the cached factors are for another grid size
        intervals_ = intervals;
    }
    if (groups_.size() >= 2 * couples) return;
    groups_.resize(2 * couples);
    const size_t nodes = static_cast<size_t>(intervals + 1) * kW;
    spare_.assign(static_cast<size_t>(intervals + 1), 0.0);
    for (ColumnGroup& g : groups_) {
        if (!g.cache.empty()) continue;
        g.cache.resize(kCachedSteps);
        for (Factors& f : g.cache) {
            f.p.assign(nodes, 0.0);
            f.w.assign(nodes, 0.0);
            f.e.assign(nodes, 0.0);
        }
        g.q.assign(nodes, 0.0);
    }
}

// The factors for the lanes' time steps and grids: from the cache, or factored anew in place of
// the oldest entry. A grid's version is never reused, so a match is the same geometry.
const CellBatch::Factors& CellBatch::Factored(ColumnGroup& group, const Lanes& lanes,
                                              const LaneValues& dt, int intervals) {
    for (size_t k = 0; k < group.cache.size(); ++k) {
        const Factors& f = group.cache[k];
        bool match = f.lanes == lanes.count;
        for (int l = 0; match && l < lanes.count; ++l) {
            match = f.dt[l] == dt[l] && f.version[l] == lanes.columns[l]->Grid().Version();
        }
        if (match) {
            group.current = static_cast<int>(k);
            return f;
        }
    }
    group.current = group.next;
    group.next = (group.next + 1) % static_cast<int>(group.cache.size());
    Factors& f = group.cache[static_cast<size_t>(group.current)];
    Factor(f, lanes, dt, intervals);
    return f;
}

// The lanes' columns, the unused ones standing in for lane 0 so that every loop runs over all
// kMaxLanes lanes: a fixed width lets the compiler keep the recurrences in vector registers.
std::array<SpeciesColumn*, CellBatch::kMaxLanes> CellBatch::Padded(const Lanes& lanes) {
    std::array<SpeciesColumn*, kMaxLanes> all{};
    for (int l = 0; l < kW; ++l) all[l] = lanes.columns[l < lanes.count ? l : 0];
    return all;
}

// SpeciesColumn::Factor in every lane.
void CellBatch::Factor(Factors& f, const Lanes& lanes, const LaneValues& dt, int intervals) {
    const int m = intervals;
    const auto columns = Padded(lanes);
    std::array<const DiffusionGrid*, kMaxLanes> grid{};
    LaneValues diffusion{}, step{};
    for (int l = 0; l < kW; ++l) {
        grid[l] = &columns[l]->Grid();
        diffusion[l] = columns[l]->Diffusion();
        step[l] = dt[l < lanes.count ? l : 0];
        f.p[static_cast<size_t>(m) * kW + l] = 0.0;
    }
    for (int i = m - 1; i >= 1; --i) {
        const size_t at = static_cast<size_t>(i) * kW;
        for (int l = 0; l < kW; ++l) {
            const double a = diffusion[l] * grid[l]->Conductance(i - 1);
            const double e = diffusion[l] * grid[l]->Conductance(i);
            const double v = grid[l]->Volume(i) / step[l];
            const double den = v + a + e - e * f.p[at + kW + l];
            f.p[at + l] = a / den;
            f.w[at + l] = v / den;
            f.e[at + l] = e / den;
        }
    }
    for (int l = 0; l < kW; ++l) {
        f.w0[l] = grid[l]->Volume(0) / step[l];
        f.e0[l] = diffusion[l] * grid[l]->Conductance(0);
        f.den0[l] = f.w0[l] + f.e0[l] * (1.0 - f.p[kW + l]);
        f.dt[l] = step[l];
        f.version[l] = grid[l]->Version();
    }
    f.lanes = lanes.count;
}

// SpeciesColumn::Eliminate in every lane, the lanes' recurrences side by side.
void CellBatch::Eliminate(ColumnGroup& group, const Lanes& lanes, const LaneValues& dt,
                          LaneValues& a, LaneValues& b) {
    const int m = lanes.columns[0]->Grid().Intervals();
    const Factors& f = Factored(group, lanes, dt, m);
    const auto columns = Padded(lanes);
    std::array<const double*, kMaxLanes> c{};
    for (int l = 0; l < kW; ++l) c[l] = columns[l]->Values();
    Pair next[kPairs];
    for (int v = 0; v < kPairs; ++v)
        next[v] = Pair{columns[2 * v]->Bulk(), columns[2 * v + 1]->Bulk()};
    double* q = group.q.data();
    const double* w = f.w.data();
    const double* e = f.e.data();
    for (int i = m - 1; i >= 1; --i) {
        const size_t at = static_cast<size_t>(i) * kW;
#pragma GCC unroll 4
        for (int v = 0; v < kPairs; ++v) {
            const Pair here{c[2 * v][i], c[2 * v + 1][i]};
            next[v] = LoadPair(&w[at + 2 * v]) * here + LoadPair(&e[at + 2 * v]) * next[v];
            StorePair(&q[at + 2 * v], next[v]);
        }
    }
    for (int l = 0; l < lanes.count; ++l) {
        a[l] = (f.w0[l] * c[l][0] + f.e0[l] * q[kW + l]) / f.den0[l];
        b[l] = 1.0 / f.den0[l];
    }
}

// SpeciesColumn::BackSubstitute in every lane, with the factors of the last elimination.
void CellBatch::BackSubstitute(const ColumnGroup& group, const Lanes& lanes, const LaneValues& c0) {
    const int m = lanes.columns[0]->Grid().Intervals();
    const int count = lanes.count;
    const Factors& f = group.cache[static_cast<size_t>(group.current)];
    const double* q = group.q.data();
    const double* p = f.p.data();
    // Unused lanes write into a spare column, so that the stores need no test of the lane.
    std::array<double*, kMaxLanes> c{};
    for (int l = 0; l < kW; ++l) c[l] = l < count ? lanes.columns[l]->Values() : spare_.data();
    Pair previous[kPairs];
    for (int v = 0; v < kPairs; ++v) previous[v] = Pair{c0[2 * v], c0[2 * v + 1]};
    for (int l = 0; l < kW; ++l) c[l][0] = c0[l];
    for (int i = 1; i < m; ++i) {
        const size_t at = static_cast<size_t>(i) * kW;
#pragma GCC unroll 4
        for (int v = 0; v < kPairs; ++v) {
            previous[v] = LoadPair(&p[at + 2 * v]) * previous[v] + LoadPair(&q[at + 2 * v]);
            c[2 * v][i] = previous[v][0];
            c[2 * v + 1][i] = previous[v][1];
        }
    }
}

}  // namespace quorvel::sim
