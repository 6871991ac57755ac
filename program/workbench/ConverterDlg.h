// CConverterDlg: the main window (template 102): toolbar, source list, output folder row,
// output-format selector with its four panels, progress area and the three hosted encoder
// controls. Start-up runs it modally; the program ends when it closes.
//
// Ownership: owns the source list, the panels and (through their control sites) the encoder
// controls; the wrappers live as long as the window. The fields are the window's state that
// the list, naming and conversion commands work on, through IConverterWindow.
// Threads: the user-interface thread; encoder events arrive on it through the event table.
#pragma once

#include <string>
#include <vector>

#include "encoders/AsfwrightObj.h"
#include "encoders/PswrightObj.h"
#include "encoders/RiffwrightObj.h"
#include "resources/resource.h"
#include "settings/AviPanel.h"
#include "settings/DiscPanel.h"
#include "settings/MpegPanel.h"
#include "settings/WmvPanel.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/olecontrol.h"
#include "widgets/CaptionProgress.h"
#include "widgets/IconButton.h"
#include "workbench/ConversionDriver.h"
#include "workbench/ConverterWindow.h"
#include "workbench/MainWindowLayout.h"
#include "workbench/SourceItem.h"
#include "workbench/SourceList.h"

class CConverterDlg : public CDialog, public IConverterWindow {
    DECLARE_DYNAMIC(CConverterDlg)
public:
    static constexpr UINT IDD = IDD_CONVERTER_DIALOG;
    explicit CConverterDlg(CWnd* parent = nullptr);
    ~CConverterDlg() override;

    // --- state --------------------------------------------------------------------------
    std::vector<SourceItem> m_SourceList;  // the jobs, in list-view order
    CAviPanel m_AviPanel;
    CMpegPanel m_MpegPanel;
    CDiscPanel m_DiscPanel;
    CWmvPanel m_WmvPanel;
    int m_nShutPC = 0;               // check box 1025
    CString m_strOutputPath;         // edit 1014
    CRiffwrightObj m_RiffwrightObj;  // control 1060
    CPswrightObj m_PswrightObj;      // control 1030
    CAsfwrightObj m_AsfwrightObj;    // control 1062
    int m_nFormatIndex = -1;         // radio group 1084: 0 AVI, 1 MPEG, 2 disc, 3 WMV
    HICON m_hIcon = nullptr;
    int m_bStopRequested = 0;
    int m_bConverting = 0;  // a run is in progress
    CImageList m_StatusImageList;
    int m_nSelectedIndex = -1;

    CListCtrl m_VideoList;            // 1010
    CCaptionProgress m_Progress;      // 1031
    CCaptionProgress m_ListProgress;  // the whole list's bar
    CIconButton m_btnAdd, m_btnRemove, m_btnConvert, m_btnAbout, m_btnHome, m_btnHelp, m_btnExit, m_btnBrowse;

    // The source list's commands and the conversion driver, working on the fields above.
    CSourceList m_SourceListCommands{*this};
    CConversionDriver m_Driver{*this};

    // The panel of format `index` (0 to 3), or null.
    CDialog* GetPanel(int index) override;
    // Hides every panel, shows panel `index`, makes it the format index and OutputFormat.
    void SelectFormat(int index);

    // --- IConverterWindow: the fields above, for the driver, the list and the panels ------------
    CDialog& GetMainWindow() override { return *this; }
    std::vector<SourceItem>& GetSourceItems() override { return m_SourceList; }
    CListCtrl& GetVideoList() override { return m_VideoList; }
    const std::string& GetOutputPath() const override { return m_strOutputPath; }
    void SetOutputPath(const std::string& folder) override { m_strOutputPath = folder; }
    int GetFormatIndex() const override { return m_nFormatIndex; }
    int GetSelectedIndex() const override { return m_nSelectedIndex; }
    void SetSelectedIndex(int index) override { m_nSelectedIndex = index; }
    bool IsConverting() const override { return m_bConverting != 0; }
    void SetConverting(bool converting) override { m_bConverting = converting ? 1 : 0; }
    bool IsStopRequested() const override { return m_bStopRequested != 0; }
    void SetStopRequested(bool requested) override { m_bStopRequested = requested ? 1 : 0; }
    CRiffwrightObj& GetRiffwright() override { return m_RiffwrightObj; }
    CPswrightObj& GetPswright() override { return m_PswrightObj; }
    CAsfwrightObj& GetAsfwright() override { return m_AsfwrightObj; }
    CAviPanel& GetAviPanel() override { return m_AviPanel; }
    CMpegPanel& GetMpegPanel() override { return m_MpegPanel; }
    CDiscPanel& GetDiscPanel() override { return m_DiscPanel; }
    CWmvPanel& GetWmvPanel() override { return m_WmvPanel; }
    void SetItemStatus(int index, int status) override { m_SourceListCommands.SetItemStatus(index, status); }
    void ShowSelectedEntryNote() override { m_Driver.ShowSelectedEntryNote(); }
    CCaptionProgress& GetJobProgress() override { return m_Progress; }
    CCaptionProgress& GetListProgress() override { return m_ListProgress; }

