// CCustomProfileDlg: the custom WMV profile (template 166, "Custom Profile Settings"): frame
// rate, key frame and quality, the WMV encoder's audio codec with its formats and its video
// codec. Its lists are filled by the encoder's CodecFound and AudioFormatFound events, which
// the encoder raises during ListCodecs and ListAudioFormats and the main window hands on to
// OnCodecFound / OnAudioFormatFound. OK stores everything in theSettings.Wmv; the two codec
// handlers store their choice at once, so a codec picked before Cancel stays chosen.
//
// Ownership: one object for the program's run (a member of the WMV panel), shown modally;
// its window exists only while shown. It reaches the encoder through the application's main
// window. Threads: user-interface thread.
#pragma once

#include <string>
#include <vector>

#include "encoders/AsfwrightObj.h"
#include "resources/resource.h"
#include "ui/controls.h"
#include "ui/dialog.h"

class CCustomProfileDlg : public CDialog {
    DECLARE_DYNAMIC(CCustomProfileDlg)
public:
    static constexpr UINT IDD = IDD_CUSTOM_PROFILE;
    explicit CCustomProfileDlg(CWnd* parent = nullptr);

    CSliderCtrl m_QualitySlider;  // 1070
    CComboBox m_VideoCodecList;   // 1073
    CComboBox m_AudioFormatList;  // 1072
    CComboBox m_AudioCodecList;   // 1068
    // Position n of a codec list is entry n of its two arrays.
    std::vector<std::string> m_VideoCodecNames;
    std::vector<std::string> m_VideoCodecIds;
    std::vector<std::string> m_AudioCodecNames;
    std::vector<std::string> m_AudioCodecIds;
    double m_dFrameRate = 0;  // 1067
    int m_nKeyFrame = 0;      // 1069
    int m_nQuality = 0;       // 1071

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // F1: the custom profile's help topic.
    void WinHelp(DWORD_PTR data, UINT command = 0) override;
    const MessageMap* GetMessageMap() const override;
    void OnHScroll(UINT code, UINT pos, CWnd* scrollBar) override;

    // The encoder's announcements while the dialog is open (ignored otherwise): kind 0 an audio
    // codec, any other kind a video codec; a format's description.
    void OnCodecFound(LONG kind, const std::string& name, const std::string& identifier);
    void OnAudioFormatFound(const std::string& description);

    void OnSelChangeAudioCodec();
    void OnSelChangeVideoCodec();
    void OnSelChangeAudioFormat() {}

private:
    CAsfwrightObj& Asfwright() const;
};
