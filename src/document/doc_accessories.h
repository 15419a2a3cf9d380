// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

#include "analyzer/drop_test.h"

namespace quorvel {

class CQuorvelDoc;

// What "Akcesoria" edits: slots 50-52 of the pulse set and the purge and stirring flags.
struct AccessoryValues {
    int stirrerSpeed = 0;     // %, 0..100
    int hammerForce = 0;      // %, 0..100
    int hammerPulseTime = 0;  // ms, 0..100
    bool purge = false;
    bool stirring = false;
    bool operator==(const AccessoryValues&) const = default;
};

// The test requests of one "Akcesoria" dialog: set while a test command is being sent, and
// left set when that send fails, so the dialog's next command 12 carries them.
struct AccessoryRequests {
    bool hammerTest = false;
    bool valveTest = false;
};

// The document's drop-test settings.
struct DropTestValues {
    int valveTime = 10;  // ms, 1..999
    int pause = 200;     // ms, 1..9999
    int potential = 0;   // mV, -4000..4000
    bool potentialOn = false;
    bool operator==(const DropTestValues&) const = default;
};

// The accessories of the cell and the CGMDE drop test: commands 12, 14 and 15, refused while a
// measurement runs, and the pulse numbers the analyzer reports during a drop test.
class DocAccessories {
  public:
    explicit DocAccessories(CQuorvelDoc& doc) : doc_(doc) {}

    AccessoryValues Values();
    void Store(const AccessoryValues& values);
    // Opening "Akcesoria": command 12 with the stored values and no request. False after
    // "Analizator odłączony"; the dialog opens either way.
    bool Open();
    // "&OK": stores the values and sends them with the dialog's requests.
    bool Confirm(const AccessoryValues& values, const AccessoryRequests& requests);
    // "&Test młotka", "Test &zaworu CGMDE (10 ms)": store the values, then send command 12 with
    // the request, which is cleared when the send succeeds.
    bool HammerTest(const AccessoryValues& values, AccessoryRequests& requests);
    bool ValveTest(const AccessoryValues& values, AccessoryRequests& requests);

    DropTestValues DropTest();
    void StoreDropTest(const DropTestValues& values);
    // Opening "Test kropli elektrody CGMDE": no test runs and the results start at 0.
    void OpenDropTest();
    // "Inicjalizacja".
    void InitDropTest() { results_.Clear(); }
    // "Start testu": command 14. False when refused or not sent (the message was shown).
    bool StartDropTest(const DropTestValues& values);
    // "Koniec testu": command 15 and the pulse number recorded; false when no test ran.
    bool EndDropTest();
    // The dialog closes while a test runs: command 15 so the valve stops, nothing recorded.
    void EndDropTestWithoutResult();
    // "Zamknij": stores the fields and clears the status text.
    void CloseDropTest(const DropTestValues& values);
    bool DropTestRunning() const { return dropTestRunning_; }
    const DropTestResults& Results() const { return results_; }
    int PulseNumber() const { return pulseNumber_; }
    // Called with every pulse number the analyzer reports outside a measurement.
    void SetPulseListener(std::function<void(int)> listener) { listener_ = std::move(listener); }

    // A frame that came with no measurement to take it: true when it was a pulse number.
    bool OnIdleFrame(const uint8_t* frame);

  private:
    bool SendAccessories(const AccessoryRequests& requests);
    bool RunTest(const AccessoryValues& values, AccessoryRequests& requests, bool valve);

    CQuorvelDoc& doc_;
    DropTestResults results_;
    bool dropTestRunning_ = false;
    int pulseNumber_ = 0;
    std::function<void(int)> listener_;
};

}  // namespace quorvel
