// CMpegPanel: the settings panel for plain MPEG output (template 163), a child dialog of the
// main window shown while that format is chosen: MPEG-I or MPEG-II, size, frame rate, and
// fixed bitrates or a variable bitrate driven by a quality percentage. Keeps the choices in
// theSettings.Mpeg (every change stored at once) and sets up each MPEG job on the encoder.
//
// Ownership: a member of the main window, which creates its window.
// Threads: user-interface thread.
#pragma once

#include "encoders/PswrightObj.h"
#include "resources/resource.h"
#include "ui/controls.h"
#include "ui/dialog.h"

class CMpegPanel : public CDialog {
    DECLARE_DYNAMIC(CMpegPanel)
public:
    static constexpr UINT IDD = IDD_MPEG_PANEL;
    CMpegPanel();

    CSliderCtrl m_QualitySlider;  // 1055
    CComboBox m_SizeList;         // 1048
    CComboBox m_FramerateList;    // 1079
    int m_bVBRMode = 0;           // 1054
    UINT m_nAudioBitrate = 0;     // 1053, kbit/s; the last valid value taken from the box
    UINT m_nVideoBitrate = 0;     // 1052
    int m_nMPEGType = 0;          // radio group 1081: 0 MPEG-I, 1 MPEG-II

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enter inside the panel takes the typed bitrates; neither Enter nor Escape closes or
    // hides it.
    void OnOK() override { CommitTypedValues(); }
    void OnCancel() override {}

    // Takes the values typed into the bitrate boxes, checked when they are committed (the box
    // loses the focus, Enter, Convert), never per keystroke. A value out of range or an empty
    // box is told with the range, and the box returns to the last valid value, which stays
    // stored and used. False when a value was refused.
    BOOL CommitTypedValues();
    // F1 on the panel: its own help topic.
    void WinHelp(DWORD_PTR data, UINT command = 0) override;
    const MessageMap* GetMessageMap() const override;
    void OnHScroll(UINT code, UINT pos, CWnd* scrollBar) override;

    int GetOutputWidth() const;
    int GetOutputHeight() const;
    double GetOutputFrameRate() const;

    // The panel's part of an MPEG job, after Multiplex, AlternateMode and SourceFile: target
    // type 0 or 3, frame rate, width, height, then either VBR with the quality or fixed
    // bitrates (the values last read back from the boxes).
    void SetupMpegJob(CPswrightObj& pswright);

    void OnRadioMpeg1();
    void OnRadioMpeg2();
    void OnKillFocusBitrate() { CommitTypedValues(); }
    void OnSelChangeSize();
    void OnSelChangeFramerate();
    void OnVBRMode();

private:
    // The bitrate boxes while the flag is 0, the slider while it is not.
    void EnableByVBRMode();
    BOOL Exchange(BOOL saveAndValidate);
    int m_nLockout = 0;
    bool m_bCommitting = false;  // a refusal's message box is up
};
