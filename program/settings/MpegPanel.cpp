/*
 * Keeps the MPEG panel's choices in theSettings.Mpeg and turns them into encoder calls. Lists,
 * radio buttons and slider store a change straight from their handlers, while the two bitrate
 * boxes pass through CommitTypedValues, which stores both numbers or puts both back. The VBR flag
 * decides which controls are enabled and which values SetupMpegJob sends. Positions in the two
 * lists are indexes into the tables of PanelRules, so the lists must be filled from those tables
 * in order.
 */
#include "settings/MpegPanel.h"

#include <string>

#include "settings/ConverterSettings.h"
#include "settings/NotifyLockout.h"
#include "settings/PanelRules.h"
#include "workbench/HelpTopic.h"

IMPLEMENT_DYNAMIC(CMpegPanel, CDialog)

namespace {
constexpr UINT kMaxAudioBitrate = 1000;
constexpr UINT kMaxVideoBitrate = 10000;
}  // namespace

CMpegPanel::CMpegPanel() : CDialog(IDD) {}

const MessageMap* CMpegPanel::GetMessageMap() const
{
    static const MessageMap map = MessageMap(CDialog::GetMessageMap())
                                      .Command(IDC_RADIO_MPEG1, &CMpegPanel::OnRadioMpeg1)
                                      .Command(IDC_RADIO_MPEG2, &CMpegPanel::OnRadioMpeg2)
                                      .Command(IDC_AUDIO_BITRATE, EN_KILLFOCUS, &CMpegPanel::OnKillFocusBitrate)
                                      .Command(IDC_VIDEO_BITRATE, EN_KILLFOCUS, &CMpegPanel::OnKillFocusBitrate)
                                      .Command(IDC_MPEG_SIZE, CBN_SELCHANGE, &CMpegPanel::OnSelChangeSize)
                                      .Command(IDC_MPEG_FRAMERATE, CBN_SELCHANGE, &CMpegPanel::OnSelChangeFramerate)
                                      .Command(IDC_VBR_MODE, &CMpegPanel::OnVBRMode);
    return &map;
}

void CMpegPanel::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MPEG_QUALITY, m_QualitySlider);
    DDX_Control(pDX, IDC_MPEG_SIZE, m_SizeList);
    DDX_Control(pDX, IDC_MPEG_FRAMERATE, m_FramerateList);
    DDX_Check(pDX, IDC_VBR_MODE, m_bVBRMode);
    DDX_Text(pDX, IDC_AUDIO_BITRATE, m_nAudioBitrate);
    // Audio is checked before video, so a refused audio bitrate ends the exchange with the video
    // box and the radio group unread. The VBR check box comes earlier and has been read by then.
    DDV_MinMaxUInt(pDX, m_nAudioBitrate, 1, kMaxAudioBitrate);
    DDX_Text(pDX, IDC_VIDEO_BITRATE, m_nVideoBitrate);
    DDV_MinMaxUInt(pDX, m_nVideoBitrate, 1, kMaxVideoBitrate);
    DDX_Radio(pDX, IDC_RADIO_MPEG1, m_nMPEGType);
}

BOOL CMpegPanel::Exchange(BOOL saveAndValidate)
{
    NotifyLockout lockout(m_nLockout);
    return UpdateData(saveAndValidate);
}

BOOL CMpegPanel::OnInitDialog()
{
    {
        // The base call already moves the members' initial values into the controls. The lockout
        // keeps a notification raised by that from starting a commit before the stored bitrates
        // are loaded.
        NotifyLockout lockout(m_nLockout);
        CDialog::OnInitDialog();
    }

    m_QualitySlider.SetRange(0, 100, FALSE);
    m_QualitySlider.SetLineSize(1);
    m_QualitySlider.SetPageSize(1);
    m_QualitySlider.SetTicFreq(10);
    m_QualitySlider.SetPos(theSettings.Mpeg.Qulity);

    for (const OutputSize& size : OutputSizeTable()) m_SizeList.AddString(size.text);
    for (const OutputFrameRate& rate : MpegFrameRateTable()) m_FramerateList.AddString(rate.text);
    // An index can be selected only after the loops above have added the entries.
    m_SizeList.SetCurSel(theSettings.Mpeg.WidthHeightIndex);
    m_FramerateList.SetCurSel(theSettings.Mpeg.FramerateIndex);

    m_nMPEGType = theSettings.Mpeg.MPEGType;
    m_bVBRMode = theSettings.Mpeg.IsVBRMode;
    m_nAudioBitrate = static_cast<UINT>(theSettings.Mpeg.AudioRate);
    m_nVideoBitrate = static_cast<UINT>(theSettings.Mpeg.VideoRate);
    // Works from m_bVBRMode, so it has to follow the assignment above.
    EnableByVBRMode();
    SetDlgItemText(IDC_MPEG_QUALITY_TEXT, QualityText(theSettings.Mpeg.Qulity));
    Exchange(FALSE);
    return TRUE;
}

