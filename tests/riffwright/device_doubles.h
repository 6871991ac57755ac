// Test doubles of the device interfaces the codec catalogue walks: a system device
// enumerator over a list of described devices, their monikers (property bag, display name,
// binding) and the filters they bind to (pins with stream configuration, property pages or
// compressor dialogs), plus a "@test:" moniker parser so the dialog members can bind them by
// identity string, and a recording property-frame handler.
//
// Ownership: every double is a ComObject; the catalogue gets references as real devices
// give them. The device list is shared by value (each enumerator copies it).
// Threads: the test's thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "media/core/property_frame.h"
#include "media/devices/compressor.h"
#include "media/devices/devenum.h"

namespace doubles {

struct Capability {
    WORD channels = 2;
    DWORD samplesPerSec = 44100;
    DWORD avgBytesPerSec = 16000;
    bool fails = false;      // GetStreamCaps fails for this index
    bool waveFormat = true;  // false: a type without a wave format block
};

struct Pin {
    PIN_DIRECTION direction = PINDIR_OUTPUT;
    bool streamConfig = true;   // answers IAMStreamConfig
    bool throwOnCount = false;  // GetNumberOfCapabilities throws
    std::vector<Capability> capabilities;
};

enum class Dialogs { None, PropertyPages, Vfw };

struct Device {
    std::optional<std::string> friendlyName = "Test Codec";  // nullopt: the bag has no name
    bool bagFails = false;                                   // BindToStorage fails
    std::string displayName = "@test:codec";
    bool displayNameFails = false;
    bool bindFails = false;
    std::string filterName = "Test Filter";
    Dialogs dialogs = Dialogs::None;
    std::vector<GUID> pages;                        // PropertyPages: what GetPages lists
    HRESULT queryConfig = S_OK, queryAbout = S_OK;  // Vfw: answers to the two queries
    std::vector<Pin> pins;
};

// ShowDialog requests the Vfw doubles received (all devices), in order.
struct DialogRequest {
    std::string device;
    int dialog = 0;
    HWND owner = nullptr;
};
std::vector<DialogRequest>& DialogRequests();

struct Category {
    GUID clsid;
    std::vector<Device> devices;
};
// A device enumerator listing each category's devices (any other category, or one without
// devices: S_FALSE). (transfer full)
HRESULT CreateDeviceEnumerator(std::vector<Category> categories, ICreateDevEnum** out);

// Makes "@test:<name>" identities parse to monikers of these devices while it lives (matched
// by displayName).
class RegisteredDevices {
public:
    explicit RegisteredDevices(std::vector<Device> devices);
    ~RegisteredDevices();
    RegisteredDevices(const RegisteredDevices&) = delete;
    RegisteredDevices& operator=(const RegisteredDevices&) = delete;
};

// Records what OleCreatePropertyFrame was asked to show instead of showing it, while it lives.
struct FrameRequest {
    HWND owner = nullptr;
    std::u16string caption;
    ULONG objectCount = 0;
    std::vector<GUID> pages;
};
class RecordingFrame {
public:
    RecordingFrame();
    ~RecordingFrame();
    RecordingFrame(const RecordingFrame&) = delete;
    RecordingFrame& operator=(const RecordingFrame&) = delete;
    const std::vector<FrameRequest>& Requests() const;

private:
    PropertyFrameHandler m_previous;
};

}  // namespace doubles
