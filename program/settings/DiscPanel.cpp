/*
 * Keeps the disc panel's controls, its members and theSettings.Vcd in step and passes the outcome
 * to the encoder. A click on a disc type or TV standard first commits the typed split size, then
 * reads the controls, recomputes the frame size and stores the choice. Value transfers raise
 * m_nLockout, so CommitTypedValues returns at once if a notification arrives in the middle of one.
 * SetupDiscJob turns the two radio indexes into a target type.
 */
#include "settings/DiscPanel.h"

#include <string>

#include "settings/ConverterSettings.h"
#include "settings/NotifyLockout.h"
#include "settings/PanelRules.h"
#include "ui/skin.h"
#include "workbench/DiscClips.h"
#include "workbench/HelpTopic.h"

IMPLEMENT_DYNAMIC(CDiscPanel, CDialog)

namespace {
constexpr UINT kMaxSplitSize = 4096;
}  // namespace

CDiscPanel::CDiscPanel() : CDialog(IDD) {}

const MessageMap* CDiscPanel::GetMessageMap() const
{
    static const MessageMap map = MessageMap(CDialog::GetMessageMap())
                                      .Command(IDC_RADIO_VCD, &CDiscPanel::OnRadioVcd)
                                      .Command(IDC_RADIO_SVCD, &CDiscPanel::OnRadioSvcd)
                                      .Command(IDC_RADIO_DVD, &CDiscPanel::OnRadioDvd)
                                      .Command(IDC_RADIO_NTSC, &CDiscPanel::OnRadioNtsc)
                                      .Command(IDC_RADIO_PAL, &CDiscPanel::OnRadioPal)
                                      .Command(IDC_SPLIT_SIZE, EN_KILLFOCUS, &CDiscPanel::OnKillFocusSplitSize)
                                      .Command(IDC_SPLIT, &CDiscPanel::OnSplit);
    return &map;
}

void CDiscPanel::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_SPLIT, m_bSplitSize);
    DDX_Text(pDX, IDC_SPLIT_SIZE, m_nSplitSize);
    // The check must directly follow the read of its own box. When it refuses a value the exchange
    // ends there, and the radio groups below are not read.
    DDV_MinMaxUInt(pDX, m_nSplitSize, 1, kMaxSplitSize);
    DDX_Text(pDX, IDC_DISC_WIDTH, m_nWidth);
    DDX_Text(pDX, IDC_DISC_HEIGHT, m_nHeight);
    DDX_Radio(pDX, IDC_RADIO_NTSC, m_nTVType);
    DDX_Radio(pDX, IDC_RADIO_VCD, m_nDiscType);
}

BOOL CDiscPanel::Exchange(BOOL saveAndValidate)
{
    NotifyLockout lockout(m_nLockout);
    return UpdateData(saveAndValidate);
}

BOOL CDiscPanel::OnInitDialog()
{
    {
        NotifyLockout lockout(m_nLockout);
        CDialog::OnInitDialog();
    }
    m_nDiscType = theSettings.Vcd.CDType;
    m_nTVType = theSettings.Vcd.TVType;
    m_nSplitSize = static_cast<UINT>(m_nDiscType == 2 ? theSettings.Vcd.SplitSizeDVD : theSettings.Vcd.SplitSizeVCD);
    m_bSplitSize = theSettings.Vcd.IsSplitSize;
    // The loaded values must be in the controls before ShowFrameSize, which begins by reading the
    // controls back and would otherwise replace them.
    Exchange(FALSE);
    GetDlgItem(IDC_SPLIT_SIZE)->EnableWindow(m_bSplitSize == 1);
    ShowFrameSize();
    for (int frame : {IDC_DISC_TYPE_FRAME, IDC_TV_TYPE_FRAME, IDC_DISC_SIZE_FRAME}) Skin_RemoveSkin(GetDlgItem(frame));
    return TRUE;
}

