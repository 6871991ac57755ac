// CAviPanel: the settings panel for AVI output (template 162), a child dialog of the main
// window shown while that format is chosen. It offers Riffwright's video and audio
// compressors, an output size and an output frame rate, keeps the choices in theSettings.Avi
// (every change stored at once) and sets up each AVI job on the encoder.
//
// Ownership: a member of the main window, which creates its window; it reaches Riffwright
// through that parent. Codec objects are fetched for each read and released right after.
// Threads: user-interface thread.
#pragma once

#include "encoders/RiffwrightObj.h"
#include "resources/resource.h"
#include "ui/controls.h"
#include "ui/dialog.h"

class CAviPanel : public CDialog {
    DECLARE_DYNAMIC(CAviPanel)
public:
    static constexpr UINT IDD = IDD_AVI_PANEL;
    CAviPanel();

    CComboBox m_FramerateList;   // 1079
    CComboBox m_SizeList;        // 1080
    CComboBox m_AudioCodecList;  // 1059
    CComboBox m_VideoCodecList;  // 1056

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enter and Escape inside a panel neither close nor hide it.
    void OnOK() override {}
    void OnCancel() override {}
    // F1 on the panel: its own help topic.
    void WinHelp(DWORD_PTR data, UINT command = 0) override;
    const MessageMap* GetMessageMap() const override;

    // From the current selections (no selection: 0, the source's size or rate).
    int GetOutputWidth() const;
    int GetOutputHeight() const;
    double GetOutputFrameRate() const;

    // The panel's part of an AVI job, after SourceFile: height, width, frame rate, then the
    // audio and the video codec objects of the stored indexes (each released after the call).
    // A stored index beyond Riffwright's list hands a codec object that views no entry, from
    // which Riffwright takes no compressor: that stream is written uncompressed.
    void SetupAviJob(CRiffwrightObj& riffwright);

    void OnSelChangeVideoCodec();
    void OnSelChangeAudioCodec();
    void OnSelChangeSize();
    void OnSelChangeFramerate();
    // Riffwright's about and configuration frames of the selected video codec, owned by the
    // main window.
    void OnCodecAbout();
    void OnCodecSetting();

private:
    CRiffwrightObj& Riffwright() const;
    // "About" and "Setting" follow the pages of the stored video codec.
    void UpdateButtons();
};