    // --- framework overrides ---------------------------------------------------------------
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Enter and Escape never close the window.
    void OnOK() override {}
    void OnCancel() override {}
    // The close box: as Exit.
    void OnClose() override;
    // Saves the settings (when they were loaded), then the framework's handling.
    void OnDestroy() override;
    void OnSysCommand(UINT id, LPARAM lParam) override;
    // F1: as Help.
    void WinHelp(DWORD_PTR data, UINT command = 0) override;
    // The list takes the room of a larger window (the layout follows it).
    void OnSize(UINT type, int cx, int cy) override;
    // The driver's timers (98 progress, 97 next AVI job).
    void OnTimer(UINT_PTR id) override;
    // Files dropped from a file manager join the source list as Add's chosen files do.
    void OnDropFiles(const std::vector<std::string>& paths) override;

    const MessageMap* GetMessageMap() const override;
    const EventSinkMap* GetEventSinkMap() const override;

    // --- commands ------------------------------------------------------------------------------
    void OnAbout();
    void OnHome();
    void OnHelp();
    // Ends the window unless a run is in progress (then "Converting, Please stop the task first! ").
    void OnExit();
    void OnRadioAvi() { SelectFormat(0); }
    void OnRadioMpeg() { SelectFormat(1); }
    void OnRadioDisc() { SelectFormat(2); }
    void OnRadioWmv() { SelectFormat(3); }
    // Check box 1025: the fields from the controls, the shut-down choice into IsShutPC.
    void OnShutPC();
    // Source list, output folder and conversion commands (filled by their own code).
    void OnAdd();
    void OnRemove();
    void OnConvert();
    void OnStop();
    void OnBrowse();
    void OnClickVideoList(NMHDR* hdr, LRESULT* result);
    void OnRClickVideoList(NMHDR* hdr, LRESULT* result);
    void OnKeyDownVideoList(NMHDR* hdr, LRESULT* result);

    // --- encoder events (the event table) ------------------------------------------------------
    virtual void OnAboutToRunRiffwright();
    virtual void OnCompleteRiffwright();
    virtual void OnErrorRiffwright(LONG errorNumber, const std::string& errorMessage);
    virtual void OnAboutToRunPswright();
    virtual void OnCompletePswright();
    virtual void OnStatusMessagePswright(LONG statusNumber, const std::string& statusText);
    virtual void OnErrorPswright(LONG errorNumber, const std::string& errorMessage);
    virtual void OnAboutToRunAsfwright();
    virtual void OnCompleteAsfwright();
    virtual void OnErrorAsfwright(LONG errorNumber, const std::string& errorMessage);
    virtual void OnCodecFoundAsfwright(LONG kind, const std::string& name, const std::string& identifier);
    virtual void OnAudioFormatFoundAsfwright(LONG index, const std::string& codecId, LONG bitrate,
                                             const std::string& description);

    static constexpr const char* kMsgStopFirst = "Converting, Please stop the task first! ";

private:
    void CreatePanels();
    void SetupToolbar();
    void InitVideoList();
    // The layout's anchors; the window's size and column widths from and to param.ini.
    void SetupLayout();
    void RestoreWindowPlacement();
    void SaveWindowPlacement();

    CMainWindowLayout m_Layout;

    // Set once the settings were read, so a window whose start was cut short never writes
    // empty settings over the user's file.
    bool m_bSettingsLoaded = false;
};