void CDiscPanel::ShowFrameSize()
{
    Exchange(TRUE);
    // For a TV type other than 0 or 1 this writes nothing, and the width and height stay as they
    // were just read.
    DiscFrameSize(m_nDiscType, m_nTVType, &m_nWidth, &m_nHeight);
    Exchange(FALSE);
}

void CDiscPanel::OnDiscType(int discType)
{
    // Must run while m_nDiscType is still the old type, since that decides where the typed size
    // goes. With VCD shown and 650 typed, a click on DVD stores 650 in SplitSizeVCD, and the box
    // then changes to SplitSizeDVD.
    CommitTypedValues();
    m_nDiscType = discType;
    Exchange(TRUE);
    ShowFrameSize();
    // Set after ShowFrameSize, whose read-back would replace it with the old type's number still
    // in the box.
    m_nSplitSize = static_cast<UINT>(discType == 2 ? theSettings.Vcd.SplitSizeDVD : theSettings.Vcd.SplitSizeVCD);
    Exchange(FALSE);
    theSettings.Vcd.CDType = m_nDiscType;
}

void CDiscPanel::OnTVType(int tvType)
{
    CommitTypedValues();
    m_nTVType = tvType;
    Exchange(TRUE);
    ShowFrameSize();
    theSettings.Vcd.TVType = m_nTVType;
}

BOOL CDiscPanel::CommitTypedValues()
{
    // TRUE here means that this call refused nothing, not that the box was checked. m_bCommitting
    // catches the second entry that comes when the message box takes the focus from the edit.
    if (m_nLockout || m_bCommitting) return TRUE;
    m_bCommitting = true;
    // The box shows the split size of this disc type (a radio just clicked is read below).
    const int discType = m_nDiscType;
    int& stored = discType == 2 ? theSettings.Vcd.SplitSizeDVD : theSettings.Vcd.SplitSizeVCD;
    const BOOL ok = Exchange(TRUE);
    if (ok) {
        stored = static_cast<int>(m_nSplitSize);
    } else {
        // Only the box goes back: the other controls keep what the user just did.
        m_nSplitSize = static_cast<UINT>(stored);
        NotifyLockout lockout(m_nLockout);
        SetDlgItemText(IDC_SPLIT_SIZE, std::to_string(m_nSplitSize));
    }
    // The exchange may have read a radio button that was just clicked. Putting the old type back
    // leaves the switch to OnDiscType; otherwise another commit before it would store the old
    // type's size under the new one.
    m_nDiscType = discType;
    m_bCommitting = false;
    return ok;
}

void CDiscPanel::OnSplit()
{
    CommitTypedValues();
    // A refused commit has put the stored size back into the box, so this second read checks that
    // number and not the refused one.
    Exchange(TRUE);
    GetDlgItem(IDC_SPLIT_SIZE)->EnableWindow(m_bSplitSize == 1);
    theSettings.Vcd.IsSplitSize = m_bSplitSize;
}

int CDiscPanel::GetTargetType() const
{
    return DiscTargetType(m_nDiscType, m_nTVType);
}

void CDiscPanel::SetupDiscJob(CPswrightObj& pswright)
{
    const int targetType = GetTargetType();
    pswright.SetTargetType(targetType);
    pswright.SetMultiplex(IsMultiplexedTarget(targetType) ? TRUE : FALSE);
    pswright.SetVariableBitrate(FALSE);
    pswright.SetAlternateMode(FALSE);
    // Bitrates are set for a split DVD job alone; in the other cases this method leaves the
    // encoder's bitrates as they are.
    if (theSettings.Vcd.IsSplitSize == 1 && IsDvdTarget(targetType)) {
        pswright.SetAudioBitrate(kSplitDvdAudioBitrate);
        pswright.SetVideoBitrate(kSplitDvdVideoBitrate);
    }
}

void CDiscPanel::WinHelp(DWORD_PTR, UINT)
{
    ShowHelpTopic(kHelpDiscPanel);
}
