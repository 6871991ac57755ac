/*
 * Links four combo boxes to theSettings.Avi and to the AVI encoder. OnInitDialog fills the lists,
 * settles the compressor indexes and restores the selections; from then on the selection handlers
 * write each new position back. A position in a codec list doubles as the index into the encoder's
 * catalogue, so names must be added in catalogue order and the lists must stay unsorted.
 * SetupAviJob takes size and frame rate from the live lists but the codecs from the stored
 * indexes, so the panel's window has to exist before a job is set up.
 */
#include "settings/AviPanel.h"

#include <string>
#include <vector>

#include "encoders/AVICodecDriver.h"
#include "settings/ConverterSettings.h"
#include "settings/PanelRules.h"
#include "workbench/ConverterWindow.h"
#include "workbench/HelpTopic.h"

IMPLEMENT_DYNAMIC(CAviPanel, CDialog)

CAviPanel::CAviPanel() : CDialog(IDD) {}

const MessageMap* CAviPanel::GetMessageMap() const
{
    // Built on the first call and shared by all instances; the base class's map is passed in as
    // the one it extends.
    static const MessageMap map = MessageMap(CDialog::GetMessageMap())
                                      .Command(IDC_VIDEO_CODEC, CBN_SELCHANGE, &CAviPanel::OnSelChangeVideoCodec)
                                      .Command(IDC_AUDIO_CODEC, CBN_SELCHANGE, &CAviPanel::OnSelChangeAudioCodec)
                                      .Command(IDC_AVI_SIZE, CBN_SELCHANGE, &CAviPanel::OnSelChangeSize)
                                      .Command(IDC_AVI_FRAMERATE, CBN_SELCHANGE, &CAviPanel::OnSelChangeFramerate)
                                      .Command(IDC_CODEC_ABOUT, &CAviPanel::OnCodecAbout)
                                      .Command(IDC_CODEC_SETTING, &CAviPanel::OnCodecSetting);
    return &map;
}

void CAviPanel::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AVI_FRAMERATE, m_FramerateList);
    DDX_Control(pDX, IDC_AVI_SIZE, m_SizeList);
    DDX_Control(pDX, IDC_AUDIO_CODEC, m_AudioCodecList);
    DDX_Control(pDX, IDC_VIDEO_CODEC, m_VideoCodecList);
}

// The cast goes from the parent window to the interface it implements. It yields null both for a
// missing parent and for one without the interface, and both cases throw, so callers use the
// reference unchecked.
CRiffwrightObj& CAviPanel::Riffwright() const
{
    auto* mainWindow = dynamic_cast<IConverterWindow*>(GetParent());
    if (!mainWindow) AfxThrowDispatchException(E_NOINTERFACE, DISPID_UNKNOWN);
    return mainWindow->GetRiffwright();
}

BOOL CAviPanel::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the combo members to their windows; the
    // AddString calls below need that.
    CDialog::OnInitDialog();

    // The size and rate lists' fixed entries (what the template's list items hold).
    for (const OutputSize& size : OutputSizeTable()) m_SizeList.AddString(size.text);
    for (const OutputFrameRate& rate : AviFrameRateTable()) m_FramerateList.AddString(rate.text);

    CRiffwrightObj& riffwright = Riffwright();
    std::vector<std::string> audioNames;
    for (LONG i = 0; i < riffwright.GetCodecCount(convCategoryAudio); ++i) {
        std::string name = IAVICodec(riffwright.GetAudioCodec(i)).GetCodecName();
        m_AudioCodecList.AddString(name);
        audioNames.push_back(name);
    }
    // -1 means that no choice was ever stored, so one is made from the names, which were collected
    // in catalogue order. Any other value, 2 for instance, is kept as it is.
    if (theSettings.Avi.AudioCompressorIndex == -1)
        theSettings.Avi.AudioCompressorIndex = ChooseAudioCompressor(audioNames);
    m_AudioCodecList.SetCurSel(theSettings.Avi.AudioCompressorIndex);

    std::vector<std::string> videoNames;
    for (LONG i = 0; i < riffwright.GetCodecCount(convCategoryVideo); ++i) {
        std::string name = IAVICodec(riffwright.GetVideoCodec(i)).GetCodecName();
        m_VideoCodecList.AddString(name);
        videoNames.push_back(name);
    }
    if (theSettings.Avi.VideoCompressorIndex == -1)
        theSettings.Avi.VideoCompressorIndex = ChooseVideoCompressor(videoNames);
    m_VideoCodecList.SetCurSel(theSettings.Avi.VideoCompressorIndex);

    // Has to follow the choice above: while the stored video index is still -1, this would ask the
    // encoder for entry -1.
    UpdateButtons();
    m_SizeList.SetCurSel(theSettings.Avi.WidthHeightIndex);
    m_FramerateList.SetCurSel(theSettings.Avi.FramerateIndex);
    return TRUE;
}

