// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonDocument>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/curve.h"
#include "core/curve_store.h"

namespace quorvel::test {

// What one run of quorvel-cli left behind.
struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs quorvel-cli with args (without the program name) in dir and waits for it.
CliRun RunCli(const std::vector<std::string>& args, const std::filesystem::path& dir);

// A fresh folder below the system's temporary folder, removed with the object.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& leaf) const { return (path_ / leaf).string(); }

  private:
    std::filesystem::path path_;
};

// A curve of the given technique with one point per current: potentials start + k * step mV,
// times 10 k ms; PointCount, StartPotential and EndPotential follow the points.
std::unique_ptr<Curve> MakeCurve(const std::string& name, int technique,
                                 const std::vector<double>& currents, double start = -500.0,
                                 double step = 4.0);

// Writes the curves as the whole content of a .volt file; fails the test when it cannot.
void WriteCurves(const std::string& path, const std::vector<std::unique_ptr<Curve>>& curves);
// Every curve of a curve file, read back with the file functions.
std::vector<std::unique_ptr<Curve>> ReadCurves(const std::string& path);

std::vector<double> Currents(const Curve& curve);
std::string ReadWhole(const std::string& path);
// The text split at every separator; a trailing empty piece is dropped.
std::vector<std::string> Split(const std::string& text, const std::string& separator);
QJsonDocument ParseJson(const std::string& text);

}  // namespace quorvel::test