void CMpegPanel::EnableByVBRMode()
{
    GetDlgItem(IDC_VIDEO_BITRATE)->EnableWindow(m_bVBRMode == 0);
    GetDlgItem(IDC_AUDIO_BITRATE)->EnableWindow(m_bVBRMode == 0);
    m_QualitySlider.EnableWindow(m_bVBRMode != 0);
}

// Stores the type without reading the controls, so m_nMPEGType keeps its former value until the
// next read-back. Take the current type from theSettings, as SetupMpegJob does.
void CMpegPanel::OnRadioMpeg1()
{
    theSettings.Mpeg.MPEGType = 0;
}

void CMpegPanel::OnRadioMpeg2()
{
    theSettings.Mpeg.MPEGType = 1;
}

BOOL CMpegPanel::CommitTypedValues()
{
    if (m_nLockout || m_bCommitting) return TRUE;
    m_bCommitting = true;
    // The framework's read-back checks both boxes and tells the range of the first refused.
    const BOOL ok = Exchange(TRUE);
    if (ok) {
        theSettings.Mpeg.AudioRate = static_cast<int>(m_nAudioBitrate);
        theSettings.Mpeg.VideoRate = static_cast<int>(m_nVideoBitrate);
    } else {
        // Only the two boxes go back: the other controls keep what the user just did.
        m_nAudioBitrate = static_cast<UINT>(theSettings.Mpeg.AudioRate);
        m_nVideoBitrate = static_cast<UINT>(theSettings.Mpeg.VideoRate);
        NotifyLockout lockout(m_nLockout);
        SetDlgItemText(IDC_AUDIO_BITRATE, std::to_string(m_nAudioBitrate));
        SetDlgItemText(IDC_VIDEO_BITRATE, std::to_string(m_nVideoBitrate));
    }
    m_bCommitting = false;
    return ok;
}

void CMpegPanel::OnSelChangeSize()
{
    theSettings.Mpeg.WidthHeightIndex = m_SizeList.GetCurSel();
}

void CMpegPanel::OnSelChangeFramerate()
{
    theSettings.Mpeg.FramerateIndex = m_FramerateList.GetCurSel();
}

void CMpegPanel::OnVBRMode()
{
    CommitTypedValues();
    // After a refusal the boxes hold the stored bitrates again, so this read checks those. It must
    // come before the two lines below, which use the flag it reads.
    Exchange(TRUE);
    theSettings.Mpeg.IsVBRMode = m_bVBRMode;
    EnableByVBRMode();
}

void CMpegPanel::OnHScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    // The slider's position is not part of the data exchange; this handler is what carries it into
    // the settings and the percentage text.
    theSettings.Mpeg.Qulity = m_QualitySlider.GetPos();
    SetDlgItemText(IDC_MPEG_QUALITY_TEXT, QualityText(theSettings.Mpeg.Qulity));
    CDialog::OnHScroll(code, pos, scrollBar);
}

// Asks the list itself, not the settings. Position 14 gives 640; no selection, reported as -1,
// gives 0, the same as "Original".
int CMpegPanel::GetOutputWidth() const
{
    return OutputWidthAt(m_SizeList.GetCurSel());
}

int CMpegPanel::GetOutputHeight() const
{
    return OutputHeightAt(m_SizeList.GetCurSel());
}

double CMpegPanel::GetOutputFrameRate() const
{
    return FrameRateAt(MpegFrameRateTable(), m_FramerateList.GetCurSel());
}

void CMpegPanel::SetupMpegJob(CPswrightObj& pswright)
{
    // Type 0 stays 0, and any other stored type becomes 3.
    pswright.SetTargetType(theSettings.Mpeg.MPEGType == 0 ? 0 : 3);
    pswright.SetOutputFrameRate(GetOutputFrameRate());
    pswright.SetOutputWidth(GetOutputWidth());
    pswright.SetOutputHeight(GetOutputHeight());
    // The flag is set in both branches, so a mode left on the encoder by an earlier job does not
    // carry over. Quality goes out with VBR alone, the bitrates without it.
    if (theSettings.Mpeg.IsVBRMode != 0) {
        pswright.SetVariableBitrate(TRUE);
        pswright.SetQuality(theSettings.Mpeg.Qulity);
    } else {
        pswright.SetVariableBitrate(FALSE);
        // These are the members, not the text in the boxes: a number still being typed counts only
        // after CommitTypedValues has read it.
        pswright.SetAudioBitrate(static_cast<LONG>(m_nAudioBitrate));
        pswright.SetVideoBitrate(static_cast<LONG>(m_nVideoBitrate));
    }
}

void CMpegPanel::WinHelp(DWORD_PTR, UINT)
{
    ShowHelpTopic(kHelpMpegPanel);
}
