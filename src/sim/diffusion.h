// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Diffusion of a redox couple towards a working electrode, solved implicitly on a 1-D grid
// that expands away from the surface. The same code serves a plane (stationary electrode, and
// the growing drop in its material coordinates) and a hemisphere (microelectrode, where radial
// diffusion gives a steady state).

#include <cstdint>
#include <vector>

#include "sim/cell_config.h"

namespace quorvel::sim {

inline constexpr double kFaraday = 96485.33212;  // C/mol
inline constexpr double kGas = 8.314462618;      // J/(mol K)

// Finite-volume geometry: nodes 0..M, node 0 on the surface, node M the bulk boundary.
class DiffusionGrid {
  public:
    // length and firstStep in cm; radius in cm for a hemisphere or a static sphere (0 for a
    // plane: the per-area geometry of both is the same).
    DiffusionGrid(double radius, double length, double firstStep, int intervals);

    int Intervals() const { return intervals_; }
    // Control volume of node i (per unit surface area), cm.
    double Volume(int i) const { return volume_[i]; }
    // Face area between nodes i and i+1 divided by their distance (per unit surface area), 1/cm.
    double Conductance(int i) const { return conductance_[i]; }
    // Changes whenever the conductances do, so that factored columns know to factor again; no
    // two geometries of any grids share a number, so factors cached apart from the column (the
    // channels stepped together) cannot mistake a new grid for an old one.
    uint64_t Version() const { return version_; }

    // A plane grid read as the material coordinate of a growing mercury drop (the volume of
    // solution between the drop and a point, per reference area): a face's area grows as
    // (r/r0)^4 against the plane's when the drop of radius r0 = referenceRadius * t^(1/3) has
    // the age t. The time scaling of the expanding plane stays with the caller.
    void SetDropAge(double referenceRadius, double ageSeconds);

  private:
    int intervals_;
    uint64_t version_;
    std::vector<double> volume_;
    std::vector<double> conductance_;
    std::vector<double> planeConductance_;
    std::vector<double> face_;  // distance of face i from the surface, cm
};

// One species on the grid with its implicit step factors, cached for the last time step.
class SpeciesColumn {
  public:
    SpeciesColumn(const DiffusionGrid& grid, double diffusion, double bulk);
    void Reset();
    // Eliminates the interior for step dt (s): afterwards the surface value relates to the
    // surface flux J (mol cm⁻² s⁻¹ leaving the solution) as c0 = a - b J.
    void Eliminate(double dt, double& a, double& b);
    // Fixes the surface value and fills the interior.
    void BackSubstitute(double c0);
    double Surface() const { return c_[0]; }
    double Bulk() const { return bulk_; }
    double Diffusion() const { return diffusion_; }  // cm²/s
    const DiffusionGrid& Grid() const { return grid_; }
    // The concentrations of nodes 0..M, mol/cm³, for steppers that solve several columns at once.
    double* Values() { return c_.data(); }
    const double* Values() const { return c_.data(); }

  private:
    void Factor(double dt);

    const DiffusionGrid& grid_;
    double diffusion_;
    double bulk_;
    std::vector<double> c_;
    std::vector<double> p_, w_, e_, q_;
    double factoredDt_ = -1.0;
    uint64_t factoredVersion_ = 0;
    double w0_ = 0.0, e0_ = 0.0, den0_ = 1.0;
};

// A couple whose surface follows Butler-Volmer kinetics with its k0 and alpha, or Nernst's
// equation when it is reversible (no finite k0).
class CoupleSolver {
  public:
    CoupleSolver(const RedoxCouple& couple, const DiffusionGrid& grid, double temperatureC);
    void Reset();
    // Advances by dt seconds at potential E (mV); returns the reduction flux at the surface,
    // mol cm⁻² s⁻¹ (positive: Ox is reduced), as the mean over the step.
    double Step(double potential, double dt);
    int Electrons() const { return electrons_; }

    // The pieces of Step, for steppers that solve the columns of several electrodes together;
    // they give the same numbers as Step when called in its order.
    double LogTheta(double potential) const;  // n F (E - E°) / (R T), clamped
    // Reversible with equal coefficients: Red needs no column of its own.
    bool SingleColumn() const { return reversible_ && equalDiffusion_; }
    // The surface concentration of Ox of a single-column couple, mol/cm³.
    double SingleSurface(double logTheta) const;
    // The flux of a two-column couple from the eliminated columns' c0 = a -/+ b J.
    double SurfaceFlux(double logTheta, double aOx, double bOx, double aRed, double bRed) const;
    SpeciesColumn& Ox() { return ox_; }
    SpeciesColumn& Red() { return red_; }

  private:
    static double NernstFlux(double logTheta, double aOx, double bOx, double aRed, double bRed);
    double KineticFlux(double logTheta, double aOx, double bOx, double aRed, double bRed) const;

    double standardPotential_;
    int electrons_;
    double nfOverRt_;  // 1/mV
    bool reversible_;
    double logRate_;  // ln k0, k0 in cm/s
    double alpha_;
    SpeciesColumn ox_;
    SpeciesColumn red_;
    bool equalDiffusion_;
    double total_;  // cOx + cRed of the bulk, mol/cm³
};

}  // namespace quorvel::sim
