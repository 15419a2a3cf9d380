// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace quorvel {

// Command ids of the menu, the toolbar and the accelerators.
namespace cmd {
// Gives the commands of the menu, the toolbar and the accelerators their numeric ids, and declares
// the two functions that supply icons. CommandIcon takes such a number as a plain int, so the ids
// are untyped constants and not an enum. Code that reacts to a command compares against these
// names, and an id has to stay unique for the comparison to pick one command.
inline constexpr int Open = 57601;
inline constexpr int Append = 57603;
inline constexpr int SaveAs = 57604;
inline constexpr int Export1ms = 32852;
inline constexpr int SaveParams = 32800;
inline constexpr int ReadParams = 32801;
inline constexpr int CopyParams = 32802;
inline constexpr int Exit = 57665;
inline constexpr int Start = 32778;
inline constexpr int PulseParams = 32779;
inline constexpr int LinearParams = 32786;
inline constexpr int Accessories = 32828;
inline constexpr int CgmdeTest = 32785;
inline constexpr int Series = 32845;
// Highest number in the 32778 to 32870 group. A new id has to avoid every value in the list, not
// just follow the line above it, because the list is not in numeric order.
inline constexpr int Connection = 32870;  // the program's own addition to the menu
inline constexpr int InterpretationSettings = 32805;
inline constexpr int Smoothing = 32804;
inline constexpr int SpikeRemoval = 32820;
inline constexpr int Averaging = 32787;
inline constexpr int RelativeCoordinates = 32848;
inline constexpr int PeakSearch = 32849;
inline constexpr int StoreBackground = 32839;
inline constexpr int BackgroundGeneration = 32788;
inline constexpr int SubtractFromActive = 32837;
inline constexpr int SubtractFromInactive = 32838;
inline constexpr int Shift = 32789;
inline constexpr int PeakStatistics = 32822;
inline constexpr int Rename = 32850;
// Lies far outside the two groups that hold the other ids, 32778 to 32870 and 57600 to 57681, so a
// range test on those groups would miss it.
inline constexpr int Clipboard = 201;
// The three axis ids run downwards, 32858, 32857, 32856, so an axis index cannot simply be added
// to the first of them.
inline constexpr int AxisPotential = 32858;
inline constexpr int AxisTime = 32857;
inline constexpr int AxisSample = 32856;
inline constexpr int CalibrationSettings = 32799;
inline constexpr int CalibrationData = 32790;
inline constexpr int DeterminationResult = 32791;
inline constexpr int QuantificationLimit = 32813;
inline constexpr int NewCalibration = 32792;
inline constexpr int ReadCalibration = 32797;
inline constexpr int SaveCalibration = 32796;
inline constexpr int ShowCalibration = 32798;
inline constexpr int ResultStatistics = 32823;
inline constexpr int ReportSettings = 32825;
inline constexpr int ReportCurve = 32824;
inline constexpr int ReportStandard = 32827;
inline constexpr int ReportFull = 32846;
inline constexpr int HelpTopics = 57667;
inline constexpr int About = 57664;
inline constexpr int BugReport = 32859;
inline constexpr int Stop = 32780;
inline constexpr int Undo = 32841;
inline constexpr int DeleteActive = 57635;
// A second number beside CopyParams (32802). The two values differ, so a handler has to name both
// to react to either, and one switch can list both.
inline constexpr int CopyParamsAlias = 57634;
inline constexpr int UndoAlias = 57643;
inline constexpr int Redo = 57644;
inline constexpr int StopAlias = 32843;
inline constexpr int Paste = 57637;
inline constexpr int New = 57600;
inline constexpr int Print = 57607;
inline constexpr int Help = 57670;
inline constexpr int ContextHelp = 57669;
inline constexpr int NextPane = 57680;
inline constexpr int PreviousPane = 57681;
}  // namespace cmd

// The toolbar icon of a command: the desktop theme's when it has one, else our own drawing.
QIcon CommandIcon(int command);
// The program's own icon (window and about box).
QIcon ProgramIcon();

}  // namespace quorvel
