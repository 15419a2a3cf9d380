// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace quorvel {

class CQuorvelDoc;

// "Akcesoria": command 12 with the stored values, then the dialog (opened also when the
// analyzer cannot be reached).
void OpenAccessories(QWidget* parent, CQuorvelDoc& doc);
// "Test CGMDE": the drop-test dialog.
void OpenDropTest(QWidget* parent, CQuorvelDoc& doc);
// "Seria pomiarów": the program file dialog and its reading.
void ChooseSeries(CQuorvelDoc& doc);
// The sound file of the end of a series: the setting "series/endSound" when it names a file,
// otherwise the sound shipped beside the program (or in its source tree).
QString EndSoundPath();

}  // namespace quorvel
