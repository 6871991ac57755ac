// IConverterWindow: what the main window lends the code that works on its behalf: the
// conversion driver, the source list's commands, the output folder row and the format panels.
// They see the window only through this, never through its class, so the window can hold them
// as members without any of them depending on its whole definition.
//
// Ownership: the main window implements it; it owns every user of it and outlives them. The
// references returned are to the window's own members, valid as long as the window.
// Threads: user-interface thread only.
#pragma once

#include <string>
#include <vector>

#include "workbench/SourceItem.h"

class CDialog;
class CListCtrl;
class CCaptionProgress;
class CRiffwrightObj;
class CPswrightObj;
class CAsfwrightObj;
class CAviPanel;
class CMpegPanel;
class CDiscPanel;
class CWmvPanel;

class IConverterWindow {
public:
    // --- what they read -----------------------------------------------------------------------
    // The window itself: its controls by id, data exchange, timers and title; the owner of the
    // boxes, menus and dialogs they open.
    virtual CDialog& GetMainWindow() = 0;
    // The jobs, in list-view order, and the list view (1010) that shows them.
    virtual std::vector<SourceItem>& GetSourceItems() = 0;
    virtual CListCtrl& GetVideoList() = 0;
    // The output folder (edit 1014) as last exchanged with its control.
    virtual const std::string& GetOutputPath() const = 0;
    virtual void SetOutputPath(const std::string& folder) = 0;
    // The output format of the radio group (0 AVI, 1 MPEG, 2 disc, 3 WMV).
    virtual int GetFormatIndex() const = 0;
    // The program's current row: -1 exactly when the list is empty (SourceList.h).
    virtual int GetSelectedIndex() const = 0;
    virtual void SetSelectedIndex(int index) = 0;
    // A run is in progress; a confirmed Stop waits for the encoder's Complete.
    virtual bool IsConverting() const = 0;
    virtual void SetConverting(bool converting) = 0;
    virtual bool IsStopRequested() const = 0;
    virtual void SetStopRequested(bool requested) = 0;
    // The hosted encoder controls.
    virtual CRiffwrightObj& GetRiffwright() = 0;
    virtual CPswrightObj& GetPswright() = 0;
    virtual CAsfwrightObj& GetAsfwright() = 0;
    // The format panels, whose settings each job of their format is set up from; GetPanel is
    // the panel of format `index` (0 to 3), or null.
    virtual CAviPanel& GetAviPanel() = 0;
    virtual CMpegPanel& GetMpegPanel() = 0;
    virtual CDiscPanel& GetDiscPanel() = 0;
    virtual CWmvPanel& GetWmvPanel() = 0;
    virtual CDialog* GetPanel(int index) = 0;

    // --- what they ask of it ------------------------------------------------------------------
    // Row `index` shows `status` (its entry's status field already holds it) and its note.
    virtual void SetItemStatus(int index, int status) = 0;
    // While idle, the status line shows the selected entry's note, if it has one.
    virtual void ShowSelectedEntryNote() = 0;
    // The current job's bar (1031) and the whole list's bar.
    virtual CCaptionProgress& GetJobProgress() = 0;
    virtual CCaptionProgress& GetListProgress() = 0;

protected:
    ~IConverterWindow() = default;
};
