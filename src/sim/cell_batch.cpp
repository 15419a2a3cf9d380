// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/cell_batch.h"

#include <algorithm>
#include <cstring>

namespace quorvel::sim {

namespace {

constexpr int kStride = CellBatch::kGroupLanes;
// A microelectrode's pieces take five time steps (1/8 to 1 ms), all kept factored.
constexpr int kCachedSteps = 6;

// Two lanes in one register. Written as plain arrays, the lanes' values went through the stack
// between the vector arithmetic and the per-lane loads and stores, and the forwarding of those
// stores cost more than the interleaving gained; a vector type keeps them in registers. Its
// operations are the lanes' own IEEE multiplications and additions, element by element.
typedef double Pair __attribute__((vector_size(16)));
constexpr int kMaxPairs = kStride / 2;  // the unroll pragmas and the kernels' widths name it
static_assert(kMaxPairs == 4);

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

// SpeciesColumn::Eliminate's recurrence in 2 P lanes: q[i] = w c[i] + e q[i+1] from q[m] = bulk.
template <int P>
void EliminateLanes(const double* w, const double* e, const double* const* c, const double* bulk,
                    double* q, int m) {
    Pair next[P];
#pragma GCC unroll 4
    for (int v = 0; v < P; ++v) next[v] = Pair{bulk[2 * v], bulk[2 * v + 1]};
    for (int i = m - 1; i >= 1; --i) {
        const size_t at = static_cast<size_t>(i) * kStride;
#pragma GCC unroll 4
        for (int v = 0; v < P; ++v) {
            const Pair here{c[2 * v][i], c[2 * v + 1][i]};
            next[v] = LoadPair(&w[at + 2 * v]) * here + LoadPair(&e[at + 2 * v]) * next[v];
            StorePair(&q[at + 2 * v], next[v]);
        }
    }
}

// SpeciesColumn::BackSubstitute's recurrence in 2 P lanes: c[i] = p c[i-1] + q[i] from c0.
template <int P>
void BackSubstituteLanes(const double* p, const double* q, double* const* c, const double* c0,
                         int m) {
    Pair previous[P];
#pragma GCC unroll 4
    for (int v = 0; v < P; ++v) previous[v] = Pair{c0[2 * v], c0[2 * v + 1]};
    for (int i = 1; i < m; ++i) {
        const size_t at = static_cast<size_t>(i) * kStride;
#pragma GCC unroll 4
        for (int v = 0; v < P; ++v) {
            previous[v] = LoadPair(&p[at + 2 * v]) * previous[v] + LoadPair(&q[at + 2 * v]);
            c[2 * v][i] = previous[v][0];
            c[2 * v + 1][i] = previous[v][1];
        }
    }
}

// Lanes in use, rounded up to a width the kernels are made for: 2, 4 or 8.
int Width(size_t lanes) {
    int width = 2;
    while (width < static_cast<int>(lanes)) width *= 2;
    return width;
}

}  // namespace

void CellBatch::Step(std::span<CellModel* const> models, double potential,
                     std::span<double> currents) {
    pieces_.resize(models.size());
    for (size_t i = 0; i < models.size(); ++i) pieces_[i] = models[i]->BeginStep(potential);
    // The faradaic sums wait where the currents go.
    if (!models.empty() && InStep(models, pieces_[0])) {
        Together(models, potential, pieces_[0], currents.first(models.size()));
    } else {
        for (size_t l = 0; l < models.size(); ++l) {
            currents[l] = models[l]->StepPieces(potential, pieces_[l]);
        }
    }
    for (size_t l = 0; l < models.size(); ++l) {
        currents[l] = models[l]->FinishStep(potential, currents[l]);
    }
}

// The models take the same pieces on grids of one size; their kinds, radii and couples may
// differ.
bool CellBatch::InStep(std::span<CellModel* const> models, int pieces) const {
    if (pieces < 1) return false;
    for (size_t l = 0; l < models.size(); ++l) {
        if (pieces_[l] != pieces || models[l]->Intervals() != models[0]->Intervals()) return false;
    }
    return true;
}

void CellBatch::Together(std::span<CellModel* const> models, double potential, int pieces,
                         std::span<double> faradaic) {
    std::fill(faradaic.begin(), faradaic.end(), 0.0);
    std::vector<CellModel::Piece>& piece = piece_;
    piece.resize(models.size());
    for (int k = 0; k < pieces; ++k) {
        for (size_t l = 0; l < models.size(); ++l) piece[l] = models[l]->PreparePiece(k, pieces);
        CollectColumns(models, potential, piece);
        const size_t oxGroups = (ox_.size() + kGroupLanes - 1) / kGroupLanes;
        EliminateAll(ox_, 0);
        EliminateAll(red_, oxGroups);
        SurfaceValues();
        BackSubstituteAll(ox_, 0);
        BackSubstituteAll(red_, oxGroups);
        // In each model's own order of couples, as its Step adds them up.
        for (const Couple& c : couples_) {
            faradaic[c.model] +=
                CellModel::Contribution(c.solver->Electrons(), c.flux, piece[c.model], pieces);
        }
    }
}

// The couples of every model and their columns, for the piece.
void CellBatch::CollectColumns(std::span<CellModel* const> models, double potential,
                               std::span<const CellModel::Piece> pieces) {
    ox_.clear();
    red_.clear();
    couples_.clear();
    for (size_t l = 0; l < models.size(); ++l) {
        for (CoupleSolver& s : models[l]->Couples()) {
            const int red = s.SingleColumn() ? -1 : static_cast<int>(red_.size());
            couples_.push_back({l, &s, s.LogTheta(potential), red});
            ox_.push_back({&s.Ox(), pieces[l].dt});
            if (red >= 0) red_.push_back({&s.Red(), pieces[l].dt});
        }
    }
}

// CoupleSolver::Step between the eliminations and the back substitutions.
void CellBatch::SurfaceValues() {
    for (size_t n = 0; n < couples_.size(); ++n) {
        Couple& c = couples_[n];
        Column& ox = ox_[n];
        if (c.red < 0) {
            ox.c0 = c.solver->SingleSurface(c.logTheta);
            c.flux = (ox.a - ox.c0) / ox.b;
            continue;
        }
        Column& red = red_[static_cast<size_t>(c.red)];
        c.flux = c.solver->SurfaceFlux(c.logTheta, ox.a, ox.b, red.a, red.b);
        ox.c0 = std::max(0.0, ox.a - ox.b * c.flux);
        red.c0 = std::max(0.0, red.a + red.b * c.flux);
    }
}

CellBatch::ColumnGroup& CellBatch::Group(size_t index, int intervals) {
    if (intervals != intervals_) {
        groups_.clear();  // the cached factors are for another grid size
        intervals_ = intervals;
        spare_.assign(static_cast<size_t>(intervals + 1), 0.0);
    }
    if (groups_.size() <= index) groups_.resize(index + 1);
    ColumnGroup& g = groups_[index];
    if (g.cache.empty()) {
        const size_t nodes = static_cast<size_t>(intervals + 1) * kStride;
        g.cache.resize(kCachedSteps);
        for (Factors& f : g.cache) {
            f.p.assign(nodes, 0.0);
            f.w.assign(nodes, 0.0);
            f.e.assign(nodes, 0.0);
        }
        g.q.assign(nodes, 0.0);
    }
    return g;
}

// SpeciesColumn::Eliminate for every column, kGroupLanes at a time; unused lanes read the
// group's first column.
void CellBatch::EliminateAll(std::vector<Column>& columns, size_t firstGroup) {
    for (size_t start = 0, g = firstGroup; start < columns.size(); start += kGroupLanes, ++g) {
        const size_t count = std::min<size_t>(kGroupLanes, columns.size() - start);
        const std::span<Column> lanes(columns.data() + start, count);
        const int m = lanes[0].column->Grid().Intervals();
        const int width = Width(count);
        ColumnGroup& group = Group(g, m);
        const Factors& f = Factored(group, lanes, width);
        std::array<const double*, kGroupLanes> c{};
        LaneValues bulk{};
        for (int l = 0; l < width; ++l) {
            const SpeciesColumn* column = lanes[l < static_cast<int>(count) ? l : 0].column;
            c[l] = column->Values();
            bulk[l] = column->Bulk();
        }
        double* q = group.q.data();
        const double *w = f.w.data(), *e = f.e.data();
        switch (width) {
            case 2:
                EliminateLanes<1>(w, e, c.data(), bulk.data(), q, m);
                break;
            case 4:
                EliminateLanes<2>(w, e, c.data(), bulk.data(), q, m);
                break;
            default:
                EliminateLanes<4>(w, e, c.data(), bulk.data(), q, m);
                break;
        }
        for (size_t l = 0; l < count; ++l) {
            lanes[l].a = (f.w0[l] * c[l][0] + f.e0[l] * q[kStride + l]) / f.den0[l];
            lanes[l].b = 1.0 / f.den0[l];
        }
    }
}

// SpeciesColumn::BackSubstitute for every column, with the factors of its elimination; unused
// lanes write into a spare column.
void CellBatch::BackSubstituteAll(std::vector<Column>& columns, size_t firstGroup) {
    for (size_t start = 0, g = firstGroup; start < columns.size(); start += kGroupLanes, ++g) {
        const size_t count = std::min<size_t>(kGroupLanes, columns.size() - start);
        const int m = columns[start].column->Grid().Intervals();
        const int width = Width(count);
        const ColumnGroup& group = groups_[g];
        const Factors& f = group.cache[static_cast<size_t>(group.current)];
        std::array<double*, kGroupLanes> c{};
        LaneValues c0{};
        for (int l = 0; l < width; ++l) {
            const bool used = l < static_cast<int>(count);
            c[l] = used ? columns[start + static_cast<size_t>(l)].column->Values() : spare_.data();
            c0[l] = columns[start + (used ? static_cast<size_t>(l) : 0)].c0;
            c[l][0] = c0[l];
        }
        const double *p = f.p.data(), *q = group.q.data();
        switch (width) {
            case 2:
                BackSubstituteLanes<1>(p, q, c.data(), c0.data(), m);
                break;
            case 4:
                BackSubstituteLanes<2>(p, q, c.data(), c0.data(), m);
                break;
            default:
                BackSubstituteLanes<4>(p, q, c.data(), c0.data(), m);
                break;
        }
    }
}

// The factors for the columns' time steps, coefficients and grids: from the cache, or factored
// anew in place of the oldest entry. These three decide the factors, and a grid's version is
// never reused, so a match is the same factorisation.
const CellBatch::Factors& CellBatch::Factored(ColumnGroup& group, std::span<const Column> columns,
                                              int width) {
    const size_t entries = group.cache.size();
    // The last piece's time step is the likeliest, then the others in turn.
    for (size_t n = 0; n < entries; ++n) {
        const size_t k = (static_cast<size_t>(group.current) + n) % entries;
        const Factors& f = group.cache[k];
        bool match = f.lanes == static_cast<int>(columns.size());
        for (size_t l = 0; match && l < columns.size(); ++l) {
            const SpeciesColumn& s = *columns[l].column;
            match = f.dt[l] == columns[l].dt && f.version[l] == s.Grid().Version() &&
                    f.diffusion[l] == s.Diffusion();
        }
        if (match) {
            group.current = static_cast<int>(k);
            return f;
        }
    }
    group.current = group.next;
    group.next = (group.next + 1) % static_cast<int>(group.cache.size());
    Factors& f = group.cache[static_cast<size_t>(group.current)];
    Factor(f, columns, width);
    return f;
}

// SpeciesColumn::Factor in every lane of the width, the unused ones as the first column.
void CellBatch::Factor(Factors& f, std::span<const Column> columns, int width) {
    const int m = columns[0].column->Grid().Intervals();
    for (int l = 0; l < width; ++l) {
        const Column& col = columns[l < static_cast<int>(columns.size()) ? l : 0];
        const DiffusionGrid& grid = col.column->Grid();
        const double diffusion = col.column->Diffusion();
        const double dt = col.dt;
        f.p[static_cast<size_t>(m) * kStride + l] = 0.0;
        for (int i = m - 1; i >= 1; --i) {
            const size_t at = static_cast<size_t>(i) * kStride + l;
            const double a = diffusion * grid.Conductance(i - 1);
            const double e = diffusion * grid.Conductance(i);
            const double v = grid.Volume(i) / dt;
            const double den = v + a + e - e * f.p[at + kStride];
            f.p[at] = a / den;
            f.w[at] = v / den;
            f.e[at] = e / den;
        }
        f.w0[l] = grid.Volume(0) / dt;
        f.e0[l] = diffusion * grid.Conductance(0);
        f.den0[l] = f.w0[l] + f.e0[l] * (1.0 - f.p[kStride + l]);
        f.dt[l] = dt;
        f.diffusion[l] = diffusion;
        f.version[l] = grid.Version();
    }
    f.lanes = static_cast<int>(columns.size());
}

}  // namespace quorvel::sim