// Works from the stored index and not from the list's selection, so a handler must store the new
// position before calling this.
void CAviPanel::UpdateButtons()
{
    CRiffwrightObj& riffwright = Riffwright();
    const LONG index = theSettings.Avi.VideoCompressorIndex;
    GetDlgItem(IDC_CODEC_ABOUT)->EnableWindow(IAVICodec(riffwright.GetVideoCodec(index)).GetHasAboutPage());
    GetDlgItem(IDC_CODEC_SETTING)->EnableWindow(IAVICodec(riffwright.GetVideoCodec(index)).GetHasConfigPage());
}

int CAviPanel::GetOutputWidth() const
{
    return OutputWidthAt(m_SizeList.GetCurSel());
}

int CAviPanel::GetOutputHeight() const
{
    return OutputHeightAt(m_SizeList.GetCurSel());
}

double CAviPanel::GetOutputFrameRate() const
{
    return FrameRateAt(AviFrameRateTable(), m_FramerateList.GetCurSel());
}

void CAviPanel::OnSelChangeVideoCodec()
{
    theSettings.Avi.VideoCompressorIndex = m_VideoCodecList.GetCurSel();
    UpdateButtons();
}

void CAviPanel::OnSelChangeAudioCodec()
{
    theSettings.Avi.AudioCompressorIndex = m_AudioCodecList.GetCurSel();
    UpdateButtons();
}

void CAviPanel::OnSelChangeSize()
{
    theSettings.Avi.WidthHeightIndex = m_SizeList.GetCurSel();
}

void CAviPanel::OnSelChangeFramerate()
{
    theSettings.Avi.FramerateIndex = m_FramerateList.GetCurSel();
}

void CAviPanel::OnCodecAbout()
{
    CRiffwrightObj& riffwright = Riffwright();
    // The box is asked for by GUID, not by index, so the codec object is fetched only to read that
    // text. The temporary driver is gone at the end of this statement, before the box opens.
    std::string guid = IAVICodec(riffwright.GetVideoCodec(theSettings.Avi.VideoCompressorIndex)).GetGuid();
    riffwright.ShowCodecAboutBox(HandleToLong(GetParent()->GetSafeHwnd()), guid);
}

void CAviPanel::OnCodecSetting()
{
    CRiffwrightObj& riffwright = Riffwright();
    std::string guid = IAVICodec(riffwright.GetVideoCodec(theSettings.Avi.VideoCompressorIndex)).GetGuid();
    riffwright.ShowCodecConfigBox(HandleToLong(GetParent()->GetSafeHwnd()), guid);
}

void CAviPanel::SetupAviJob(CRiffwrightObj& riffwright)
{
    riffwright.SetOutputHeight(GetOutputHeight());
    riffwright.SetOutputWidth(GetOutputWidth());
    riffwright.SetOutputFPS(GetOutputFrameRate());
    {
        // The ComPtr keeps the object alive during the call, which gets only a raw pointer; the
        // block then releases it before the video codec is fetched.
        ComPtr<IDispatch> audio = riffwright.GetAudioCodec(theSettings.Avi.AudioCompressorIndex);
        riffwright.SetCurrentAudioCodec(audio.Get());
    }
    ComPtr<IDispatch> video = riffwright.GetVideoCodec(theSettings.Avi.VideoCompressorIndex);
    riffwright.SetCurrentVideoCodec(video.Get());
}

void CAviPanel::WinHelp(DWORD_PTR, UINT)
{
    ShowHelpTopic(kHelpAviPanel);
}
