// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>

#include "core/text_codec.h"

namespace quorvel {

class Curve;

// Texts of the measurement-parameter panel for one curve, field by field (UTF-8). The panel
// only shows them, so they are composed and tested here without a screen.
struct ParameterPanelTexts {
    struct Pause {
        std::string number;
        std::string potential;
        std::string time;
    };
    std::string fileName;
    std::string curveName;
    std::string date;
    std::string time;
    std::string comment;
    std::string technique;
    std::string sampling;
    std::string range;
    std::string averagingLabel;
    std::string averagingValue;
    std::string ep;
    std::string ek;
    std::string es;
    bool esShown = true;
    std::string fourthLabel;
    std::string fourthValue;
    bool fourthShown = false;
    std::string time1Label = "td";
    std::string time1Value;
    std::string time1Unit = "ms";
    std::string twValue;
    bool twShown = true;
    std::string time3Label = "td";
    std::string time3Value;
    bool time3Shown = true;
    std::string electrode;
    std::array<std::string, 3> dropHeaders;
    std::array<std::string, 3> dropValues;
    std::string dropUnit;
    std::string channels;
    std::string pausesHeading;
    std::array<Pause, 7> pauses;
    std::string bottomLine;
};

// The panel's texts for a curve; nullptr gives the empty panel.
ParameterPanelTexts ComposeParameterPanel(const Curve* curve);

// Names by code shared by the panel and the printed reports; "" for a code outside the list.
const char* ElectrodeName(int electrodeCode);  // "DME" ... "układ wieloel."
const char* SweepText(int sweepMode);          // " ", ", cykliczna", ", wielocykliczna"

}  // namespace quorvel
