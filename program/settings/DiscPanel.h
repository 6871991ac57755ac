// CDiscPanel: the settings panel for disc output (template 164), a child dialog of the main
// window shown while that format is chosen: VCD, SVCD or DVD for NTSC or PAL, the frame size
// this implies (display only) and splitting into clips of a size in MBytes (one size shared
// by VCD and SVCD, DVD its own). Keeps the choices in theSettings.Vcd (every change stored at
// once) and sets up each disc clip on the encoder.
//
// Ownership: a member of the main window, which creates its window.
// Threads: user-interface thread.
#pragma once

#include "encoders/PswrightObj.h"
#include "resources/resource.h"
#include "ui/dialog.h"

class CDiscPanel : public CDialog {
    DECLARE_DYNAMIC(CDiscPanel)
public:
    static constexpr UINT IDD = IDD_DISC_PANEL;
    CDiscPanel();

    int m_bSplitSize = 0;   // 1023
    UINT m_nSplitSize = 0;  // 1024, MBytes; the last valid value taken from the box
    int m_nWidth = 0;       // 1021
    int m_nHeight = 0;      // 1022
    int m_nTVType = -1;     // radio group 1019: 0 NTSC, 1 PAL
    int m_nDiscType = -1;   // radio group 1016: 0 VCD, 1 SVCD, 2 DVD

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enter inside the panel takes the typed split size; neither Enter nor Escape closes or
    // hides it.
    void OnOK() override { CommitTypedValues(); }
    void OnCancel() override {}

    // Takes the split size typed into its box, checked when it is committed (the box loses
    // the focus, Enter, Convert, another choice of the panel), never per keystroke. A value
    // out of range or an empty box is told with the range, and the box returns to the last
    // valid value of the disc type shown, which stays stored and used. False when refused.
    BOOL CommitTypedValues();
    // F1 on the panel: its own help topic.
    void WinHelp(DWORD_PTR data, UINT command = 0) override;
    const MessageMap* GetMessageMap() const override;

    // 1, 2 VCD; 4, 5 SVCD; 6, 7 DVD (NTSC, PAL), from the two radio indexes.
    int GetTargetType() const;

    // The panel's part of every disc clip, after SourceFile: target type, Multiplex (false for
    // DVD), no VBR, no alternate mode, and for a split DVD job the bitrates 224 and 6000.
    void SetupDiscJob(CPswrightObj& pswright);

    void OnRadioVcd() { OnDiscType(0); }
    void OnRadioSvcd() { OnDiscType(1); }
    void OnRadioDvd() { OnDiscType(2); }
    void OnRadioNtsc() { OnTVType(0); }
    void OnRadioPal() { OnTVType(1); }
    void OnKillFocusSplitSize() { CommitTypedValues(); }
    void OnSplit();

private:
    void OnDiscType(int discType);
    void OnTVType(int tvType);
    // Reads the controls back, sets the width and height of (disc type, standard), writes.
    void ShowFrameSize();
    BOOL Exchange(BOOL saveAndValidate);
    int m_nLockout = 0;
    bool m_bCommitting = false;  // a refusal's message box is up
};
