/*
 * Edits the custom WMV profile held in theSettings.Wmv. The dialog asks the encoder control to
 * list codecs and audio formats, and the entries come in through OnCodecFound and
 * OnAudioFormatFound, which fill the combo boxes and the parallel name and identifier arrays. A
 * list position is the key to everything: it selects the array entries and is itself stored as the
 * index. Codec choices are stored as soon as they change; frame rate, key frame, quality and audio
 * format are stored in OnOK.
 */
#include "settings/CustomProfileDlg.h"

#include "settings/ConverterSettings.h"
#include "ui/app.h"
#include "workbench/ConverterWindow.h"
#include "workbench/HelpTopic.h"

IMPLEMENT_DYNAMIC(CCustomProfileDlg, CDialog)

namespace {

// The settings keep codec names and identifiers in fields of 512 characters.
std::string CodecText(const std::string& text)
{
    constexpr size_t kField = 512;
    return text.size() > kField ? text.substr(0, kField) : text;
}

// A position outside the array, such as -1 for no selection or 3 with three entries, gives a
// shared empty string. That string is static, so the returned reference stays valid; otherwise it
// refers into the caller's array.
const std::string& EntryAt(const std::vector<std::string>& entries, int position)
{
    static const std::string none;
    return position >= 0 && static_cast<size_t>(position) < entries.size() ? entries[position] : none;
}

}  // namespace

CCustomProfileDlg::CCustomProfileDlg(CWnd* parent) : CDialog(IDD, parent) {}

const MessageMap* CCustomProfileDlg::GetMessageMap() const
{
    static const MessageMap map =
        MessageMap(CDialog::GetMessageMap())
            .Command(IDC_CUSTOM_AUDIO_CODEC, CBN_SELCHANGE, &CCustomProfileDlg::OnSelChangeAudioCodec)
            .Command(IDC_CUSTOM_VIDEO_CODEC, CBN_SELCHANGE, &CCustomProfileDlg::OnSelChangeVideoCodec)
            .Command(IDC_CUSTOM_AUDIO_FORMAT, CBN_SELCHANGE, &CCustomProfileDlg::OnSelChangeAudioFormat);
    return &map;
}

void CCustomProfileDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CUSTOM_QUALITY, m_QualitySlider);
    DDX_Control(pDX, IDC_CUSTOM_VIDEO_CODEC, m_VideoCodecList);
    DDX_Control(pDX, IDC_CUSTOM_AUDIO_FORMAT, m_AudioFormatList);
    DDX_Control(pDX, IDC_CUSTOM_AUDIO_CODEC, m_AudioCodecList);
    // The order of these three matters to OnOK. If the key-frame text does not parse, the frame
    // rate has already taken its new value while the quality still has its old one.
    DDX_Text(pDX, IDC_CUSTOM_FRAMERATE, m_dFrameRate);
    DDX_Text(pDX, IDC_CUSTOM_KEYFRAME, m_nKeyFrame);
    DDX_Text(pDX, IDC_CUSTOM_QUALITY_TEXT, m_nQuality);
}

CAsfwrightObj& CCustomProfileDlg::Asfwright() const
{
    // Looked up through the application's main window and not through the parent, so the dialog
    // works whichever window it was opened from.
    auto* mainWindow = dynamic_cast<IConverterWindow*>(AfxGetMainWnd());
    if (!mainWindow) AfxThrowDispatchException(E_NOINTERFACE, DISPID_UNKNOWN);
    return mainWindow->GetAsfwright();
}

BOOL CCustomProfileDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    // The lists are new with each window; the arrays follow them from empty.
    m_VideoCodecNames.clear();
    m_VideoCodecIds.clear();
    m_AudioCodecNames.clear();
    m_AudioCodecIds.clear();

    CAsfwrightObj& asfwright = Asfwright();
    // The entries must have arrived through OnCodecFound before the selections are restored,
    // because a position can only be selected once the list holds it.
    asfwright.ListCodecs(0);
    asfwright.ListCodecs(1);
    m_AudioCodecList.SetCurSel(theSettings.Wmv.AudioCodecIndex);
    m_VideoCodecList.SetCurSel(theSettings.Wmv.VideoCodecIndex);

    // Formats depend on the codec, so they are listed for the stored identifier. It belongs to the
    // restored position because both are stored together wherever the codec changes.
    asfwright.ListAudioFormats(0, theSettings.Wmv.AudioCodecIdentifier);
    m_AudioFormatList.SetCurSel(theSettings.Wmv.AudioFormatIndex);

    m_dFrameRate = theSettings.Wmv.FrameRate;
    m_nKeyFrame = theSettings.Wmv.KeyFrame;
    m_nQuality = theSettings.Wmv.Qulity;
    // The exchange made by the base call ran before the members had these values, so a second one
    // is needed to show them.
    UpdateData(FALSE);

    // The range comes before the position, since a slider limits its position to the range in
    // force.
    m_QualitySlider.SetRange(0, 100, FALSE);
    m_QualitySlider.SetLineSize(1);
    m_QualitySlider.SetPageSize(1);
    m_QualitySlider.SetTicFreq(10);
    m_QualitySlider.SetPos(m_nQuality);
    return TRUE;
}

