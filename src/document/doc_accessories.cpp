// SPDX-License-Identifier: GPL-3.0-or-later
// "Akcesoria" and "Test kropli elektrody CGMDE": the analyzer's accessory and drop-test
// commands outside a measurement.
#include "document/doc_accessories.h"

#include "document/cquorvel_doc.h"
#include "document/messages.h"

namespace quorvel {

namespace {
// The two refusals are spelt differently, as the program always showed them.
constexpr const char* kBusyPlain = "Nie mozna przerwać procedury pomiarowej";
constexpr const char* kBusyValve = "Nie można przerwać procedury pomiarowej";
}  // namespace

// The values are read from the measurement settings on each call and this class keeps no copy, so
// a Store is visible to the next Values and to the command built from it.
AccessoryValues DocAccessories::Values() {
    const MeasurementSettings& s = doc_.Measurement().MeasurementParams();
    return {s.pulse[slot::StirrerSpeed], s.pulse[slot::HammerForce], s.pulse[slot::HammerPulseTime],
            s.purge, s.stirring};
}

// The numbers are stored as given, with no clamping here, so the ranges stated beside the fields
// of AccessoryValues are the caller's to keep.
void DocAccessories::Store(const AccessoryValues& v) {
    MeasurementSettings& s = doc_.Measurement().MeasurementParams();
    s.pulse[slot::StirrerSpeed] = v.stirrerSpeed;
    s.pulse[slot::HammerForce] = v.hammerForce;
    s.pulse[slot::HammerPulseTime] = v.hammerPulseTime;
    s.purge = v.purge;
    s.stirring = v.stirring;
}

// The command is built from the stored settings rather than from an argument, so a caller with new
// values must call Store first. The requests come from the dialog and are not kept here.
bool DocAccessories::SendAccessories(const AccessoryRequests& requests) {
    MeasurementState& m = doc_.Measurement().Measurement();
    const AccessoryValues v = Values();
    protocol::AccessoryCommand cmd;
    cmd.stirrerSpeed = v.stirrerSpeed;
    cmd.hammerForce = v.hammerForce;
    cmd.hammerPulseTime = v.hammerPulseTime;
    cmd.purge = v.purge;
    cmd.stirring = v.stirring;
    cmd.hammerTest = requests.hammerTest;
    cmd.valveTest = requests.valveTest;
    // The link has to be up before the frame is written; a failure here and a failed Send show the
    // same message, and the stored values stay either way.
    if (!m.link->EnsureConnected()) {
        doc_.Op().ShowMessage(kDisconnected);
        return false;
    }
    // The frame goes into the link's own buffer and Send takes no argument, so nothing else may
    // write to that buffer between the two calls.
    protocol::WriteAccessoryCommand(cmd, m.link->SendBuffer());
    if (!m.link->Send()) {
        doc_.Op().ShowMessage(kDisconnected);
        return false;
    }
    return true;
}

bool DocAccessories::Open() {
    // The empty braces give a request with both flags false, so opening the dialog starts neither
    // test.
    return SendAccessories({});
}

bool DocAccessories::Confirm(const AccessoryValues& values, const AccessoryRequests& requests) {
    Store(values);
    return SendAccessories(requests);
}

// Both tests share this path and differ in the flag they raise and in the wording of the refusal.
// The values are stored even when the test is then refused.
bool DocAccessories::RunTest(const AccessoryValues& values, AccessoryRequests& requests,
                             bool valve) {
    Store(values);
    // Checked before the flag is raised, so a refused test adds no request for a later command to
    // carry.
    if (doc_.Measurement().IsMeasuring()) {
        doc_.Op().ShowMessage(valve ? kBusyValve : kBusyPlain);
        return false;
    }
    // This refers to the caller's own struct. If a hammer test fails to send, hammerTest stays
    // true there, and a following Confirm with the same struct sends it again.
    bool& flag = valve ? requests.valveTest : requests.hammerTest;
    flag = true;
    if (!SendAccessories(requests)) return false;
    flag = false;
    return true;
}

bool DocAccessories::HammerTest(const AccessoryValues& values, AccessoryRequests& requests) {
    return RunTest(values, requests, false);
}

bool DocAccessories::ValveTest(const AccessoryValues& values, AccessoryRequests& requests) {
    return RunTest(values, requests, true);
}

// --- drop test -------------------------------------------------------------------------------

DropTestValues DocAccessories::DropTest() {
    // The settings hold four integers, the last being the switch: {10, 200, 0, 0} reads back as 10
    // ms, 200 ms, 0 mV and potential off.
    const auto& d = doc_.Measurement().MeasurementParams().dropTest;
    return {d[0], d[1], d[2], d[3] != 0};
}

void DocAccessories::StoreDropTest(const DropTestValues& v) {
    doc_.Measurement().MeasurementParams().dropTest = {v.valveTime, v.pause, v.potential,
                                                       v.potentialOn ? 1 : 0};
}

// The last reported pulse number is kept; the results and the running flag are what start afresh.
void DocAccessories::OpenDropTest() {
    results_.Clear();
    dropTestRunning_ = false;
}

// The fields are stored and the results told of a new test before the checks, so both happen even
// when the start is refused or cannot be sent.
bool DocAccessories::StartDropTest(const DropTestValues& values) {
    StoreDropTest(values);
    results_.StartTest();
    // A refused start leaves no test running, so "Koniec testu" sends nothing into the
    // measurement.
    if (doc_.Measurement().IsMeasuring()) {
        doc_.Op().ShowMessage(kBusyPlain);
        return false;
    }
    dropTestRunning_ = true;
    MeasurementState& m = doc_.Measurement().Measurement();
    if (!m.link->EnsureConnected()) {
        doc_.Op().ShowMessage(kDisconnected);
        return false;
    }
    protocol::DropTestCommand cmd;
    // The two hammer values come from the measurement settings because the drop-test fields do not
    // include them.
    cmd.hammerForce = m.settings.pulse[slot::HammerForce];
    cmd.hammerPulseTime = m.settings.pulse[slot::HammerPulseTime];
    cmd.valveTime = values.valveTime;
    cmd.pause = values.pause;
    cmd.potential = values.potential;
    cmd.potentialOn = values.potentialOn;
    protocol::WriteDropTestStart(cmd, m.link->SendBuffer());
    if (!m.link->Send()) {
        doc_.Op().ShowMessage(kDisconnected);
        return false;
    }
    return true;
}

bool DocAccessories::EndDropTest() {
    if (!dropTestRunning_) return false;
    // Cleared before the sending, so a second call returns false and records nothing.
    dropTestRunning_ = false;
    MeasurementState& m = doc_.Measurement().Measurement();
    if (m.link->IsConnected()) {
        protocol::WriteDropTestEnd(m.link->SendBuffer());
        if (!m.link->Send()) doc_.Op().ShowMessage(kDisconnected);
    } else {
        doc_.Op().ShowMessage(kDisconnected);
    }
    // The number recorded is the one from the latest pulse frame. It is recorded even if the end
    // command could not be sent, since the result is already held here.
    results_.Record(pulseNumber_);
    return true;
}

void DocAccessories::EndDropTestWithoutResult() {
    if (!dropTestRunning_) return;
    dropTestRunning_ = false;
    MeasurementState& m = doc_.Measurement().Measurement();
    // With no link there is nothing to send to, and this path stays silent because the dialog is
    // closing.
    if (!m.link->IsConnected()) return;
    protocol::WriteDropTestEnd(m.link->SendBuffer());
    m.link->Send();
}

void DocAccessories::CloseDropTest(const DropTestValues& values) {
    StoreDropTest(values);
    doc_.GetView().SetStatusText("");
}

// Frames of another type return false before any state changes, so the caller may still handle
// them.
bool DocAccessories::OnIdleFrame(const uint8_t* frame) {
    const protocol::Frame f = protocol::DecodeFrame(frame);
    if (f.type != protocol::frame::PulseNumber) return false;
    // Stored before the views and the listener are told, so PulseNumber already gives the new
    // value when they ask.
    pulseNumber_ = f.pulseNumber;
    doc_.GetView().SetStatusText("Numer impulsu = " + std::to_string(f.pulseNumber));
    doc_.GetView().RefreshFields();
    // Calling an empty std::function throws, so the listener is optional only because of this
    // test.
    if (listener_) listener_(f.pulseNumber);
    return true;
}

}  // namespace quorvel