void CCustomProfileDlg::OnCodecFound(LONG kind, const std::string& name, const std::string& identifier)
{
    // With no window open there is no list to fill, so the entry is dropped; OnInitDialog asks for
    // the codecs anew each time.
    if (!m_hWnd) return;
    if (kind != 0) {
        // The list and both arrays grow together, so entry i means the same codec in all three. A
        // sorted list would break that.
        m_VideoCodecList.AddString(name);
        m_VideoCodecNames.push_back(name);
        m_VideoCodecIds.push_back(identifier);
    } else {
        m_AudioCodecList.AddString(name);
        m_AudioCodecNames.push_back(name);
        m_AudioCodecIds.push_back(identifier);
    }
}

void CCustomProfileDlg::OnAudioFormatFound(const std::string& description)
{
    if (!m_hWnd) return;
    m_AudioFormatList.AddString(description);
}

void CCustomProfileDlg::OnSelChangeAudioCodec()
{
    const int position = m_AudioCodecList.GetCurSel();
    theSettings.Wmv.AudioCodecIndex = position;
    // The old codec's formats have to go before the new ones are listed: changing from a codec
    // with 12 formats to one with 3 would otherwise leave 15 in the list. The identifier is stored
    // first because the request below reads it from the settings.
    m_AudioFormatList.ResetContent();
    theSettings.Wmv.AudioCodecName = CodecText(EntryAt(m_AudioCodecNames, position));
    theSettings.Wmv.AudioCodecIdentifier = CodecText(EntryAt(m_AudioCodecIds, position));
    Asfwright().ListAudioFormats(0, theSettings.Wmv.AudioCodecIdentifier);
    m_AudioFormatList.SetCurSel(0);
}

void CCustomProfileDlg::OnSelChangeVideoCodec()
{
    const int position = m_VideoCodecList.GetCurSel();
    theSettings.Wmv.VideoCodecIndex = position;
    theSettings.Wmv.VideoCodecName = CodecText(EntryAt(m_VideoCodecNames, position));
    theSettings.Wmv.VideoCodecIdentifier = CodecText(EntryAt(m_VideoCodecIds, position));
}

void CCustomProfileDlg::OnHScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    // Asked of the slider itself, because the message's own position is meaningful only while the
    // thumb is being dragged.
    m_nQuality = m_QualitySlider.GetPos();
    UpdateData(FALSE);
    CDialog::OnHScroll(code, pos, scrollBar);
}

void CCustomProfileDlg::OnOK()
{
    // A number that does not parse has been reported by now; what was read before it is
    // stored all the same, and the dialog stays open.
    const BOOL valid = UpdateData(TRUE);
    theSettings.Wmv.FrameRate = m_dFrameRate;
    theSettings.Wmv.KeyFrame = m_nKeyFrame;
    theSettings.Wmv.Qulity = m_nQuality;
    // Read again although the handlers store codec changes, because a selection set by the program
    // sends no change message. If the user leaves the restored codecs alone, this is where their
    // names and identifiers are stored.
    const int audio = m_AudioCodecList.GetCurSel();
    theSettings.Wmv.AudioCodecIndex = audio;
    theSettings.Wmv.AudioFormatIndex = m_AudioFormatList.GetCurSel();
    theSettings.Wmv.AudioCodecName = CodecText(EntryAt(m_AudioCodecNames, audio));
    theSettings.Wmv.AudioCodecIdentifier = CodecText(EntryAt(m_AudioCodecIds, audio));
    const int video = m_VideoCodecList.GetCurSel();
    theSettings.Wmv.VideoCodecIndex = video;
    theSettings.Wmv.VideoCodecName = CodecText(EntryAt(m_VideoCodecNames, video));
    theSettings.Wmv.VideoCodecIdentifier = CodecText(EntryAt(m_VideoCodecIds, video));
    // Closes the dialog directly, since the exchange with the controls has already been made
    // above.
    if (valid) EndDialog(IDOK);
}

void CCustomProfileDlg::WinHelp(DWORD_PTR, UINT)
{
    ShowHelpTopic(kHelpCustomProfile);
}
